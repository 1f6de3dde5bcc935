target_sources(ampdesk_core PRIVATE
  foundation/qocommon.cpp
  foundation/qopaths.cpp
)
