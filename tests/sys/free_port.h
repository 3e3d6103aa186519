// A loopback port that is free now, for a test's own server. It is drawn below the system's
// range of ephemeral ports: a port the system hands out there may meanwhile become the local end
// of any program's outgoing connection (the tests' own, side by side), and the server's listen on
// it would then fail as if the port were taken. The draw is spread by the process id, so that
// tests started side by side try different ports, and the port is checked by listening on it.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "platform/sys/sockets.h"

inline int FreePort() {
  int ephemeralLow = 32768, ephemeralHigh = 60999;
  if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(range, "%d %d", &ephemeralLow, &ephemeralHigh) != 2) ephemeralLow = 32768;
    std::fclose(range);
  }
  // Ports from 10000 up to the ephemeral range; above it when the range starts too low.
  int low = 10000, high = ephemeralLow - 1;
  if (high - low < 1000) low = ephemeralHigh + 1, high = 65535;
  if (high - low < 1000) low = 1024, high = 65535;
  std::mt19937 draw(static_cast<unsigned>(getpid()) * 2654435761u ^
                    static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> ports(low, high);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int port = ports(draw);
    const SOCKET s = ListenLoopback(port, 1);
    if (s == INVALID_SOCKET) continue;
    closesocket(s);
    return port;
  }
  return -1;
}
