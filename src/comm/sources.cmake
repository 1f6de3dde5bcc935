target_sources(ampdesk_core PRIVATE
  comm/psucomf.cpp
  comm/psucomf.h
  comm/psucomf.ui
  comm/psucomf_adjust.cpp
  comm/psucomf_console.cpp
  comm/psucomf_requests.cpp
  comm/psucomf_rules.cpp
  comm/psucomf_rules.h
)
