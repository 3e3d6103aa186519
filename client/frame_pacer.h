// The pace of the client's frames. While something changes on screen (input, a message of the
// server, a card move, a dialog) frames come at most once per refresh of the display (SDL 1.2
// does not tell the refresh, so 60 Hz), the time between them slept away, and the slow
// animations (the menu's turning table, the pulse of the seat to play) run, timed by the clock.
// Once nothing has changed for 2 s those animations hold still and no frame is drawn at all: the
// window keeps the last one until something changes again (an expose of the window is an event
// too). The loop goes on turning without drawing, ten times a second, so that the game's own
// clock-driven steps keep their times; an event (input, a queued message, the test driver's
// command) ends its wait within 10 ms and the loop then turns at the full pace for 2 s.
#pragma once

#include <cstdint>

class CFramePacer {
 public:
  static constexpr uint64_t kActivePeriodNs = 1000000000u / 60;
  static constexpr uint64_t kStillPeriodNs = 1000000000u / 10;
  // How long after the last change, or the last event, the still pace begins.
  static constexpr uint64_t kStillAfterNs = 2000000000u;
  // How often a still wait looks for an event that ends it.
  static constexpr uint64_t kWakeSliceNs = 10000000u;

  // Something on screen changed in this frame: it is drawn, and so are the frames of the next
  // kStillAfterNs, with the slow animations running.
  void NoteChange();
  // Whether the frame that started at frameStart is drawn: within kStillAfterNs of the last change.
  bool Drawing() const;
  // When the frame after the one that started at frameStart may start.
  uint64_t NextFrameAt(uint64_t frameStart) const;
  // Sleeps until the next frame may start, or, at the still pace, until `wake` tells of an event,
  // then takes that moment as the new frame's start.
  void AwaitNextFrame();

  // The clock, in nanoseconds: the monotonic clock unless a test gives its own (which is never
  // slept on).
  uint64_t (*clock)() = nullptr;
  // True when an event waits to be handled; null for none.
  bool (*wake)() = nullptr;
  uint64_t frameStart = 0;
  uint64_t lastChange = 0;
  uint64_t lastWake = 0;

 private:
  uint64_t Now();
};
