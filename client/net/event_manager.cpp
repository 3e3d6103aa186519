#include "client/net/event_manager.h"

#include <SDL.h>

#include <list>

#include "client/net/dispatch.h"
#include "client/net/dispatch_target.h"
#include "client/net/network.h"
#include "common/message.h"
#include "common/protocol.h"

namespace {
struct QueuedEvent {
  Message* message;
  bool remote;
};

SDL_mutex* queueLock = nullptr;
std::list<QueuedEvent> queue;
uint32_t lastStepTime = 0;
uint32_t (*clockNow)() = SDL_GetTicks;

void DeleteQueued() {
  for (QueuedEvent& e : queue) delete e.message;
  queue.clear();
}

void Append(Message* message, bool remote) {
  if (!message) return;
  if (!queueLock) {  // no queue before Init or after Release
    delete message;
    return;
  }
  SDL_mutexP(queueLock);
  queue.push_back({message, remote});
  SDL_mutexV(queueLock);
}

// One step: the first queued message is applied and leaves the queue. False when the queue is
// empty.
bool Step() {
  if (queue.empty()) return false;
  QueuedEvent e = queue.front();
  queue.pop_front();
  Dispatch(e.message, e.remote);
  delete e.message;
  return true;
}

// Back to the main menu once the game has ended: the server is told that the player leaves.
void ReturnToMenu(CDispatchTarget* target) {
  CNetwork::SendLast(new Message(EXIT, 0));
  CNetwork::Disconnect();
  if (target) target->ResetTable();
  CEventManager::Clear();
  if (target) {
    target->KillAllDialogs();
    target->KillGameDialog();
    target->PushMainMenu();
  }
}
}  // namespace

void CEventManager::Init(CDispatchTarget* target) {
  if (!queueLock) queueLock = SDL_CreateMutex();
  DeleteQueued();
  DispatchState& d = Dispatcher();
  d = DispatchState();
  d.target = target;
}

void CEventManager::Release() {
  DeleteQueued();
  if (queueLock) SDL_DestroyMutex(queueLock);
  queueLock = nullptr;
  Dispatcher().target = nullptr;
}

void CEventManager::Post(Message* message) { Append(message, false); }
void CEventManager::PostFromServer(Message* message) { Append(message, true); }

int CEventManager::Process() {
  DispatchState& d = Dispatcher();
  if (!CNetwork::MustQuit() && queueLock) {
    SDL_mutexP(queueLock);
    const uint32_t elapsed = clockNow() - lastStepTime;
    if (elapsed > kEventStepMs) {
      const uint32_t steps = elapsed / kEventStepMs;
      lastStepTime += steps * kEventStepMs;
      // A step that finds the queue empty changes nothing, so the steps after it would find the
      // same.
      for (uint32_t i = 0; i < steps && Step(); ++i) {
      }
    }
    SDL_mutexV(queueLock);
    // The lock is free again: disconnecting waits for the receive thread, which may wait for it.
    if (d.returnToMenu) {
      ReturnToMenu(d.target);
      d.returnToMenu = false;
    }
  }
  if (CNetwork::MustQuit()) {
    CNetwork::Disconnect();
    if (d.target) d.target->ResetTable();
    Clear();
    if (d.target) {
      d.target->KillAllDialogs();
      d.target->KillGameDialog();
    }
    return 0;
  }
  return 1;
}

void CEventManager::Clear() {
  if (queueLock) SDL_mutexP(queueLock);
  DeleteQueued();
  if (queueLock) SDL_mutexV(queueLock);
  Dispatcher().scoreLines.clear();
}

void CEventManager::SetClock(uint32_t (*now)()) {
  clockNow = now ? now : SDL_GetTicks;
  lastStepTime = clockNow();
}

int CEventManager::GetNbPlayer() { return Dispatcher().nbPlayer; }
int CEventManager::GetCurrentPlayer() {
  // The client plays seat 0: while the server waits for its answer, the ring is there.
  return Dispatcher().seatAsked ? 0 : Dispatcher().currentPlayer;
}
const char* CEventManager::GetLobbyPrefix() { return Dispatcher().lobbyPrefix.c_str(); }
int CEventManager::GetRefusedCount() { return Dispatcher().refused; }

int CEventManager::GetQueueLength() {
  if (queueLock) SDL_mutexP(queueLock);
  const int length = static_cast<int>(queue.size());
  if (queueLock) SDL_mutexV(queueLock);
  return length;
}

void SetNbPlayer(int count) { Dispatcher().nbPlayer = count; }

void SetCurrentPlayer(int seat) {
  DispatchState& d = Dispatcher();
  d.currentPlayer = seat >= 0 && seat < d.nbPlayer ? seat : 0;
}
