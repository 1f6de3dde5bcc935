# The simulated instrument, as a library and as the program.
ampdesk_test(test_tools_fakepsu tools/test_fakepsu.cpp)
target_compile_definitions(test_tools_fakepsu PRIVATE FAKE_PSU_PROGRAM="$<TARGET_FILE:fake-psu>")
add_dependencies(test_tools_fakepsu fake-psu)
