target_sources(ampdesk_core PRIVATE
  platform/datetime.cpp
  platform/guicall.cpp
  platform/numtext.cpp
  platform/thread.cpp
  platform/tickclock.cpp
  platform/windowmessages.cpp
)
