// A game whose seats are all computers, played from its start to its first scored deal.
#pragma once

#include "server/game.h"
#include "server/rules.h"

// Runs the init program and the first deal, then the computer turns until a deal is scored or
// the game ends (a thrown-in deal deals again); false when the game stalls or nothing is scored.
inline bool PlayToFirstScore(Game& game) {
  game.Init();
  game.StartDeal();
  RuleAction& R = *game.GetRuleAction();
  for (int calls = 0; game.scoreRows.empty() && R.endGame == 0 && calls < 1000; ++calls) {
    R.type = 2;
    game.Go(nullptr, -1);
  }
  return !game.scoreRows.empty();
}
