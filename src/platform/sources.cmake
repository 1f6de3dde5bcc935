target_sources(ampdesk_core PRIVATE
  platform/blockserial.cpp
  platform/cmdline.cpp
  platform/datetime.cpp
  platform/desktopdpi.cpp
  platform/glyphset.cpp
  platform/guicall.cpp
  platform/inifile.cpp
  platform/numtext.cpp
  platform/seriallock.cpp
  platform/serialspeed.cpp
  platform/syserror.cpp
  platform/termsignal.cpp
  platform/textfile.cpp
  platform/thread.cpp
  platform/tickclock.cpp
  platform/windowmessages.cpp
)
