// The console: the last messages of the server over the table, and a one-line input that sends
// chat lines. It wakes for 5 s after a message or a typed character and draws nothing otherwise.
// Under them a status line stands for as long as it is set (a wait the player is told of).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/text/font.h"

union SDL_Event;
class CEngine;

// The console's font file (the widgets' font under another name).
extern const char* const kConsoleFontFile;

class CConsole {
 public:
  CConsole(CEngine* renderer, int shownLines);
  ~CConsole();
  CConsole(const CConsole&) = delete;
  CConsole& operator=(const CConsole&) = delete;

  // A line of the console; a console takes the program's notices (client/text/notice.h) while
  // it stands.
  void AddMessage(const char* text);
  // The status line: drawn while it is not empty. True when it changed (the next frame must be
  // drawn to show it).
  bool SetStatus(const std::string& text);
  const std::string& Status() const { return status_; }
  void HandleKey(SDL_Event* event);
  void Draw();

  // What tests and the state snapshot read.
  const std::vector<std::string>& Messages() const { return messages_; }
  const std::vector<int>& MessageSprites() const { return messageSprites_; }
  const std::string& Input() const { return input_; }
  int InputSprite() const { return inputSprite_; }
  bool Awake() const { return awake_; }
  // True when the console's lines, shown in the last frame drawn, have since timed out (or the
  // other way round): the next frame must be drawn to show it.
  bool ShownChanged() const;
  CFont& MessageFont() { return messageFont_; }
  CFont& InputFont() { return inputFont_; }

 private:
  void RedrawInput();
  bool ShownNow() const;

  CFont messageFont_;
  CFont inputFont_;
  CFont statusFont_;
  std::string status_;
  int statusSprite_ = -1;
  bool awake_ = false;
  int inputSprite_ = -1;
  int shownLines_;
  const int keptMessages_ = 10;
  CEngine* renderer_;
  std::vector<int> messageSprites_;    // newest first
  std::vector<std::string> messages_;  // newest first
  const int lineHeight_ = 20;
  std::string input_;                  // at most 64 characters
  const uint32_t wakeTime_ = 5000;
  uint32_t lastActivity_ = 0;
  bool everActive_ = false;           // asleep until the first message or typed character
};
