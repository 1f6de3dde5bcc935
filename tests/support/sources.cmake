target_sources(ampdesk_testsupport PRIVATE
  support/testhelpers.cpp
)

# The simulated instrument on its own, so that tools/fake-psu can use it
# without the test framework.
add_library(ampdesk_fakepsu STATIC support/fakepsu.cpp)
target_include_directories(ampdesk_fakepsu PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ampdesk_fakepsu PUBLIC Qt5::Core Threads::Threads util)
ampdesk_warnings(ampdesk_fakepsu)
target_link_libraries(ampdesk_testsupport PUBLIC ampdesk_fakepsu)
