ampdesk_test(test_front_window front/test_frontwindow.cpp front/frontfixture.cpp front/frontfixture.h)
ampdesk_test(test_front_messages front/test_frontmessages.cpp front/frontfixture.cpp front/frontfixture.h)
ampdesk_test(test_front_deviceinfo front/test_deviceinfo.cpp front/frontfixture.cpp front/frontfixture.h)
