#include "client/timer.h"

#include <time.h>

uint64_t MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

namespace {
CTimer StartedTimer() {
  CTimer timer;
  timer.Start();
  return timer;
}
}  // namespace

CTimer FrameTimer = StartedTimer();

void CTimer::Start() {
  if (!clock) clock = MonotonicNanoseconds;
  last = clock();
  previousStep = step = 1.0f;
}

void CTimer::Update() {
  if (!clock) clock = MonotonicNanoseconds;
  const uint64_t now = clock();
  // Whole milliseconds are counted and the rest is carried into the next frame, so that the
  // frames' lengths add up to the time that really passed, however short each frame is.
  const uint64_t elapsedMs = (now - last) / 1000000u;
  last += elapsedMs * 1000000u;
  const float raw = static_cast<float>(elapsedMs) * speed;
  step = raw * 0.1f + previousStep * 0.9f;
  previousStep = step;
}
