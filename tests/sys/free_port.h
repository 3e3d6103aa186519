// A loopback port the system has just handed out as free (it gives the same one again only after
// going round its whole range), for a test's own server.
#pragma once

#include "platform/sys/sockets.h"

inline int FreePort() {
  const SOCKET s = ListenLoopback(0, 1);
  if (s == INVALID_SOCKET) return -1;
  const int port = SocketLocalPort(s);
  closesocket(s);
  return port;
}
