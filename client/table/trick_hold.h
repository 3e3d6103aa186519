// CTrickHold: the pause of a finished trick before its cards go to its winner, so that a player
// reads who played what and who took it. The moves that gather a trick wait while the hold is
// on: it begins with the trick's first gathering move and ends a fixed time after every card of
// the trick has come to rest, or at the player's click when he chose so in his settings.
// Process-wide, main thread only.
#pragma once

#include <cstdint>

class CTrickHold {
 public:
  // How long the trick stays in view once its last card has landed: six card moves of the
  // speed the player chose, from 0.6 s to 2.4 s.
  static void SetCardSpeed(int moveMs);
  static uint32_t GetPauseMs();
  // A click ends the hold instead of the time (config.ini's TrickClick).
  static void SetUntilClick(int flag);
  static int GetUntilClick();
  // A move gathers a card of a finished trick: a hold begins unless one is on already.
  static void Begin();
  // Asked by a gathering move before it starts, with whether its card still moves: true once
  // the hold has ended. Any card of the trick still moving restarts the time.
  static bool Over(bool cardMoving);
  // True from the hold's beginning to its end.
  static bool Holding();
  // True while the hold waits for a click, every card of the trick at rest.
  static bool WaitsForClick();
  // The player's click: ends a hold that waits for one; true when it did.
  static bool Click();
  // A score table opens over the table: the trick lying there, if any, is read in full, and a
  // hold on ends.
  static void SeenInFull();
  // A card laid on a trick from a hand: the trick lying there is not read yet.
  static void CardPlayed();
  // Asked when a trick's gathering begins: true (once) when that trick was read in full, and no
  // hold begins then.
  static bool TakeSeenInFull();
  // No hold (the table's reset).
  static void Clear();
  // The holds ended since the program started (by their time, a click or a score table), and
  // how long the last of them kept its cards at rest before it ended, by the hold's own clock.
  static long HoldsEnded();
  static uint32_t LastRestMs();
};
