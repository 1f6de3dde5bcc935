target_sources(ampdesk_core PRIVATE
  link/psucomf.cpp
  link/psucomf.h
  link/psucomf.ui
)
