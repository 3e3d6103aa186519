#include "client/frame_pacer.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

#include "client/timer.h"

namespace {
void SleepUntil(uint64_t when) {
  const timespec until{static_cast<time_t>(when / 1000000000u), static_cast<long>(when % 1000000000u)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}
}  // namespace

uint64_t CFramePacer::Now() {
  if (!clock) clock = MonotonicNanoseconds;
  return clock();
}

void CFramePacer::NoteChange() { lastChange = std::max(Now(), frameStart); }

bool CFramePacer::Drawing() const { return frameStart < lastChange + kStillAfterNs; }

uint64_t CFramePacer::NextFrameAt(uint64_t start) const {
  if (start < std::max(lastChange, lastWake) + kStillAfterNs) return start + kActivePeriodNs;
  return start + kStillPeriodNs;
}

void CFramePacer::AwaitNextFrame() {
  const uint64_t next = NextFrameAt(frameStart);
  // At the full pace the frame comes within 1/60 s anyway; an event only shortens a still wait.
  const bool wakeable = wake && next - frameStart > kActivePeriodNs;
  uint64_t now = Now();
  if (clock == MonotonicNanoseconds) {
    while (now < next && !(wakeable && wake())) {
      SleepUntil(std::min(next, now + kWakeSliceNs));
      now = Now();
    }
    if (now < next) {  // an event came: its frame starts now, and the full pace holds for a while
      frameStart = lastWake = now;
      return;
    }
  }
  // A frame that took longer than its period is not made up for: the next one starts now.
  frameStart = std::max(now, next);
}
