// CKeyboard: three keys become local events on their release — F1 the rules, F10 a screenshot,
// and any release while Escape is held (Escape's own included) the in-game menu.
#pragma once

#include <cstdint>

#include "client/input/input.h"

class CKeyboard : public CInput {
 public:
  static constexpr int kKeyCount = 1024;
  CKeyboard();
  void HandleEvent(SDL_Event* event) override;
  bool IsHeld(int code) const { return code >= 0 && code < kKeyCount && keyState_[code] != 0; }

 private:
  uint8_t keyState_[kKeyCount];
};
