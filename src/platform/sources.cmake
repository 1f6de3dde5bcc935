target_sources(ampdesk_core PRIVATE
  platform/cmdline.cpp
  platform/datetime.cpp
  platform/guicall.cpp
  platform/numtext.cpp
  platform/termsignal.cpp
  platform/tickclock.cpp
  platform/windowmessages.cpp
)
