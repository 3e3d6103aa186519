#include "server/server_frame.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "server/client_record.h"
#include "common/protocol.h"

int ServerFrameTextSize(const Message& message) {
  const int count = message.GetCount();
  size_t length = std::to_string(message.GetType()).size() + 1 + std::to_string(count).size() + 1;
  for (int i = 0; i < count; i++) {
    const char* text = message.GetString(i);
    length += 1 + (text[0] || i == count - 1 ? std::strlen(text) : 1);  // an empty text not last: one blank
  }
  return static_cast<int>(length);
}

namespace {

thread_local ServerFrameBatch* openBatch = nullptr;  // the calling thread's
thread_local std::vector<ClientRecord*> waitingConnections;  // its batches' list

// A failed or late send: nothing more goes to the connection, and its thread reads EXIT.
void GiveUp(ClientRecord* client) {
  client->dead = true;
  shutdown(client->socket, SD_BOTH);
}

// Appends the frame: length (little-endian), then "type|count|p1|..." and its NUL. A frame whose
// text is longer than the client's buffer is refused (false) and nothing is appended.
bool AppendFrame(std::string* out, const Message& message) {
  char frame[4 + ServerFrameBufferSize];
  char* const text = frame + 4;
  char* const end = text + ServerFrameBufferSize;
  char* at = std::to_chars(text, end, message.GetType()).ptr;
  if (at == end) return false;
  *at++ = '|';
  at = std::to_chars(at, end, message.GetCount()).ptr;
  // Texts are short (a card's number): each is copied as it is read, the room checked a byte at a
  // time, with one byte always kept for the NUL.
  char* const last = end - 1;
  for (int i = 0; i < message.GetCount(); i++) {
    if (at >= last) return false;
    *at++ = '|';
    for (const char* param = message.GetString(i); *param; param++) {
      if (at == last) return false;
      *at++ = *param;
    }
  }
  if (at == end) return false;
  *at++ = '\0';
  const size_t length = static_cast<size_t>(at - text);
  for (int b = 0; b < 4; b++) frame[b] = static_cast<char>((length >> (8 * b)) & 0xff);
  out->append(frame, 4 + length);
  return true;
}

}  // namespace

ServerFrameBatch::ServerFrameBatch() : waiting(waitingConnections) { openBatch = this; }

ServerFrameBatch::~ServerFrameBatch() {
  Flush();
  openBatch = nullptr;
}

void ServerFrameBatch::Flush() {
  for (ClientRecord* client : waiting) {
    std::lock_guard<std::mutex> hold(client->sending);
    const std::string& out = client->outbox;
    if (!client->dead &&
        SendAllWithin(client->socket, out.data(), static_cast<int>(out.size()), ServerSendTimeoutMs) < 0)
      GiveUp(client);
    client->outbox.clear();
  }
  waiting.clear();
}

void ServerFlushOpenBatch() {
  if (openBatch) openBatch->Flush();
}

template <typename Append>
int ServerFrameBatch::Deliver(ClientRecord* client, Append append) {
  // Frames too long for the buffer are refused before anything is sent: the connection stays
  // usable. Any other failure is the connection's.
  if (openBatch) {
    const bool first = client->outbox.empty();
    if (!append(&client->outbox)) return -1;
    if (first && !client->outbox.empty()) openBatch->waiting.push_back(client);
    return 0;
  }
  if (!client->outbox.empty()) {
    // Another thread's batch holds frames for the connection: these go after them.
    return append(&client->outbox) ? 0 : -1;
  }
  std::string frames;
  if (!append(&frames)) return -1;
  if (SendAllWithin(client->socket, frames.data(), static_cast<int>(frames.size()), ServerSendTimeoutMs) >= 0)
    return 0;
  GiveUp(client);
  return -1;
}

int ServerWrite(ClientRecord* client, const Message& message) {
  if (!client) return -1;
  std::lock_guard<std::mutex> hold(client->sending);
  if (client->dead || client->socket == INVALID_SOCKET) return -1;
  const int count = message.GetCount();
  bool mend = false;
  for (int i = 0; i < count && !mend && message.MayNeedMending(); i++)
    mend = TextNeedsMending(message.GetString(i), i == count - 1);
  if (!mend) return ServerFrameBatch::Deliver(client, [&](std::string* out) { return AppendFrame(out, message); });
  Message mended;
  mended.SetType(message.GetType());
  for (int i = 0; i < count; i++) mended.AddString(TravellingText(message.GetString(i), i == count - 1).c_str());
  return ServerFrameBatch::Deliver(client, [&](std::string* out) { return AppendFrame(out, mended); });
}

char* ServerFrameBurst::Room(size_t more) {
  if (capacity - used < more) {
    size_t grown = 2 * capacity;
    if (grown < used + more) grown = used + more;
    const size_t expected = static_cast<size_t>(expectedFrames > 0 ? expectedFrames : 0) * 32;
    if (used == 0 && grown < expected) grown = expected;
    std::unique_ptr<char[]> larger(new char[grown]);
    std::memcpy(larger.get(), bytes, used);
    heap = std::move(larger);
    bytes = heap.get();
    capacity = grown;
  }
  return bytes + used;
}

bool ServerFrameBurst::AddNumbers(int type, const int* values, int count) {
  if (count < 0) count = 0;
  // Each number takes a bar and a digit at least: more than this never fits.
  if (count > ServerFrameBufferSize / 2) return false;
  constexpr size_t kNumberSize = 12;  // the bar, the sign and ten digits
  char* const frame = Room(4 + kNumberSize * (static_cast<size_t>(count) + 2) + 1);
  char* const text = frame + 4;
  char* at = std::to_chars(text, text + kNumberSize, type).ptr;
  *at++ = '|';
  at = std::to_chars(at, at + kNumberSize, count).ptr;
  for (int i = 0; i < count; i++) {
    *at++ = '|';
    at = std::to_chars(at, at + kNumberSize, values[i]).ptr;
  }
  *at++ = '\0';
  const size_t length = static_cast<size_t>(at - text);
  if (length > static_cast<size_t>(ServerFrameBufferSize)) return false;
  for (int b = 0; b < 4; b++) frame[b] = static_cast<char>((length >> (8 * b)) & 0xff);
  used += 4 + length;
  return true;
}

int ServerWrite(ClientRecord* client, const ServerFrameBurst& frames) {
  if (!client) return -1;
  std::lock_guard<std::mutex> hold(client->sending);
  if (client->dead || client->socket == INVALID_SOCKET) return -1;
  if (frames.Empty()) return 0;
  return ServerFrameBatch::Deliver(client, [&](std::string* out) {
    out->append(frames.bytes, frames.used);
    return true;
  });
}

namespace {

// Room for a frame's kept text and its length, and for the frames a burst brings besides.
constexpr size_t ReadBufferSize = 8192;
static_assert(ReadBufferSize >= 4 + ServerFrameKeptSize, "a frame's kept text fits in the buffer");

bool IsFrameLength(int32_t length) { return length > 0 && length <= kFrameLengthLimit; }

}  // namespace

ServerFrameReader::ServerFrameReader(SOCKET s) : s(s), buffer(ReadBufferSize), frameText(ServerFrameKeptSize + 1) {}

int32_t ServerFrameReader::LengthAtStart() const {
  return FrameLength(reinterpret_cast<const unsigned char*>(buffer.data() + begin));
}

bool ServerFrameReader::Receive() {
  if (begin == end) {
    begin = end = 0;
  } else if (buffer.size() - end < 4 + ServerFrameKeptSize) {
    // A frame's kept text always finds room once the bytes not read yet start the buffer.
    std::memmove(buffer.data(), buffer.data() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (end == buffer.size()) return false;  // only a long frame's kept text fills it: nothing to wait for
  for (;;) {
    const ssize_t n = recv(s, buffer.data() + end, buffer.size() - end, 0);
    if (n > 0) {
      end += static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

const Message& ServerFrameReader::Read() {
  while (!broken) {
    if (end - begin >= 4) {
      const int32_t length = LengthAtStart();
      if (!IsFrameLength(length)) break;
      const size_t kept = std::min<size_t>(static_cast<size_t>(length), ServerFrameKeptSize);
      if (end - begin >= 4 + kept) {
        std::memcpy(frameText.data(), buffer.data() + begin + 4, kept);
        frameText[kept] = 0;
        begin += 4 + kept;
        // The rest of a long frame is dropped before its message is given: a frame cut short
        // by a lost connection reads as EXIT.
        size_t drop = static_cast<size_t>(length) - kept;
        while (drop > 0) {
          const size_t here = std::min(drop, end - begin);
          begin += here;
          drop -= here;
          if (drop > 0 && !Receive()) return Exit(true);
        }
        // A text without a type reads as EXIT, and the frames after it are read as they come.
        return ParseFrameTextInto(frameText.data(), ServerFrameKeptSize, &message) ? message : Exit(false);
      }
    }
    if (!Receive()) break;
  }
  return Exit(true);
}

const Message& ServerFrameReader::Exit(bool lost) {
  if (lost) broken = true;
  message.SetType(EXIT);
  message.ClearParams();
  return message;
}

bool ServerFrameReader::FrameBuffered() const {
  if (broken) return true;
  if (end - begin < 4) return false;
  const int32_t length = LengthAtStart();
  return !IsFrameLength(length) || end - begin >= 4 + static_cast<size_t>(length);
}
