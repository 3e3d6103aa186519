#include "platform/sys/sockets.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

int closesocket(SOCKET s) { return close(s); }

int SendAll(SOCKET s, const void* data, int length) {
  const char* p = static_cast<const char*>(data);
  int left = length;
  while (left > 0) {
    ssize_t n = send(s, p, static_cast<size_t>(left), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    p += n;
    left -= static_cast<int>(n);
  }
  return length;
}

int SendAllWithin(SOCKET s, const void* data, int length, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // The clock is read only once the socket's buffer is full: a send that is taken at once, as
  // nearly all are, reads no clock.
  Clock::time_point deadline;
  bool deadlineSet = false;
  const char* p = static_cast<const char*>(data);
  int left = length;
  while (left > 0) {
    const ssize_t n = send(s, p, static_cast<size_t>(left), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      left -= static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (!deadlineSet) {
      deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
      deadlineSet = true;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (wait <= 0) return -1;
    pollfd ready{s, POLLOUT, 0};
    if (poll(&ready, 1, static_cast<int>(wait)) < 0 && errno != EINTR) return -1;
  }
  return length;
}

int WaitReadable(SOCKET s, int timeoutMs) {
  pollfd ready{s, POLLIN, 0};
  int n;
  do {
    n = poll(&ready, 1, timeoutMs);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

int ReceiveAll(SOCKET s, void* data, int length) {
  char* p = static_cast<char*>(data);
  int left = length;
  while (left > 0) {
    ssize_t n = recv(s, p, static_cast<size_t>(left), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return 0;
    p += n;
    left -= static_cast<int>(n);
  }
  return length;
}

int ReceiveReady(SOCKET s, void* data, int length) {
  if (length <= 0) return -1;
  for (;;) {
    const ssize_t n = recv(s, data, static_cast<size_t>(length), MSG_DONTWAIT);
    if (n > 0) return static_cast<int>(n);
    if (n == 0) return -1;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
}

namespace {
sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

SOCKET NewTcpSocket() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP); }
}  // namespace

SOCKET ConnectLoopback(int port) {
  if (port <= 0 || port > 65535) return INVALID_SOCKET;
  SOCKET s = NewTcpSocket();
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  sockaddr_in address = LoopbackAddress(port);
  int result;
  do {
    result = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  // An interrupted connect goes on in the background: EISCONN means it has completed.
  if (result != 0 && errno != EISCONN) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

SOCKET ListenLoopback(int port, int backlog) {
  if (port < 0 || port > 65535) {
    errno = EINVAL;
    return INVALID_SOCKET;
  }
  SOCKET s = NewTcpSocket();
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  int on = 1;
  sockaddr_in address = LoopbackAddress(port);
  if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(s, backlog) != 0) {
    const int error = errno;
    closesocket(s);
    errno = error;  // the caller tells a port in use from other failures
    return INVALID_SOCKET;
  }
  return s;
}

int SocketLocalPort(SOCKET s) {
  sockaddr_in address;
  socklen_t length = sizeof address;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      address.sin_family != AF_INET)
    return -1;
  return ntohs(address.sin_port);
}

int SetNoDelay(SOCKET s) {
  int on = 1;
  return setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 ? 0 : -1;
}

int SetReceiveTimeout(SOCKET s, int timeoutMs) {
  if (timeoutMs < 0) return -1;
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  return setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 ? 0 : -1;
}
