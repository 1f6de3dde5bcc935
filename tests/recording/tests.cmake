ampdesk_test(test_recording_measfile recording/test_measfile.cpp)
ampdesk_test(test_recording_save recording/test_savemeasurements.cpp
  front/frontfixture.cpp front/frontfixture.h)
