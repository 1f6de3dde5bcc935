target_sources(ampdesk_core PRIVATE
  recording/measfile.cpp
  recording/measfile.h
  recording/qosavethu.cpp
  recording/qosavethu.h
)
