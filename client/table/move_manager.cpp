#include "client/table/move_manager.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <vector>

#include "client/table/move.h"
#include "client/table/table_outlets.h"
#include "common/message.h"
#include "common/protocol.h"

namespace {
constexpr uint32_t kStepMs = 10;

SDL_mutex* mutex = nullptr;
uint32_t lastStepTime = 0;
std::list<CMove*> moves;
// The cards and the chains of the moves that a pass has met and left in the list so far; kept
// from pass to pass so that a pass allocates nothing once they have grown.
std::vector<const CCard*> cardsAhead;
std::vector<int> chainsAhead;

void Lock() {
  if (mutex) SDL_mutexP(mutex);
}
void Unlock() {
  if (mutex) SDL_mutexV(mutex);
}

// Whether an earlier move still in the list holds the move back: one of its card, or for a
// server move one of its chain (chain 0 runs unordered). So a card's moves run in the order the
// server sent them even when they come in different chains, and a later move of a card never
// lets an earlier one put the card back where it was.
bool HeldBack(const CMove& move) {
  if (std::find(cardsAhead.begin(), cardsAhead.end(), move.GetCard()) != cardsAhead.end()) return true;
  return move.IsServerMove() && move.GetChain() != 0 &&
         std::find(chainsAhead.begin(), chainsAhead.end(), move.GetChain()) != chainsAhead.end();
}

// One pass over the list in insertion order; a move that ends leaves the list at once, so a
// move waiting behind it starts in this very pass. A server move that ends is acknowledged.
void Pass() {
  cardsAhead.clear();
  chainsAhead.clear();
  for (auto it = moves.begin(); it != moves.end();) {
    CMove* move = *it;
    const bool heldBack = HeldBack(*move);
    if (heldBack) move->Wait();
    if (heldBack || move->Step()) {
      cardsAhead.push_back(move->GetCard());
      if (move->IsServerMove() && move->GetChain() != 0) chainsAhead.push_back(move->GetChain());
      ++it;
      continue;
    }
    if (move->IsServerMove()) Outlets().send(new Message(MOVE_END, 0));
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
