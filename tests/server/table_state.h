// What a game's table shows, for comparing games step by step.
#pragma once

#include <vector>

#include "server/card_search.h"
#include "server/game.h"

// Each container's card ids in order, then every score row.
inline std::vector<int> TableState(const Game& game) {
  std::vector<int> state;
  for (int c = 0; c < game.GetNbContainers(); ++c) {
    const Container* container = game.GetContainer(c);
    state.push_back(-1 - c);
    for (int i = 0; i < container->GetSize(); ++i) state.push_back(container->GetCard(i)->GetId());
  }
  for (const ScoreRow& row : game.scoreRows) {
    state.insert(state.end(), row.seatScores.begin(), row.seatScores.end());
    state.insert(state.end(), row.teamScores.begin(), row.teamScores.end());
  }
  return state;
}

// The ids of the cards the seat has not seen this deal; the card of an id lies in the place the
// seat's lessons name by that id.
inline std::vector<int> UnseenBySeat(const Game& game, int seat) {
  std::vector<int> unseen;
  for (int c = 0; c < game.GetNbContainers(); c++)
    for (int i = 0; i < game.GetContainer(c)->GetSize(); i++) {
      const Card* card = game.GetContainer(c)->GetCard(i);
      if (!((card->GetKnownTo() | card->GetSeenBy()) >> seat & 1)) unseen.push_back(card->GetId());
    }
  return unseen;
}

// The cards of two ids in the deck (container 0) change places.
inline void SwapInDeck(Game& game, int first, int second) {
  Container& deck = *game.GetContainer(0);
  const int a = deck.IndexOfId(first), b = deck.IndexOfId(second);
  Card* cardA = deck.GetCard(a);
  Card* cardB = deck.GetCard(b);
  deck.RemoveAt(a);
  deck.InsertCard(a, cardB);
  deck.RemoveAt(b);
  deck.InsertCard(b, cardA);
}

// The answer (variable5) the computer program gives for the seat to play, its searches drawing at
// most `samples` deals; *asked tells whether it asked the search.
inline int ProgramAnswer(Game& game, int samples, bool* asked) {
  game.SetSearchSampleLimit(samples);
  const uint64_t searches = ThreadSearchTally().searches;
  game.PlayAI();
  *asked = ThreadSearchTally().searches != searches;
  return game.GetRuleAI()->variable5;
}
