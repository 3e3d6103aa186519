// The frame timer of the logo intro: the smoothed length of the last frames in step units
// (1 unit = 20 ms), from the monotonic clock.
#pragma once

#include <cstdint>

// The monotonic clock, in nanoseconds.
uint64_t MonotonicNanoseconds();

struct CTimer {
  // Restarts the timer; both steps become 1.0.
  void Start();
  // Advances by one frame: step moves a tenth of the way from its last value to this frame's
  // length in units.
  void Update();

  // The clock, in nanoseconds: the monotonic clock unless a test gives its own.
  uint64_t (*clock)() = nullptr;
  uint64_t last = 0;  // clock value up to which time has been counted
  float speed = 0.05f;  // step units per millisecond
  float previousStep = 1.0f;
  float step = 1.0f;
};

// The logo intro's timer, started at program load.
extern CTimer FrameTimer;
