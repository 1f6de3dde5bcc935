target_sources(ampdesk_core PRIVATE
  front/psufrontpf.cpp
  front/psufrontpf.h
  front/psufrontpf.ui
  front/startup.cpp
)
