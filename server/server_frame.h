// The server's frame writer and reader: the protocol's frame with the server's buffer sizes. The
// reader never fails: a broken connection reads as EXIT, which its thread handles as a client
// that leaves. The writer gives up on a connection that stops reading.
#pragma once

#include <memory>
#include <vector>

#include "common/message.h"

struct ClientRecord;

constexpr int ServerFrameBufferSize = 4096;  // text with its NUL of a frame the server writes
constexpr int ServerFrameKeptSize = 2048;    // text the server keeps of a frame it reads
constexpr int ServerSendTimeoutMs = 3000;    // a frame not taken within this marks the connection dead

// Writes one frame to the connection. Texts are made safe for the client's split first: '|'
// becomes '/', and an empty text that is not the last becomes one blank. A connection already
// dead is skipped. A send that fails, or a frame the peer has not taken within
// ServerSendTimeoutMs, marks the connection dead and shuts its socket down, so that its own
// thread reads EXIT. Never raises SIGPIPE. 0 written, -1 not written.
int ServerWrite(ClientRecord* client, const Message& message);

// Frames of numbers built one after another in one buffer and written together: the card moves of
// a deal are one write to each connection, not one a card. Each frame is the one ServerWrite
// would send for a message of those numbers (numbers need no mending).
class ServerFrameBurst {
 public:
  // Room for about that many frames is taken once, when the first is added: a burst nobody is
  // told of allocates nothing, nor one of a hand's worth of frames.
  explicit ServerFrameBurst(int expectedFrames) : expectedFrames(expectedFrames) {}
  ServerFrameBurst(const ServerFrameBurst&) = delete;
  ServerFrameBurst& operator=(const ServerFrameBurst&) = delete;

  // False, and nothing added, for a frame longer than the client's buffer takes.
  bool AddNumbers(int type, const int* values, int count);
  bool Empty() const { return used == 0; }

 private:
  friend int ServerWrite(ClientRecord* client, const ServerFrameBurst& frames);
  // Room for more bytes after those used, moving them to the heap when the own room is short.
  char* Room(size_t more);

  int expectedFrames;
  size_t used = 0;  // whole frames, lengths and texts, from bytes on
  size_t capacity = sizeof own;
  char* bytes = own;
  std::unique_ptr<char[]> heap;
  char own[1024];
};

// Writes the burst's frames to the connection in order as one write, as ServerWrite writes one
// frame: into the open batch, after frames another thread's batch holds, or in one send.
int ServerWrite(ClientRecord* client, const ServerFrameBurst& frames);

// While a batch is open, ServerWrite keeps each connection's frames in order in its outbox, and
// the batch sends every outbox with one send when it is flushed or ends: one system call and one
// wake-up of the peer per connection and handled message, not one per frame. The deadline, the
// dead marking and the checks stay those of ServerWrite. One batch per thread at a time; a
// connection's frames and sends are guarded by its record's lock, so writes to it never interleave,
// and a frame written without a batch while another thread's batch holds frames for the connection
// joins them, in order.
class ServerFrameBatch {
 public:
  ServerFrameBatch();
  ~ServerFrameBatch();
  ServerFrameBatch(const ServerFrameBatch&) = delete;
  ServerFrameBatch& operator=(const ServerFrameBatch&) = delete;

  // Sends what waits. A connection must be flushed before its record goes away.
  void Flush();

 private:
  friend int ServerWrite(ClientRecord* client, const Message& message);
  friend int ServerWrite(ClientRecord* client, const ServerFrameBurst& frames);
  // Under the connection's lock, what append adds to a buffer (false: refused, nothing added) goes
  // to the open batch, after what another thread's batch holds for the connection, or out at once.
  template <typename Append>
  static int Deliver(ClientRecord* client, Append append);
  // Connections with frames in their outbox: the thread's one list, kept from batch to batch so
  // that a batch allocates nothing.
  std::vector<ClientRecord*>& waiting;
};

// Sends what the calling thread's open batch holds, when one is open: a step that takes long (a
// computer's search) lets the players see first what came before it, whose turn it is.
void ServerFlushOpenBatch();

// The bytes of the frame text that ServerWrite sends for the message, its NUL included, with its
// texts mended as above. Builders of long messages measure with it to stay within a frame.
int ServerFrameTextSize(const Message& message);

// A connection's frames as they arrive. One receive takes whatever the peer has sent, and the
// frames are cut from that buffer: a burst of frames (a client's acknowledgements) costs one
// system call, not three a frame. Each frame keeps at most ServerFrameKeptSize bytes of its text;
// the rest of a longer frame is dropped, so that the next one is found where it starts. Used by
// one thread at a time.
class ServerFrameReader {
 public:
  explicit ServerFrameReader(SOCKET s);

  // The next frame; EXIT without parameters when the receive fails, the peer closes, or the
  // length is 0, negative or absurd (every read after that is EXIT too). The message is the
  // reader's own, valid until the next Read: reading a frame allocates nothing.
  const Message& Read();
  // True when Read would return at once with what earlier receives brought: a whole frame, a
  // length that no frame has, or a connection found closed (read as EXIT). Makes no system call:
  // bytes that arrived since the last receive wait for the next Read.
  bool FrameBuffered() const;

 private:
  // The length of the frame at the buffer's start; needs four bytes there.
  int32_t LengthAtStart() const;
  // Appends what has arrived, waiting for it: false when the connection failed or closed.
  bool Receive();
  // The reader's message made EXIT; lost: the connection is, every read after this is EXIT too.
  const Message& Exit(bool lost);

  SOCKET s;
  std::vector<char> buffer;  // bytes received, not read yet, from begin to end
  std::vector<char> frameText;  // the frame being read, its kept text cut into fields in place
  Message message;              // what Read gives
  size_t begin = 0, end = 0;
  bool broken = false;
};
