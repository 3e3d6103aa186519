#include "client/frame_pacer.h"

#include <time.h>

#include <cerrno>

#include "client/timer.h"

uint64_t CFramePacer::Now() {
  if (!clock) clock = MonotonicNanoseconds;
  return clock();
}

void CFramePacer::NoteActivity() { lastActivity = Now(); }

uint64_t CFramePacer::NextFrameAt(uint64_t start) const {
  const bool calm = start >= lastActivity + kCalmAfterNs;
  return start + (calm ? kCalmPeriodNs : kActivePeriodNs);
}

void CFramePacer::AwaitNextFrame() {
  const uint64_t next = NextFrameAt(frameStart);
  uint64_t now = Now();
  if (clock == MonotonicNanoseconds) {
    timespec until{static_cast<time_t>(next / 1000000000u), static_cast<long>(next % 1000000000u)};
    while (now < next && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    now = Now();
  }
  // A frame that took longer than its period is not made up for: the next one starts now.
  frameStart = now > next ? now : next;
}
