#include "server/server_frame.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "server/client_record.h"
#include "server/protocol.h"

namespace {

// True when a text would be split or dropped by the client's tokenizer in that place.
bool NeedsMending(const char* text, bool last) {
  if (!text[0]) return !last;
  return std::strchr(text, '|') != nullptr;
}

// The text as it may travel: '|' replaced, a non-last empty text made one blank.
std::string Mended(const char* text, bool last) {
  if (!text[0]) return last ? std::string() : std::string(" ");
  std::string s(text);
  for (char& c : s)
    if (c == '|') c = '/';
  return s;
}

using Clock = std::chrono::steady_clock;

// Sends all the bytes, or gives up once the deadline has passed: a peer that reads too slowly
// cannot hold the server for longer than that, whatever it reads in between.
bool SendBefore(SOCKET s, const char* data, size_t length, Clock::time_point deadline) {
  while (length > 0) {
    const ssize_t n = send(s, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{s, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace

int ServerFrameTextSize(const Message& message) {
  const int count = message.GetCount();
  size_t length = std::to_string(message.GetType()).size() + 1 + std::to_string(count).size() + 1;
  for (int i = 0; i < count; i++) {
    const char* text = message.GetString(i);
    length += 1 + (text[0] || i == count - 1 ? std::strlen(text) : 1);  // an empty text not last: one blank
  }
  return static_cast<int>(length);
}

int ServerWrite(ClientRecord* client, const Message& message) {
  if (!client || client->dead || client->socket == INVALID_SOCKET) return -1;
  const int count = message.GetCount();
  bool mend = false;
  for (int i = 0; i < count && !mend; i++) mend = NeedsMending(message.GetString(i), i == count - 1);
  const Message* out = &message;
  Message mended;
  if (mend) {
    mended.SetType(message.GetType());
    for (int i = 0; i < count; i++) mended.AddString(Mended(message.GetString(i), i == count - 1).c_str());
    out = &mended;
  }
  // The frame: length (little-endian), then "type|count|p1|..." and its NUL. A message too long
  // for the buffer is refused before anything is sent: the connection stays usable. Any other
  // failure is the connection's.
  const int length = ServerFrameTextSize(*out);
  if (length > ServerFrameBufferSize) return -1;
  std::string frame(4, '\0');
  frame += std::to_string(out->GetType()) + "|" + std::to_string(count);
  for (int i = 0; i < count; i++) frame += std::string("|") + out->GetString(i);
  frame += '\0';
  for (int b = 0; b < 4; b++) frame[b] = static_cast<char>((length >> (8 * b)) & 0xff);
  if (SendBefore(client->socket, frame.data(), frame.size(),
                 Clock::now() + std::chrono::milliseconds(ServerSendTimeoutMs)))
    return 0;
  client->dead = true;
  shutdown(client->socket, SD_BOTH);
  return -1;
}

std::unique_ptr<Message> ServerRead(SOCKET s) {
  std::unique_ptr<Message> m(ReadMessageFrame(s, ServerFrameKeptSize));
  if (!m) {
    m.reset(new Message);
    m->SetType(EXIT);
  }
  return m;
}
