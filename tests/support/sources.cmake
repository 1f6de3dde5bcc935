target_sources(ampdesk_testsupport PRIVATE
  support/testhelpers.cpp
)
