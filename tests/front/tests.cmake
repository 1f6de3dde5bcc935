ampdesk_test(test_front_window front/test_frontwindow.cpp front/frontfixture.cpp front/frontfixture.h)
