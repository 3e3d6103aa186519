// The event queue of the client and its per-frame processing: every message of the server and
// every local event of the client is queued here and applied on the main thread in the order
// of its posting, at most one per 10 ms step, so that a burst of the server's moves and texts
// is shown one by one (the move manager paces the card moves of each chain). Process-wide, as
// the client has one queue.
#pragma once

#include <cstdint>

class CDispatchTarget;
class Message;

// The step of the queue's pace.
constexpr uint32_t kEventStepMs = 10;
// The console and waiting-room lines the dispatcher builds hold at most this many characters.
constexpr int kDispatchLineLimit = 511;

class CEventManager {
 public:
  // Keeps the target, creates the queue lock, clears the return-to-menu flag and the seat-plate
  // values, and empties the queue. The last step time is kept, so that the first
  // Process catches up from the start of the program.
  static void Init(CDispatchTarget* target);
  // Deletes every queued message and destroys the lock. Only once the receive thread has ended.
  static void Release();
  // Queues a local event of the client; the queue takes the message over. Any thread.
  static void Post(Message* message);
  // Queues a message read from the server; the types only the client may queue are ignored
  // when it is applied. Any thread.
  static void PostFromServer(Message* message);
  // The per-frame step: applies queued messages, then serves the return to the menu and the
  // must-quit flag. 0 when the main loop must end, else 1.
  static int Process();
  // Deletes every queued message. Only when the receive thread does not run (after a disconnection, or before any connection).
  static void Clear();

  // The clock of the steps, SDL_GetTicks by default. Setting one also restarts the steps'
  // timing at its current time: for tests, which drive the pace with a clock of their own.
  static void SetClock(uint32_t (*now)());

  // What the seat plates read: the number of players (START_REPLY) and the highlighted plate:
  // the server's current player, or seat 0 while a question box waits for its answer.
  static int GetNbPlayer();
  static int GetCurrentPlayer();
  // The prefix of the waiting room's seat lines, set by JOIN_REPLY_STATUS_TEAM.
  static const char* GetLobbyPrefix();
  // Messages of the server refused for what they carried (counts, indexes, missing parameters).
  static int GetRefusedCount();
  // Messages in the queue.
  static int GetQueueLength();
};

// The seat-plate values, as the dispatcher sets them: the number of players and the seat to play,
// whose hand the ring's plate is the nearest to.
void SetNbPlayer(int count);
void SetCurrentPlayer(int seat);
