#include "client/table/move.h"

#include "client/table/card.h"
#include "client/table/movable.h"
#include "client/table/trick_hold.h"

namespace {
constexpr int kStepMs = 10;
// The height a server move lifts its card to before it glides.
constexpr float kLiftHeight = 60.0f;
// How far above its straight line a card leaving a hand flies at the middle of its flight:
// over the tops of a fan that stands tilted up towards the eye.
constexpr float kArcHeight = 120.0f;
}  // namespace

CMove::CMove(CCard* card, float x, float y, float z, float qw, float qx, float qy, float qz, int durationMs,
             int chain, bool serverMove)
    : steps(durationMs / kStepMs < 1 ? 1 : durationMs / kStepMs),
      current(steps == 1 ? 1 : 0),
      card(card),
      startOrientation(card->GetOrientation()),
      targetPosition{x, y, z},
      targetOrientation{qw, qx, qy, qz},
      chain(chain),
      serverMove(serverMove) {}

void CMove::Wait() {
  if (heldForTrick && card->IsMoving()) CTrickHold::Over(true);
}

int CMove::Step() {
  if (heldForTrick) {
    if (!CTrickHold::Over(card->IsMoving() != 0)) return 1;
    heldForTrick = false;
    startOrientation = card->GetOrientation();  // where the trick showed it
  }
  if (current == 0) {
    if (card->IsMoving()) return 1;
    card->SetMoving(1);
    if (serverMove && !gathersTrick && card->GetPosition().y < kLiftHeight) card->GetPosition().y = kLiftHeight;
    startPosition = card->GetPosition();
    const CVector3 toEye = Difference(riseEye, startPosition);
    const float eyeDistance = toEye.Length();
    rise = riseDistance > 0.0f && eyeDistance > riseDistance ? (riseDistance / eyeDistance) * toEye : CVector3{0, 0, 0};
  } else if (current == steps) {
    // A one-step move also waits for a move that still animates its card: jumping now would
    // let that move put the card back on its older target when it ends.
    if (steps == 1 && card->IsMoving()) return 1;
    card->GetPosition() = targetPosition;
    card->GetOrientation() = targetOrientation;
    card->SetMoving(0);
    return 0;
  }
  // Along the straight line at constant speed; a card leaving a hand loses its rise as it goes
  // and flies in an arc over it.
  const float done = static_cast<float>(current + 1) / static_cast<float>(steps);
  CVector3 at = Sum(Sum(startPosition, done * Difference(targetPosition, startPosition)), (1.0f - done) * rise);
  if (riseDistance > 0.0f) at.y += kArcHeight * 4.0f * done * (1.0f - done);
  card->GetPosition() = at;
  const float t = static_cast<float>(current) / static_cast<float>(steps);
  Slerp(&card->GetOrientation(), &startOrientation, &targetOrientation, t);
  ++current;
  return 1;
}
