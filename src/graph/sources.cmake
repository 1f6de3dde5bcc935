target_sources(ampdesk_core PRIVATE
  graph/ngraff.cpp
  graph/ngraff.h
  graph/ngraff.ui
  graph/qograf.cpp
  graph/qograf.h
)
