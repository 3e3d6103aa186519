// Both ends of a connected stream socket pair; the ends still open are closed at the end.
#pragma once

#include <gtest/gtest.h>

#include "platform/sys/sockets.h"

struct SocketPair {
  SOCKET a = INVALID_SOCKET, b = INVALID_SOCKET;
  SocketPair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    a = fds[0];
    b = fds[1];
  }
  ~SocketPair() {
    Close(a);
    Close(b);
  }
  static void Close(SOCKET& s) {
    if (s != INVALID_SOCKET) closesocket(s);
    s = INVALID_SOCKET;
  }
};
