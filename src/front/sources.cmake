target_sources(ampdesk_core PRIVATE
  front/aboutbox.cpp
  front/aboutbox.h
  front/configfile.cpp
  front/configfile.h
  front/desktoptitle.cpp
  front/desktoptitle.h
  front/displayrules.cpp
  front/displayrules.h
  front/dmmpanel.cpp
  front/dmmpanel.h
  front/eventhook.cpp
  front/eventhook.h
  front/framegate.cpp
  front/framegate.h
  front/hintsettings.cpp
  front/hintsettings.h
  front/menubarfit.cpp
  front/menubarfit.h
  front/outputpictures.cpp
  front/outputpictures.h
  front/peerwindows.cpp
  front/peerwindows.h
  front/programrun.cpp
  front/programrun.h
  front/psufrontpf.cpp
  front/psufrontpf.h
  front/psufrontpf.ui
  front/psufrontpf_about.cpp
  front/psufrontpf_config.cpp
  front/psufrontpf_devinfo.cpp
  front/psufrontpf_display.cpp
  front/psufrontpf_dmm.cpp
  front/psufrontpf_graph.cpp
  front/psufrontpf_layout.cpp
  front/psufrontpf_life.cpp
  front/psufrontpf_log.cpp
  front/psufrontpf_messages.cpp
  front/psufrontpf_program.cpp
  front/psufrontpf_setvalues.cpp
  front/psufrontpf_steps.cpp
  front/psufrontpf_timing.cpp
  front/qofront.cpp
  front/qofront.h
  front/radiogroup.cpp
  front/radiogroup.h
  front/setvalues.cpp
  front/setvalues.h
  front/splashsurface.cpp
  front/splashsurface.h
  front/startup.cpp
  front/startup.h
  front/statistics.cpp
  front/statistics.h
  front/stepgrid.cpp
  front/stepgrid.h
  front/steptable.cpp
  front/steptable.h
  front/timingfile.cpp
  front/timingfile.h
  front/widgetprops.cpp
  front/widgetprops.h
)

# The maker's web site, which File > Visit opens (its page "/psu").
set(AMPDESK_MAKER_SITE "www.varnell.example" CACHE STRING "Address of the maker's web site")
set_property(SOURCE front/aboutbox.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "AMPDESK_MAKER_SITE=\"${AMPDESK_MAKER_SITE}\"")
