#include "common/message.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

float ReadDecimalFloat(const char* text) {
  double value = strtod_l(text, nullptr, CLocale());
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}
}  // namespace

// Read as strtol reads base 10 in the C locale, without its locale and errno work: every frame's
// type and count go through here.
int ReadDecimalInt(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Past the int range the value only needs to stay past it: it stops growing there.
  constexpr int64_t kBeyond = int64_t{INT_MAX} + 2;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if (value < kBeyond) value = value * 10 + (*text - '0');
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

Message::Message() : type_(0), params_(ownParams_), free_(ownText_), roomEnd_(ownText_ + kOwnTextSize) {}

Message::Message(int type, int count, ...) : Message() {
  type_ = type;
  va_list texts;
  va_start(texts, count);
  for (int i = 0; i < count; ++i) AddString(va_arg(texts, const char*));
  va_end(texts);
}

Message::~Message() = default;

void Message::SetType(int type) { type_ = type; }

int Message::GetInt(int index) const {
  const char* text = GetString(index);
  return text ? ReadDecimalInt(text) : 0;
}

float Message::GetFloat(int index) const {
  const char* text = GetString(index);
  return text ? ReadDecimalFloat(text) : 0.0f;
}

// Each block is at least twice the last: a long message takes a few allocations, not one a text.
void Message::NewBlock(size_t size) {
  const size_t last = blocks_.empty() ? kOwnTextSize : blocks_.back().size;
  const size_t blockSize = size > 2 * last ? size : 2 * last;
  blocks_.push_back({std::unique_ptr<char[]>(new char[blockSize]), blockSize});
  free_ = blocks_.back().bytes.get();
  roomEnd_ = free_ + blockSize;
}

void Message::ReserveText(size_t bytes) {
  if (static_cast<size_t>(roomEnd_ - free_) < bytes) NewBlock(bytes);
}

void Message::GrowParams() {
  const int capacity = 2 * paramCapacity_;
  std::unique_ptr<const char*[]> grown(new const char*[static_cast<size_t>(capacity)]);
  std::memcpy(grown.get(), params_, sizeof(const char*) * static_cast<size_t>(count_));
  heapParams_ = std::move(grown);
  params_ = heapParams_.get();
  paramCapacity_ = capacity;
}

// The text may be one of the message's own: kept texts never move, so it is read where it lies.
void Message::AddText(const char* text, size_t length) {
  if (count_ == paramCapacity_) GrowParams();
  ReserveText(length + 1);
  std::memcpy(free_, text, length);
  free_[length] = 0;
  params_[count_++] = free_;
  free_ += length + 1;
}

int Message::AddString(const char* text) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  if (length == 0 || std::memchr(text, '|', length)) mayNeedMending_ = true;
  AddText(text, length);
  return 0;
}

// The digits go straight into the text room: the card moves of a deal carry thousands of numbers.
int Message::AddInt(int value) {
  constexpr size_t kLongest = 12;  // "-2147483648" and its NUL
  if (count_ == paramCapacity_) GrowParams();
  ReserveText(kLongest);
  char* const end = std::to_chars(free_, free_ + kLongest - 1, value).ptr;
  *end = 0;
  params_[count_++] = free_;
  free_ = end + 1;
  return 0;
}

// The parameter list keeps its size; the text blocks go, so a message reused for short texts after
// a long one holds no more than its own room.
void Message::ClearParams() {
  count_ = 0;
  mayNeedMending_ = false;
  blocks_.clear();
  free_ = ownText_;
  roomEnd_ = ownText_ + kOwnTextSize;
}

const char* Message::ToString() const {
  constexpr size_t kSize = 2048;
  thread_local char buffer[kSize];
  // Room is kept for the closing line feed: a long description is cut before it.
  const size_t room = kSize - 1;
  size_t used = static_cast<size_t>(std::snprintf(buffer, room, "Type: %i", type_));
  auto append = [&](const char* text) {
    size_t length = std::strlen(text);
    if (length > room - 1 - used) length = room - 1 - used;
    std::memcpy(buffer + used, text, length);
    used += length;
  };
  if (count_ > 0) append(" Parameters:");
  for (int i = 0; i < count_; ++i) {
    append(" ");
    append(params_[i]);
  }
  buffer[used++] = '\n';
  buffer[used] = 0;
  return buffer;
}

int Message::Write(SOCKET s, const Message* message) {
  return WriteMessageFrame(s, message, kClientFrameBufferSize);
}

Message* Message::Read(SOCKET s) { return ReadMessageFrame(s, kClientFrameKeptSize); }

bool TextNeedsMending(const char* text, bool last) {
  if (!text[0]) return !last;
  return std::strchr(text, '|') != nullptr;
}

std::string TravellingText(const char* text, bool last) {
  if (!text[0]) return last ? std::string() : std::string(" ");
  std::string s(text);
  for (char& c : s)
    if (c == '|') c = '/';
  return s;
}

int WriteMessageFrame(SOCKET s, const Message* message, int bufferSize) {
  if (!message || bufferSize <= 0) return -1;
  // The length and the text leave in one send, so that the peer wakes once for the frame; the
  // client's usual buffer is on the stack.
  char ownFrame[4 + kClientFrameBufferSize];
  std::vector<char> largerFrame;
  char* frame = ownFrame;
  if (bufferSize > kClientFrameBufferSize) {
    largerFrame.resize(4 + static_cast<size_t>(bufferSize));
    frame = largerFrame.data();
  }
  char* const text = frame + 4;
  int used = std::snprintf(text, static_cast<size_t>(bufferSize), "%i%s%i", message->GetType(), "|",
                           message->GetCount());
  if (used < 0 || used >= bufferSize) return -1;
  const int count = message->GetCount();
  for (int i = 0; i < count; ++i) {
    const char* param = message->GetString(i);
    std::string mended;
    if (message->MayNeedMending() && TextNeedsMending(param, i == count - 1)) {
      mended = TravellingText(param, i == count - 1);
      param = mended.c_str();
    }
    const size_t length = std::strlen(param);
    if (length + 1 >= static_cast<size_t>(bufferSize - used)) return -1;  // '|', text, NUL
    text[used++] = '|';
    std::memcpy(text + used, param, length);
    used += static_cast<int>(length);
  }
  text[used] = 0;
  const uint32_t frameLength = static_cast<uint32_t>(used) + 1;
  for (int b = 0; b < 4; b++) frame[b] = static_cast<char>((frameLength >> (8 * b)) & 0xff);
  const int total = 4 + static_cast<int>(frameLength);
  return SendAll(s, frame, total) == total ? 0 : -1;
}

namespace {
// Reads and drops count bytes. 1 when all were read, 0 or -1 as ReceiveAll.
int DrainBytes(SOCKET s, int count) {
  char scratch[4096];
  while (count > 0) {
    int chunk = count < static_cast<int>(sizeof scratch) ? count : static_cast<int>(sizeof scratch);
    int result = ReceiveAll(s, scratch, chunk);
    if (result != chunk) return result;
    count -= chunk;
  }
  return 1;
}

// Next non-empty field at or after *position, split at runs of '|'; null at the end.
char* NextField(char* text, size_t* position) {
  size_t p = *position;
  while (text[p] == '|') ++p;
  if (!text[p]) {
    *position = p;
    return nullptr;
  }
  char* field = text + p;
  while (text[p] && text[p] != '|') ++p;
  if (text[p]) text[p++] = 0;
  *position = p;
  return field;
}
}  // namespace

int32_t FrameLength(const unsigned char* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

Message* ReadMessageFrame(SOCKET s, int keptSize) {
  if (keptSize <= 0) return nullptr;
  unsigned char lengthBytes[4];
  if (ReceiveAll(s, lengthBytes, 4) != 4) return nullptr;
  const int32_t length = FrameLength(lengthBytes);
  if (length <= 0 || length > kFrameLengthLimit) return nullptr;

  const int kept = length < keptSize ? length : keptSize;
  std::vector<char> text(static_cast<size_t>(kept) + 1);
  if (ReceiveAll(s, text.data(), kept) != kept) return nullptr;
  text[static_cast<size_t>(kept)] = 0;
  if (kept < length && DrainBytes(s, length - kept) != 1) return nullptr;
  return ParseFrameText(text.data(), keptSize);
}

FrameReader::Step FrameReader::ReadReady(SOCKET s, Message** message) {
  *message = nullptr;
  if (failed_ || keptSize_ <= 0) return Step::kFailed;
  auto fail = [this] {
    failed_ = true;
    return Step::kFailed;
  };
  while (lengthRead_ < 4) {
    const int n = ReceiveReady(s, lengthBytes_ + lengthRead_, 4 - lengthRead_);
    if (n < 0) return fail();
    if (n == 0) return Step::kWaiting;
    lengthRead_ += n;
    if (lengthRead_ < 4) continue;
    length_ = FrameLength(lengthBytes_);
    if (length_ <= 0 || length_ > kFrameLengthLimit) return fail();
    text_.assign(static_cast<size_t>(length_ < keptSize_ ? length_ : keptSize_) + 1, 0);
    textRead_ = 0;
  }
  const int kept = static_cast<int>(text_.size()) - 1;
  while (textRead_ < length_) {
    char scratch[4096];
    const bool keeping = textRead_ < kept;
    const int room = keeping ? kept - textRead_
                             : (length_ - textRead_ < static_cast<int>(sizeof scratch) ? length_ - textRead_
                                                                                       : static_cast<int>(sizeof scratch));
    const int n = ReceiveReady(s, keeping ? text_.data() + textRead_ : scratch, room);
    if (n < 0) return fail();
    if (n == 0) return Step::kWaiting;
    textRead_ += n;
  }
  lengthRead_ = 0;
  *message = ParseFrameText(text_.data(), keptSize_);
  return *message ? Step::kDone : fail();
}

Message* ParseFrameText(char* text, int keptSize) {
  std::unique_ptr<Message> message(new Message());
  return ParseFrameTextInto(text, keptSize, message.get()) ? message.release() : nullptr;
}

bool ParseFrameTextInto(char* text, int keptSize, Message* message) {
  message->ClearParams();
  size_t position = 0;
  const char* typeField = NextField(text, &position);
  if (!typeField) return false;
  const char* countField = NextField(text, &position);
  const int type = ReadDecimalInt(typeField);
  int count = countField ? ReadDecimalInt(countField) : 0;
  // Every parameter takes at least a separator and one character of the text.
  const int maxCount = keptSize / 2;
  if (count > maxCount) count = maxCount;
  if (count < 0) count = 0;

  message->SetType(type);
  // The texts left, and a NUL for each parameter, whether its field is there or missing.
  message->ReserveText(std::strlen(text + position) + static_cast<size_t>(count) + 1);
  for (int i = 0; i < count; ++i) message->AddString(NextField(text, &position));
  return true;
}
