// CMoveManager: the one process-wide list that runs every card move in fixed 10 ms steps,
// catching up after a slow frame, plays the pick-up and landing sounds, and sends MOVE_END to
// the server when a server move ends. The moves of one card run in the order they were added,
// the server moves of one chain one after another, those of different chains side by side.
// Main thread only; the list is guarded by a mutex in Add and Update, and Update sends while
// holding it.
#pragma once

#include <cstdint>

class CMove;

class CMoveManager {
 public:
  // Creates the mutex; the list is empty.
  static void Init();
  // Takes the move over and appends it, then plays pick-up sound 2, 3 or 4.
  static void Add(CMove* move);
  // Runs the steps due since the last one; returns 1.
  static int Update();
  // The number of moves in the list, waiting ones included.
  static int IsBusy();
  // Deletes every move, sending nothing.
  static void Clear();
  // Clear, then destroys the mutex.
  static void Release();
  // Restarts the step timing at the clock's current time: the first Update after it runs the
  // steps due from now on (the clock is the outlets' ticks).
  static void RestartTiming();
};
