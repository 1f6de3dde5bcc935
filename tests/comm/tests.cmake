ampdesk_test(test_comm_rules
  comm/test_psucomf_rules.cpp
)

ampdesk_test(test_comm_window
  comm/commfixture.cpp
  comm/test_psucomf_window.cpp
  comm/test_psucomf_console.cpp
  comm/test_psucomf_console_view.cpp
  comm/test_psucomf_requests.cpp
  comm/test_psucomf_adjust.cpp
  comm/test_psucomf_link.cpp
)
