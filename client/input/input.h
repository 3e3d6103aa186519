// CInput: the base of the input handlers and their registry. Each frame takes at most one event
// from SDL's queue and hands it to every handler in the order they were made (the mouse first,
// then the keyboard); events that come faster wait in SDL's queue for the next frames.
#pragma once

#include <vector>

union SDL_Event;

class CInput {
 public:
  // Registers the handler after those made before it.
  CInput();
  // Takes the handler off the registry.
  virtual ~CInput();
  CInput(const CInput&) = delete;
  CInput& operator=(const CInput&) = delete;

  virtual void HandleEvent(SDL_Event* event);

  // One SDL_PollEvent; its event, if any, to every handler in order. True when there was one.
  static bool PollAll();
  // Deletes every handler, the first made first.
  static void FreeAll();
  static const std::vector<CInput*>& Registry();
};
