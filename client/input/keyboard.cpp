// The keyboard handler.
#include "client/input/keyboard.h"

#include <SDL.h>

#include <cstring>

#include "client/net/event_manager.h"
#include "client/net/local_events.h"
#include "common/message.h"
#include "common/protocol.h"

namespace {
void PostLocal(int type) { CEventManager::Post(new Message(type, 0)); }
}  // namespace

CKeyboard::CKeyboard() { std::memset(keyState_, 0, sizeof keyState_); }

void CKeyboard::HandleEvent(SDL_Event* event) {
  // The code as the bytes carry it: a pushed or foreign event may hold a value outside SDL's list.
  int code;
  static_assert(sizeof code == sizeof event->key.keysym.sym, "SDL key codes are ints");
  std::memcpy(&code, &event->key.keysym.sym, sizeof code);
  // A code outside the key table (pushed by another program, or a foreign key) leaves it alone.
  const bool known = code >= 0 && code < kKeyCount;
  if (event->type == SDL_KEYDOWN) {
    if (known) keyState_[code] = 1;
    return;
  }
  if (event->type != SDL_KEYUP) return;
  if (code == SDLK_F1) PostLocal(OPEN_RULES);
  if (code == SDLK_F10) PostLocal(SCREEN_CAPTURE);
  if (code == SDLK_TAB) PostLocal(LAST_TRICK);
  if (keyState_[SDLK_ESCAPE]) PostLocal(QUIT);
  if (known) keyState_[code] = 0;
}
