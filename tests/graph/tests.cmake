ampdesk_test(test_graph_units graph/test_graphbuffer.cpp graph/test_graphscale.cpp
  graph/test_polyline.cpp)

ampdesk_test(test_graph_window
  graph/graphfixture.cpp
  graph/graphfixture.h
  graph/test_graphwindow.cpp
  graph/test_graphpaint.cpp
  graph/test_labelstamps.cpp
)

# The graph on a screen scaled by one and a half.
ampdesk_test(test_graph_density
  graph/graphfixture.cpp
  graph/graphfixture.h
  graph/test_graphdensity.cpp
)
