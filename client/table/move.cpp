#include "client/table/move.h"

#include "client/table/card.h"
#include "client/table/trick_hold.h"

namespace {
constexpr int kStepMs = 10;
// The height a server move lifts its card to before it glides.
constexpr float kLiftHeight = 60.0f;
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
    const float f = 1.0f / static_cast<float>(steps);
    const CVector3 from = card->GetPosition();
    delta = CVector3{(targetPosition.x - from.x) * f, (targetPosition.y - from.y) * f,
                     (targetPosition.z - from.z) * f};
  } else if (current == steps) {
    // A one-step move also waits for a move that still animates its card: jumping now would
    // let that move put the card back on its older target when it ends.
    if (steps == 1 && card->IsMoving()) return 1;
    card->GetPosition() = targetPosition;
    card->GetOrientation() = targetOrientation;
    card->SetMoving(0);
    return 0;
  }
  card->Translate(delta.x, delta.y, delta.z);
  const float t = static_cast<float>(current) / static_cast<float>(steps);
  Slerp(&card->GetOrientation(), &startOrientation, &targetOrientation, t);
  ++current;
  return 1;
}
