target_sources(ampdesk_core PRIVATE
  foundation/qocommon.cpp
  foundation/qocommon_format.cpp
  foundation/qoinput.cpp
  foundation/qopaths.cpp
)
