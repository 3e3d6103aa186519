// The input registry.
#include "client/input/input.h"

#include <SDL.h>

#include <algorithm>

namespace {
std::vector<CInput*>& Handlers() {
  static std::vector<CInput*> handlers;
  return handlers;
}
}  // namespace

CInput::CInput() { Handlers().push_back(this); }

CInput::~CInput() {
  std::vector<CInput*>& handlers = Handlers();
  handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
}

void CInput::HandleEvent(SDL_Event*) {}

bool CInput::PollAll() {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return false;
  // A copy of the list: a handler may be deleted by another's action.
  const std::vector<CInput*> handlers = Handlers();
  for (CInput* handler : handlers) handler->HandleEvent(&event);
  return true;
}

void CInput::FreeAll() {
  std::vector<CInput*> handlers;
  handlers.swap(Handlers());
  for (CInput* handler : handlers) delete handler;
}

const std::vector<CInput*>& CInput::Registry() { return Handlers(); }
