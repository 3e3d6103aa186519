// The pace of the client's frames: at most one per refresh of the display, with the time between
// frames slept away rather than spent drawing frames nobody sees. SDL 1.2 does not tell the
// display's refresh, so the full pace is 60 Hz. Once nothing has happened for 2 s (no input, no
// message of the server, no card move) the frames come at a calm 20 Hz; the slow animations that
// go on meanwhile (the menu's turning table, the pulse of the seat to play) are timed by the clock
// and only drawn in fewer steps. After 10 s the client rests: those animations hold still and a
// frame comes twice a second. A slower wait than the full pace's ends early, within 10 ms, when
// an event comes, so that input is answered at once at every pace.
#pragma once

#include <cstdint>

class CFramePacer {
 public:
  static constexpr uint64_t kActivePeriodNs = 1000000000u / 60;
  static constexpr uint64_t kCalmPeriodNs = 1000000000u / 20;
  static constexpr uint64_t kRestPeriodNs = 1000000000u / 2;
  // How long after the last thing that happened the calm pace, then the rest, begin.
  static constexpr uint64_t kCalmAfterNs = 2000000000u;
  static constexpr uint64_t kRestAfterNs = 10000000000u;
  // How often a sleep looks for an event that ends it.
  static constexpr uint64_t kWakeSliceNs = 10000000u;

  // Something happened in this frame: the full pace holds from now on for kCalmAfterNs.
  void NoteActivity();
  // Whether the frame that started at frameStart came kRestAfterNs or more after the last thing
  // that happened.
  bool Resting() const;
  // When the frame after the one that started at frameStart may start.
  uint64_t NextFrameAt(uint64_t frameStart) const;
  // Sleeps until the next frame may start, or until `wake` tells of an event, then takes that
  // moment as the new frame's start.
  void AwaitNextFrame();

  // The clock, in nanoseconds: the monotonic clock unless a test gives its own (which is never
  // slept on).
  uint64_t (*clock)() = nullptr;
  // True when an event waits to be handled; null for none.
  bool (*wake)() = nullptr;
  uint64_t frameStart = 0;
  uint64_t lastActivity = 0;

 private:
  uint64_t Now();
};
