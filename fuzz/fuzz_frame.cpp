// The frame readers on an arbitrary byte stream: the bytes go into one end of a socket pair,
// which is then closed for writing, and the client's and the server's readers take frames from
// the other end until the stream ends. Every message they yield is read through its accessors.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "common/message.h"
#include "common/protocol.h"
#include "server/server_frame.h"

namespace {
// Feeds the bytes into a fresh socket pair; returns the reading end, or -1.
int StreamOf(const uint8_t* data, size_t size) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  // The fuzzer's inputs stay far below the socket buffer, so the write does not block.
  const int buffer = 1 << 20;
  setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(fds[0], data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  close(fds[0]);
  return fds[1];
}

void Inspect(const Message& m) {
  volatile unsigned sink = static_cast<unsigned>(m.GetType());
  for (int i = -1; i <= m.GetCount(); ++i) {
    sink = sink + static_cast<unsigned>(m.GetInt(i));
    sink = sink + (m.GetFloat(i) != 0.0f);
    const char* text = m.GetString(i);
    if (text) sink = sink + static_cast<unsigned>(std::strlen(text));
  }
  sink = sink + static_cast<unsigned>(std::strlen(m.ToString()));
  sink = sink + static_cast<unsigned>(ServerFrameTextSize(m));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int keptSize : {kClientFrameKeptSize, ServerFrameKeptSize}) {
    const int s = StreamOf(data, size);
    if (s < 0) return 0;
    // Each frame takes at least its 4 length bytes, so the loop ends with the stream.
    while (Message* m = ReadMessageFrame(s, keptSize)) {
      Inspect(*m);
      delete m;
    }
    close(s);
  }
  const int s = StreamOf(data, size);
  if (s < 0) return 0;
  ServerFrameReader reader(s);
  for (size_t frames = 0; frames <= size / 4; ++frames) {
    reader.FrameBuffered();
    const Message* m = &reader.Read();
    Inspect(*m);
    if (m->GetType() == EXIT && m->GetCount() == 0) break;
  }
  close(s);
  return 0;
}
