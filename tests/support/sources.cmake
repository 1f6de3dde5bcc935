target_sources(ampdesk_testsupport PRIVATE
  support/testhelpers.cpp
  support/virtualdisplay.cpp
  support/virtualdisplay.h
)

# The simulated instrument is a library of its own (tools/CMakeLists.txt).
target_link_libraries(ampdesk_testsupport PUBLIC ampdesk_fakepsu)
