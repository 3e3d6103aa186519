#include "client/table/trick_hold.h"

#include <algorithm>

#include "client/table/table_outlets.h"

namespace {
// A click counts once the trick's cards have rested this long: its last card has landed.
constexpr uint32_t kClickRestMs = 100;
constexpr int kMovesOfPause = 6;
constexpr uint32_t kShortestPauseMs = 600, kLongestPauseMs = 2400;

enum class Hold { kNone, kOn, kOver };

struct HoldState {
  Hold hold = Hold::kNone;
  uint32_t restSince = 0;
  bool clicked = false;
  bool seenInFull = false;  // a score table stood over the trick lying on the table
  int untilClick = 0;
  uint32_t pauseMs = kShortestPauseMs;
  long holdsEnded = 0;
  uint32_t lastRestMs = 0;
};

void EndHold(HoldState& s) {
  s.hold = Hold::kOver;
  ++s.holdsEnded;
  s.lastRestMs = Outlets().ticks() - s.restSince;
}

HoldState& State() {
  static HoldState state;
  return state;
}
}  // namespace

void CTrickHold::SetCardSpeed(int moveMs) {
  const int64_t pause = static_cast<int64_t>(moveMs) * kMovesOfPause;
  State().pauseMs = static_cast<uint32_t>(std::clamp<int64_t>(pause, kShortestPauseMs, kLongestPauseMs));
}

uint32_t CTrickHold::GetPauseMs() { return State().pauseMs; }

void CTrickHold::SetUntilClick(int flag) { State().untilClick = flag ? 1 : 0; }
int CTrickHold::GetUntilClick() { return State().untilClick; }

void CTrickHold::Begin() {
  HoldState& s = State();
  if (s.hold == Hold::kOn) return;
  s.hold = Hold::kOn;
  s.restSince = Outlets().ticks();
  s.clicked = false;
}

bool CTrickHold::Over(bool cardMoving) {
  HoldState& s = State();
  if (s.hold != Hold::kOn) return true;
  const uint32_t now = Outlets().ticks();
  if (cardMoving) {
    s.restSince = now;
    return false;
  }
  const bool over = s.untilClick ? s.clicked : now - s.restSince >= s.pauseMs;
  if (over) EndHold(s);
  return over;
}

bool CTrickHold::Holding() { return State().hold == Hold::kOn; }

bool CTrickHold::WaitsForClick() {
  const HoldState& s = State();
  return s.hold == Hold::kOn && s.untilClick && !s.clicked && Outlets().ticks() - s.restSince >= kClickRestMs;
}

bool CTrickHold::Click() {
  if (!WaitsForClick()) return false;
  State().clicked = true;
  return true;
}

void CTrickHold::SeenInFull() {
  HoldState& s = State();
  s.seenInFull = true;
  if (s.hold == Hold::kOn) EndHold(s);
}

void CTrickHold::CardPlayed() { State().seenInFull = false; }

bool CTrickHold::TakeSeenInFull() {
  HoldState& s = State();
  const bool seen = s.seenInFull;
  s.seenInFull = false;
  return seen;
}

void CTrickHold::Clear() {
  HoldState& s = State();
  s.hold = Hold::kNone;
  s.clicked = false;
  s.seenInFull = false;
}

long CTrickHold::HoldsEnded() { return State().holdsEnded; }

uint32_t CTrickHold::LastRestMs() { return State().lastRestMs; }
