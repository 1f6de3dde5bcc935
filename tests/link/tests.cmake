ampdesk_test(test_link_units
  link/test_replytext.cpp
  link/test_psureply.cpp
  link/test_dmmdecode.cpp
  link/test_publishedreadings.cpp
  link/test_thread.cpp
)

ampdesk_test(test_link_thread
  link/linkfixture.cpp
  link/test_link_ident.cpp
  link/test_link_run.cpp
)
