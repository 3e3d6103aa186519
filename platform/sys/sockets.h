// TCP sockets: POSIX sockets behind the Winsock names the code uses.
// Every socket made here is close-on-exec, so programs we start never inherit a connection.
// Sends never raise SIGPIPE: a send to a closed peer fails with -1 instead.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
constexpr int SD_BOTH = SHUT_RDWR;

int closesocket(SOCKET s);

// Sends all length bytes, over short counts and interruptions. length or -1.
int SendAll(SOCKET s, const void* data, int length);

// Sends all length bytes unless timeoutMs milliseconds pass first from the moment the socket's
// buffer is first found full, however the peer reads in between: a slow reader cannot hold the
// sender longer than that. length, or -1 on failure or when the time is up (the frame may then
// be half sent).
int SendAllWithin(SOCKET s, const void* data, int length, int timeoutMs);

// Waits until the socket has something to read (or the peer closed it).
// 1 ready, 0 when timeoutMs passed first (a negative timeout waits for ever), -1 on failure.
int WaitReadable(SOCKET s, int timeoutMs);

// Receives exactly length bytes, over short counts and interruptions.
// length when all arrived, 0 when the peer closed the connection first, -1 on failure.
int ReceiveAll(SOCKET s, void* data, int length);

// Receives at most length bytes of what has already arrived, without waiting (length > 0).
// The count received; 0 when nothing waits; -1 when the peer closed the connection or it failed.
int ReceiveReady(SOCKET s, void* data, int length);

// A TCP connection to 127.0.0.1:port; INVALID_SOCKET when it cannot be made.
SOCKET ConnectLoopback(int port);

// A TCP socket listening on 127.0.0.1:port (0: a free port) with SO_REUSEADDR;
// INVALID_SOCKET on failure, with errno saying why (EADDRINUSE: the port is taken).
SOCKET ListenLoopback(int port, int backlog);

// The local port a socket is bound to; -1 on failure.
int SocketLocalPort(SOCKET s);

// TCP_NODELAY on. 0 or -1.
int SetNoDelay(SOCKET s);

// Receive calls on the socket fail (as a failure, -1) once timeoutMs pass without data; 0 waits
// for ever again. 0 or -1.
int SetReceiveTimeout(SOCKET s, int timeoutMs);
