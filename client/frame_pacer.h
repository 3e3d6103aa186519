// The pace of the client's frames: at most one per refresh of the display, with the time between
// frames slept away rather than spent drawing frames nobody sees. SDL 1.2 does not tell the
// display's refresh, so the pace is 60 Hz. Once nothing has happened for a while (no input, no
// message of the server, no card move) the frames come at a calm pace; the slow animations that
// go on meanwhile (the menu's turning table, the pulse of the seat to play) are timed by the clock
// and only drawn in fewer steps.
#pragma once

#include <cstdint>

class CFramePacer {
 public:
  static constexpr uint64_t kActivePeriodNs = 1000000000u / 60;
  static constexpr uint64_t kCalmPeriodNs = 1000000000u / 20;
  // How long the full pace lasts after the last thing that happened.
  static constexpr uint64_t kCalmAfterNs = 2000000000u;

  // Something happened in this frame: the full pace holds from now on for kCalmAfterNs.
  void NoteActivity();
  // When the frame after the one that started at frameStart may start.
  uint64_t NextFrameAt(uint64_t frameStart) const;
  // Sleeps until the next frame may start, then takes that moment as the new frame's start.
  void AwaitNextFrame();

  // The clock, in nanoseconds: the monotonic clock unless a test gives its own.
  uint64_t (*clock)() = nullptr;
  uint64_t frameStart = 0;
  uint64_t lastActivity = 0;

 private:
  uint64_t Now();
};
