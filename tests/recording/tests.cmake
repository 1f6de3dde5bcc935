ampdesk_test(test_recording_measfile recording/test_measfile.cpp recording/recordingsupport.cpp)
ampdesk_test(test_recording_save recording/test_savemeasurements.cpp recording/recordingsupport.cpp
  front/frontfixture.cpp front/frontfixture.h)
ampdesk_test(test_recording_log recording/test_measlog.cpp front/frontfixture.cpp front/frontfixture.h)
ampdesk_test(test_recording_link recording/test_recording_link.cpp recording/recordingsupport.cpp
  front/frontfixture.cpp front/frontfixture.h)
