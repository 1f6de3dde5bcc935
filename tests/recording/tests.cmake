ampdesk_test(test_recording_measfile recording/test_measfile.cpp recording/recordingsupport.cpp)
ampdesk_test(test_recording_save recording/test_savemeasurements.cpp recording/recordingsupport.cpp
  front/frontfixture.cpp front/frontfixture.h)
ampdesk_test(test_recording_log recording/test_measlog.cpp front/frontfixture.cpp front/frontfixture.h)
ampdesk_test(test_recording_link recording/test_recording_link.cpp recording/recordingsupport.cpp
  front/frontfixture.cpp front/frontfixture.h)

# The built program against the simulated instrument.
ampdesk_test(test_recording_process recording/test_recording_process.cpp)
add_dependencies(test_recording_process ampdesk)
target_compile_definitions(test_recording_process PRIVATE "AMPDESK_EXE=\"$<TARGET_FILE:ampdesk>\"")
