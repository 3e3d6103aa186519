// A strict reader of the server's frames for the headless player: it takes a frame apart
// exactly as it is on the wire and reports every way in which it is not a well-formed frame
// that the client could read.
#pragma once

#include <string>
#include <vector>

#include "platform/sys/sockets.h"

struct Frame {
  int type = 0;
  std::vector<std::string> params;
  std::string text;  // the frame's text without its NUL

  int Int(int index) const;  // the parameter as a decimal int; 0 when absent
  int Count() const { return static_cast<int>(params.size()); }
};

enum class ReadResult { kFrame, kClosed, kFailed, kTimeout };

// Waits at most timeoutMs for the next frame. Faults found in a frame that could still be read
// go to `fault` (empty when the frame is sound).
ReadResult ReadFrame(SOCKET s, int timeoutMs, Frame& frame, std::string& fault);

// Splits a frame's text into type and parameters; faults as ReadFrame reports them.
bool ParseFrameText(const std::string& text, Frame& frame, std::string& fault);

// True when text is an optional minus sign and 1 to 10 digits that fit an int.
bool IsDecimalInt(const std::string& text);
