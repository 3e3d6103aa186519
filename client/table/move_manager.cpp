#include "client/table/move_manager.h"

#include <SDL.h>

#include <cstdlib>
#include <list>

#include "client/table/move.h"
#include "client/table/table_outlets.h"
#include "common/message.h"
#include "common/protocol.h"

namespace {
constexpr uint32_t kStepMs = 10;

SDL_mutex* mutex = nullptr;
uint32_t lastStepTime = 0;
std::list<CMove*> moves;

void Lock() {
  if (mutex) SDL_mutexP(mutex);
}
void Unlock() {
  if (mutex) SDL_mutexV(mutex);
}

// One pass over the list in insertion order; a move that ends leaves the list at once, so a
// move waiting behind it for the same card starts in this very pass.
void Pass() {
  for (auto it = moves.begin(); it != moves.end();) {
    CMove* move = *it;
    if (move->Step()) {
      ++it;
      continue;
    }
    if (move->IsServerMove()) Outlets().post(new Message(MOVE_END, 0));
    move->Finish();
    delete move;
    it = moves.erase(it);
    Outlets().playSound(5 + std::rand() % 3);
  }
}
}  // namespace

void CMoveManager::Init() {
  if (!mutex) mutex = SDL_CreateMutex();
}

void CMoveManager::Add(CMove* move) {
  Lock();
  moves.push_back(move);
  Unlock();
  Outlets().playSound(2 + std::rand() % 3);
}

int CMoveManager::Update() {
  Lock();
  const uint32_t elapsed = Outlets().ticks() - lastStepTime;
  if (elapsed > kStepMs) {
    const uint32_t passes = elapsed / kStepMs;
    lastStepTime += passes * kStepMs;
    // Passes over an empty list change nothing.
    for (uint32_t i = 0; i < passes && !moves.empty(); ++i) Pass();
  }
  Unlock();
  return 1;
}

int CMoveManager::IsBusy() { return static_cast<int>(moves.size()); }

void CMoveManager::Clear() {
  for (CMove* move : moves) delete move;
  moves.clear();
}

void CMoveManager::Release() {
  Clear();
  if (mutex) SDL_DestroyMutex(mutex);
  mutex = nullptr;
}

void CMoveManager::RestartTiming() { lastStepTime = Outlets().ticks(); }
