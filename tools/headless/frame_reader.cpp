#include "tools/headless/frame_reader.h"

#include <cstdint>
#include <cstdlib>

#include "common/message.h"

int Frame::Int(int index) const {
  if (index < 0 || index >= Count()) return 0;
  return std::atoi(params[index].c_str());
}

bool IsDecimalInt(const std::string& text) {
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  if (text.size() == i || text.size() - i > 10) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  long long v = std::atoll(text.c_str());
  return v >= INT32_MIN && v <= INT32_MAX;
}

bool ParseFrameText(const std::string& text, Frame& frame, std::string& fault) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (fields.size() < 2 || !IsDecimalInt(fields[0]) || !IsDecimalInt(fields[1])) {
    fault += "frame text \"" + text + "\" has no type and count; ";
    return false;
  }
  frame.type = std::atoi(fields[0].c_str());
  int count = std::atoi(fields[1].c_str());
  frame.params.assign(fields.begin() + 2, fields.end());
  if (count != frame.Count())
    fault += "count " + std::to_string(count) + " but " + std::to_string(frame.Count()) + " parameters; ";
  for (int i = 0; i + 1 < frame.Count(); ++i)
    if (frame.params[i].empty()) fault += "empty parameter " + std::to_string(i) + " (the client would shift the rest); ";
  return true;
}

ReadResult ReadFrame(SOCKET s, int timeoutMs, Frame& frame, std::string& fault) {
  fault.clear();
  const int ready = WaitReadable(s, timeoutMs);
  if (ready == 0) return ReadResult::kTimeout;
  if (ready < 0) return ReadResult::kFailed;
  unsigned char lengthBytes[4];
  int got = ReceiveAll(s, lengthBytes, 4);
  if (got == 0) return ReadResult::kClosed;
  if (got != 4) return ReadResult::kFailed;
  int32_t length = static_cast<int32_t>(lengthBytes[0] | lengthBytes[1] << 8 | lengthBytes[2] << 16 |
                                        static_cast<uint32_t>(lengthBytes[3]) << 24);
  if (length <= 0 || length > kFrameLengthLimit) {
    fault = "frame length " + std::to_string(length);
    return ReadResult::kFailed;
  }
  std::string text(static_cast<size_t>(length), '\0');
  if (ReceiveAll(s, &text[0], length) != length) return ReadResult::kFailed;
  if (length > kClientFrameKeptSize) fault += "frame of " + std::to_string(length) + " bytes, longer than the client keeps; ";
  if (text.back() != '\0') fault += "frame text does not end with its NUL; ";
  text.pop_back();
  if (text.find('\0') != std::string::npos) fault += "NUL inside the frame text; ";
  frame = Frame();
  frame.text = text;
  if (!ParseFrameText(text, frame, fault)) return ReadResult::kFailed;
  return ReadResult::kFrame;
}
