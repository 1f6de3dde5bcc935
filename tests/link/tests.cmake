ampdesk_test(test_link_units
  link/test_replytext.cpp
  link/test_psureply.cpp
  link/test_dmmdecode.cpp
  link/test_thread.cpp
)
