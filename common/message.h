// The protocol message: an integer type and an ordered list of text parameters
// (numbers travel as decimal text), with the frame that carries it on a TCP stream:
// a 4-byte little-endian length L, then L bytes: "type|count|p1|p2..." and a NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/sockets.h"

class Message {
 public:
  Message();
  // A message of that type with count texts (const char*) as its parameters.
  Message(int type, int count, ...);
  ~Message();
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  void SetType(int type);
  int GetType() const { return type_; }
  int GetCount() const { return count_; }
  // Leading decimal digits of parameter index, clamped to the int range; 0 when absent.
  int GetInt(int index) const;
  // Parameter index as a decimal number ('.' whatever the locale), clamped to the
  // float range; 0 when absent.
  float GetFloat(int index) const;
  // The parameter's own text, valid until the parameters are cleared (adding more moves none);
  // null when absent.
  const char* GetString(int index) const { return index < 0 || index >= count_ ? nullptr : params_[index]; }
  // Appends a copy of text (null appends an empty text). Returns 0.
  int AddString(const char* text);
  int AddInt(int value);
  void ClearParams();
  // Makes room for that many more bytes of texts, each text's NUL counted, so that adding them
  // takes at most this one allocation.
  void ReserveText(size_t bytes);
  // False when no text holds a '|' or is empty: then no writer has any text to mend.
  bool MayNeedMending() const { return mayNeedMending_; }
  // One line for tracing, in a per-thread buffer that the next call overwrites.
  const char* ToString() const;

  // The client's frame writer and reader. Write: 0, or -1 when a send fails or the
  // message is too long for the writer's buffer. Read: a new message the caller owns,
  // or null when the connection failed, was closed or the frame cannot be read.
  static int Write(SOCKET s, const Message* message);
  static Message* Read(SOCKET s);

 private:
  // A block of room for at least size bytes of texts: the texts kept before stay where they are.
  void NewBlock(size_t size);
  void GrowParams();
  void AddText(const char* text, size_t length);

  // A message's usual parameters fit in the message itself: building one takes no allocation.
  static constexpr int kOwnParams = 12;
  static constexpr size_t kOwnTextSize = 128;
  // A room taken from the heap when the message's own text room is full.
  struct TextBlock {
    std::unique_ptr<char[]> bytes;
    size_t size;
  };

  int type_;
  int count_ = 0;
  int paramCapacity_ = kOwnParams;
  bool mayNeedMending_ = false;
  const char** params_;  // ownParams_, or heapParams_ once more are added
  std::unique_ptr<const char*[]> heapParams_;
  char* free_;     // where the next text goes
  char* roomEnd_;  // one past the room free_ is in
  std::vector<TextBlock> blocks_;
  const char* ownParams_[kOwnParams];
  char ownText_[kOwnTextSize];
};

// The leading decimal integer of text (after blanks and a sign), clamped to the int range; 0
// when it has none. Message::GetInt reads parameters with it.
int ReadDecimalInt(const char* text);

// The text the client's writer builds, its NUL included, is at most this long.
constexpr int kClientFrameBufferSize = 2048;
// The client's reader keeps this much of a frame's text: whole frames of the server's writer.
constexpr int kClientFrameKeptSize = 4096;
// A length above this is no frame of ours: the reader takes it for a lost connection.
constexpr int kFrameLengthLimit = 1 << 20;

// A parameter as it may travel in a frame, whose fields are split at runs of '|': '|' becomes
// '/', and an empty text that is not the last becomes one blank (else it would vanish and shift
// the fields after it). Both programs' writers send their texts through it.
std::string TravellingText(const char* text, bool last);
// True when TravellingText changes the text.
bool TextNeedsMending(const char* text, bool last);

// Writes one frame whose text with its NUL must fit in bufferSize bytes. A message too
// long for it is refused with -1 and nothing is sent, so the connection stays usable.
// 0 written; -1 when a send fails (the frame may then be half written).
int WriteMessageFrame(SOCKET s, const Message* message, int bufferSize);

// Reads one frame and keeps at most keptSize bytes of its text; the rest of a longer
// frame is read and dropped, so the next frame is found where it starts. The parameter
// count is capped by what keptSize bytes can carry; parameters missing from the text
// are empty texts. Null on a failed or closed receive, a length of 0 or less or above
// kFrameLengthLimit, or a text without a type field.
Message* ReadMessageFrame(SOCKET s, int keptSize);

// One frame read as its bytes come, for a reader that must not wait (the client's main thread):
// each call takes what the socket already holds of the frame and never a byte past its end, so
// that another reader can go on with the next frame. It keeps and refuses what ReadMessageFrame
// keeps and refuses.
class FrameReader {
 public:
  enum class Step { kWaiting, kDone, kFailed };
  explicit FrameReader(int keptSize) : keptSize_(keptSize) {}
  // kDone with the frame's message in *message (the caller owns it), and the reader ready for
  // the next frame; kWaiting while the frame is not whole yet; kFailed, for good, on a failed or
  // closed connection or a frame ReadMessageFrame refuses.
  Step ReadReady(SOCKET s, Message** message);

 private:
  int keptSize_;
  bool failed_ = false;
  unsigned char lengthBytes_[4] = {0, 0, 0, 0};
  int lengthRead_ = 0;
  int32_t length_ = 0;
  std::vector<char> text_;  // the kept part of the text, and its NUL
  int textRead_ = 0;        // of the whole text, the dropped part included
};

// The length a frame's first four bytes give (little-endian, signed: a broken one may be negative).
int32_t FrameLength(const unsigned char* bytes);

// The message of a frame's kept text (at most keptSize bytes, NUL-terminated, cut in place into
// its fields), its count capped as ReadMessageFrame caps it; null for a text without a type field.
// Readers that take a connection's bytes their own way parse them with it.
Message* ParseFrameText(char* text, int keptSize);
// The same into a message of the caller's, its parameters replaced: false, and no parameters, for a
// text without a type field. A reader that keeps one message for every frame allocates none a frame.
bool ParseFrameTextInto(char* text, int keptSize, Message* message);
