target_sources(ampdesk_core PRIVATE
  front/hintsettings.cpp
  front/hintsettings.h
  front/outputpictures.cpp
  front/outputpictures.h
  front/peerwindows.cpp
  front/peerwindows.h
  front/psufrontpf.cpp
  front/psufrontpf.h
  front/psufrontpf.ui
  front/psufrontpf_devinfo.cpp
  front/psufrontpf_life.cpp
  front/psufrontpf_messages.cpp
  front/psufrontpf_setvalues.cpp
  front/qofront.cpp
  front/qofront.h
  front/radiogroup.cpp
  front/radiogroup.h
  front/widgetprops.cpp
  front/widgetprops.h
)
# The windows' headers include their generated ui_*.h, so whoever includes
# those headers needs the generated folder too.
target_include_directories(ampdesk_core PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/ampdesk_core_autogen/include)
