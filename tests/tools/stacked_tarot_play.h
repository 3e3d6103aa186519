// Four-seat tarot deals played by the computer program's rules alone (no deal drawn), on stacked
// deals of the shipped script with every seat a computer: each deal is the seed's own with the
// named cards moved in the deck to the places that deal them to the first bidder, the seats after
// him and the chien. Every card a seat plays is recorded as its program chooses it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/card.h"
#include "server/container.h"
#include "server/game.h"
#include "server/rules.h"
#include "tests/tools/stacked_deal.h"
#include "tests/tools/tarot_deck.h"

namespace stacked_tarot_play {

inline OneDealScripts& Scripts() {
  static OneDealScripts scripts({"tarot"});
  return scripts;
}

constexpr int kTrick = 7, kTakerTricks = 8, kDefenceTricks = 9;

// One card played: the seat, the card and the cards of the trick before it.
struct Played {
  int seat;
  std::string card;
  std::vector<std::string> trick;
};

// Plays the deal to its score, every card recorded; false when it stalls.
inline bool PlayRecording(Game& game, std::vector<Played>& cards) {
  RuleAction& R = *game.GetRuleAction();
  game.computerDecisionWatch = [&](int seat, bool done) {
    const RuleAI& ai = *game.GetRuleAI();
    if (!done || ai.mode != 1 || ai.variable1 != 1) return;
    const Container& hand = *game.GetContainer(seat + 1);
    if (ai.result < 0 || ai.result >= hand.GetSize()) return;
    Played p{seat, NameOf(hand.GetCard(ai.result)), {}};
    for (const Card* c : game.GetContainer(kTrick)->Cards()) p.trick.push_back(NameOf(c));
    cards.push_back(p);
  };
  for (int calls = 0; calls < 20000 && R.endGame != 2; calls++) {
    R.type = 2;
    game.Go(nullptr, -1);
  }
  game.computerDecisionWatch = nullptr;
  return R.endGame == 2 && !game.scoreRows.empty();
}

inline bool InContainer(const Game& game, int container, const std::string& name) {
  for (const Card* c : game.GetContainer(container)->Cards())
    if (NameOf(c) == name) return true;
  return false;
}

struct StackedTake {
  std::vector<std::vector<std::string>> hands;  // from the first bidder on
  std::vector<std::string> chien;
  int taker;  // places after the first bidder
};

// The stacked deal of the seed played to its score with the rules alone; the first bidder's and
// the taker's seats.
inline std::unique_ptr<Game> PlayStacked(const StackedTake& c, uint32_t seed, std::vector<Played>& cards, int& first,
                                         int& taker) {
  std::unique_ptr<Game> game =
      StackedDeal([&] { return Scripts().NewGame("tarot", seed); }, c.hands, &first, c.chien, 0);
  if (!Scripts().ready || !game || !game->IsReady()) return nullptr;
  taker = (first + c.taker) % 4;
  for (size_t k = 0; k < c.hands.size(); k++)
    if (!Holds(*game, (first + static_cast<int>(k)) % 4, c.hands[k])) return nullptr;
  if (!PlayRecording(*game, cards)) return nullptr;
  return game;
}

// The stacked deal over a few seeds, each played to its score with the named seat taking, then
// checked: check(what, game, cards, first, taker).
inline void ForEachSeed(
    const StackedTake& c,
    const std::function<void(const std::string&, const Game&, const std::vector<Played>&, int, int)>& check) {
  for (uint32_t seed : {3u, 8u, 21u}) {
    const std::string what = "seed " + std::to_string(seed);
    std::vector<Played> cards;
    int first = -1, taker = -1;
    std::unique_ptr<Game> game = PlayStacked(c, seed, cards, first, taker);
    ASSERT_TRUE(game) << what << ": the stacked deal was not dealt or did not reach its score";
    ASSERT_EQ(game->GetRuleAction()->mainPlayer, taker) << what;
    check(what, *game, cards, first, taker);
  }
}

}  // namespace stacked_tarot_play
