target_sources(ampdesk_core PRIVATE
  link/clnttcpth.cpp
  link/clnttcpth_ident.cpp
  link/clnttcpth_io.cpp
  link/clnttcpth_meas.cpp
  link/dmmdecode.cpp
  link/identity.cpp
  link/psureply.cpp
  link/publishedreadings.cpp
  link/publishedreadings.h
  link/qonet.cpp
  link/replytext.cpp
)
