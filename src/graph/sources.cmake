target_sources(ampdesk_core PRIVATE
  graph/graphbuffer.cpp
  graph/graphbuffer.h
  graph/graphimage.cpp
  graph/graphimage.h
  graph/graphpaint.cpp
  graph/graphpaint.h
  graph/graphscale.cpp
  graph/graphscale.h
  graph/ngraff.cpp
  graph/ngraff.h
  graph/ngraff.ui
  graph/polyline.cpp
  graph/polyline.h
  graph/qograf.cpp
  graph/qograf.h
)
