target_sources(ampdesk_core PRIVATE
  foundation/qocommon.cpp
  foundation/qopaths.cpp
  foundation/sysinfo.cpp
  foundation/versionblock.cpp
  foundation/versioninfo.cpp
)
