include(${PROJECT_SOURCE_DIR}/cmake/FileVersion.cmake)
ampdesk_file_version(expected_file_version)

# Runs the built program itself.
ampdesk_test(test_app_process app/test_process.cpp)
add_dependencies(test_app_process ampdesk)
target_compile_definitions(test_app_process PRIVATE
  "AMPDESK_EXE=\"$<TARGET_FILE:ampdesk>\""
  "EXPECTED_FILE_VERSION=\"${expected_file_version}\""
  "EXPECTED_FILE_DESCRIPTION=\"${AMPDESK_FILE_DESCRIPTION}\"")

# Runs the built program, connected and logging, and asks it to end.
ampdesk_test(test_app_process_end app/test_process_end.cpp)
add_dependencies(test_app_process_end ampdesk)
target_compile_definitions(test_app_process_end PRIVATE "AMPDESK_EXE=\"$<TARGET_FILE:ampdesk>\"")

# Runs the start-up sequence in-process.
ampdesk_test(test_app_startup app/test_startup.cpp)

# Saves and loads the configuration through the start-up, in-process.
ampdesk_test(test_app_configuration app/test_configuration.cpp front/frontfixture.cpp
  front/frontfixture.h)

# Misbehaving instruments against the whole set of windows.
ampdesk_test(test_app_faults app/test_instrument_faults.cpp front/frontfixture.cpp front/frontfixture.h)

# The built program on an X display with a window manager (scripts/test
# installs both); a busy machine may take minutes for it.
ampdesk_test(test_app_window_manager TIMEOUT 600 app/test_window_manager.cpp)
add_dependencies(test_app_window_manager ampdesk)
target_compile_definitions(test_app_window_manager PRIVATE
  "AMPDESK_EXE=\"$<TARGET_FILE:ampdesk>\"")

# The built program on an X display under a session manager of the test's
# own, on the desktop's session libraries (scripts/test installs them).
find_package(X11 REQUIRED)
if(NOT X11_SM_FOUND OR NOT X11_ICE_FOUND)
  message(FATAL_ERROR "The session test needs the X session libraries (libsm-dev).")
endif()
ampdesk_test(test_app_session_end TIMEOUT 600 app/test_session_end.cpp app/sessionmanager.cpp
  app/sessionmanager.h)
add_dependencies(test_app_session_end ampdesk)
target_link_libraries(test_app_session_end PRIVATE X11::SM X11::ICE)
target_compile_definitions(test_app_session_end PRIVATE "AMPDESK_EXE=\"$<TARGET_FILE:ampdesk>\"")
