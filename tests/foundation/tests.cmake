ampdesk_test(test_foundation_format foundation/test_format.cpp)
ampdesk_test(test_foundation_qoinput foundation/test_qoinput.cpp)
ampdesk_test(test_foundation_sharedstate foundation/test_sharedstate.cpp)

# ampdesk_expect_version_texts(<target>): the values the build writes into
# the version block, as EXPECTED_* definitions, to compare with what the
# program reads back.
include(${PROJECT_SOURCE_DIR}/cmake/FileVersion.cmake)
function(ampdesk_expect_version_texts target)
  ampdesk_file_version(expected_file_version)
  target_compile_definitions(${target} PRIVATE
    "EXPECTED_FILE_VERSION=\"${expected_file_version}\""
    "EXPECTED_COMPANY_NAME=\"${AMPDESK_COMPANY_NAME}\""
    "EXPECTED_FILE_DESCRIPTION=\"${AMPDESK_FILE_DESCRIPTION}\""
    "EXPECTED_LEGAL_COPYRIGHT=\"${AMPDESK_LEGAL_COPYRIGHT}\""
    "EXPECTED_LEGAL_TRADEMARKS=\"${AMPDESK_LEGAL_TRADEMARKS}\"")
endfunction()

ampdesk_test(test_foundation_versioninfo foundation/test_versioninfo.cpp)
ampdesk_expect_version_texts(test_foundation_versioninfo)

ampdesk_test(test_foundation_sysinfo foundation/test_sysinfo.cpp)
target_compile_definitions(test_foundation_sysinfo PRIVATE
  "SYSINFO_FIXTURES=\"${CMAKE_CURRENT_LIST_DIR}/fixtures\"")

ampdesk_test(test_foundation_msgwu foundation/test_msgwu.cpp)
