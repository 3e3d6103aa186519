// CMove: one animation of one card from its pose to a target pose in 10 ms steps: a straight
// line at constant speed (an arc for a card leaving a hand), the orientation slerped one step
// behind, an exact end pose. A move waits while another move animates its card. A server move
// (one the server asked for) belongs to the server's chain and is acknowledged when it ends,
// whatever its chain number; the containers' glides are silent.
#pragma once

#include <cstdint>

#include "lib3d/engine.h"

class CCard;

class CMove {
 public:
  // duration in ms; steps = duration / 10, at least 1.
  CMove(CCard* card, float x, float y, float z, float qw, float qx, float qy, float qz, int durationMs,
        int chain, bool serverMove);

  // 1 while the move goes on, 0 in the step in which it has just ended. A server move of
  // several steps lifts its card to the glide height as it begins, unless it gathers a trick.
  int Step();
  // A pass in which an earlier move holds this one back. A move that gathers a trick behind
  // its own card's move to the trick tells the hold that the card still moves, so that the
  // pause runs from the trick's last landing.
  void Wait();

  // The card leaves a hand: as it begins, it rises from its place that far towards the eye (it
  // does not move on the screen, it comes out of the fan), then flies in an arc to its target,
  // over the hand's other cards.
  void RiseTowards(const CVector3& eye, float distance) {
    riseEye = eye;
    riseDistance = distance;
  }
  // The move gathers a finished trick: it waits for the trick's hold to end (CTrickHold), and
  // its card glides from where the trick showed it, unlifted.
  void HoldForTrick() { heldForTrick = gathersTrick = true; }
  bool IsServerMove() const { return serverMove; }
  // The server's chain of a server move; 0 runs unordered with the other moves.
  int GetChain() const { return chain; }
  CCard* GetCard() const { return card; }

 private:
  int32_t steps;
  int32_t current;
  CCard* card;
  CQuaternion startOrientation;
  CVector3 targetPosition;
  CQuaternion targetOrientation;
  CVector3 startPosition{0.0f, 0.0f, 0.0f};
  CVector3 riseEye{0.0f, 0.0f, 0.0f};
  float riseDistance = 0.0f;
  CVector3 rise{0.0f, 0.0f, 0.0f};
  int32_t chain;
  bool serverMove;
  bool heldForTrick = false;
  bool gathersTrick = false;
};
