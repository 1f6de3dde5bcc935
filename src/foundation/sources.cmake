target_sources(ampdesk_core PRIVATE
  foundation/msgwu.cpp
  foundation/msgwu.h
  foundation/msgwu.ui
  foundation/qocommon.cpp
  foundation/qocommon_format.cpp
  foundation/qoinput.cpp
  foundation/qopaths.cpp
  foundation/sysinfo.cpp
  foundation/versionblock.cpp
  foundation/versioninfo.cpp
)
