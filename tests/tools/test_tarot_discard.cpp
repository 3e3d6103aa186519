// The computer taker's discard at tarot, on stacked deals of the shipped scripts with every seat a
// computer: the taker chooses one of his program's plans as the discard starts, with one search
// over deals drawn from his hand and the chien, and makes the six cards of it with no other
// search; the discard keeps to the rules (no king, no oudler, trumps only when the plain cards
// cannot fill it); each plan makes the discard it names; and cards the taker has not seen play no part in it: two defenders' cards
// changing places before the deal leave his plan and his discard as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "server/card_search.h"
#include "server/game.h"
#include "server/rules.h"
#include "tests/tools/stacked_deal.h"
#include "tests/tools/tarot_deck.h"

namespace {

constexpr int kSearchedDeals = 16;
constexpr int kAside = 10;
constexpr int kChienSize = 6;

OneDealScripts& Scripts() {
  static OneDealScripts scripts({"tarot"});
  return scripts;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The names of a container's cards, sorted.
std::vector<std::string> Names(const Game& game, int container) {
  std::vector<std::string> names;
  const Container* c = game.GetContainer(container);
  for (int i = 0; i < c->GetSize(); i++) names.push_back(NameOf(c->GetCard(i)));
  std::sort(names.begin(), names.end());
  return names;
}

// What the taker did from the chien to his first card.
struct Discard {
  int taker = -1, contract = 0;
  int plan = -1;               // variable5 after the first card of the discard
  std::vector<uint64_t> searches;  // the searches of each of his discard decisions
  std::vector<std::string> cards;  // the discard, sorted
};

// Plays the game's computer decisions until the first card of the play is asked, the taker
// following `plan` from the first card of his discard when it is not -1 (instead of the one his
// search would choose); false when the deal gets there with no discard made by a taker.
bool PlayTheDiscard(Game& game, Discard* discard, int plan = -1) {
  RuleAction& R = *game.GetRuleAction();
  uint64_t searchesBefore = 0;
  bool discarding = false, playing = false;
  game.computerDecisionWatch = [&](int, bool done) {
    if (!done) {
      discarding = R.action == 1 && R.variable1 == 5 && R.player == R.mainPlayer;
      playing = playing || (R.action == 1 && R.variable1 == 1);
      if (discarding && discard->searches.empty() && plan != -1) R.variable5 = plan;
      searchesBefore = ThreadSearchTally().searches;
      return;
    }
    if (!discarding) return;
    if (discard->searches.empty()) discard->plan = game.GetRuleAI()->variable5;
    discard->searches.push_back(ThreadSearchTally().searches - searchesBefore);
  };
  for (int calls = 0; calls < 2000 && !playing && R.endGame != 2; calls++) {
    R.type = 2;
    game.Go(nullptr, -1);
  }
  game.computerDecisionWatch = nullptr;
  discard->taker = R.mainPlayer;
  discard->contract = R.contrat;
  discard->cards = Names(game, kAside);
  return playing && !discard->searches.empty();
}

std::vector<std::string> Suit(const char* s, std::vector<std::string> values) {
  for (std::string& v : values) v += s;
  return values;
}

// Eight trumps with the 21, two kings and short suits without one: the plans void a suit without
// a king, or empty the hearts down to their king, or keep the spades.
const std::vector<std::string> kHand =
    Join(Join({"t21", "t18", "t16", "t14", "t12", "t09", "t07", "t04"}, Suit("s", {"k", "q", "5", "8"})),
         Join(Suit("h", {"k", "2"}), Join(Suit("d", {"3", "7"}), Suit("c", {"2", "6"}))));
const std::vector<std::string> kChien = Join(Suit("d", {"4", "8"}), {"9c", "jh", "1h", "10c"});

TEST(TarotDiscard, IsOnePlanSearchedOnceThatCardsTheTakerHasNotSeenLeaveAlone) {
  const std::vector<std::string>& hand = kHand;
  const std::vector<std::string>& chien = kChien;
  int compared = 0;
  for (uint32_t seed : {3u, 8u, 11u}) {
    const std::string what = "seed " + std::to_string(seed);
    int first = -1;
    std::unique_ptr<Game> plain =
        StackedDeal([&] { return Scripts().NewGame("tarot", seed); }, {hand}, &first, chien, kSearchedDeals);
    ASSERT_TRUE(Scripts().ready && plain && plain->IsReady()) << what;
    ASSERT_TRUE(Holds(*plain, first, hand)) << what << ": the hand was not dealt to the first bidder";
    // The two defenders after the taker, each hand as dealt, then with their first cards exchanged.
    std::vector<std::string> second = Names(*plain, (first + 1) % 4 + 1), third = Names(*plain, (first + 2) % 4 + 1);
    Discard made;
    ASSERT_TRUE(PlayTheDiscard(*plain, &made)) << what;
    if (made.taker != first || made.contract >= 3) continue;  // another seat took, or no chien to discard
    ASSERT_EQ(made.searches.size(), static_cast<size_t>(kChienSize)) << what << ": a decision a card";
    EXPECT_EQ(made.searches[0], 1u) << what << ": one search as the discard starts";
    for (size_t k = 1; k < made.searches.size(); k++) EXPECT_EQ(made.searches[k], 0u) << what << ": card " << k;
    EXPECT_GE(made.plan, 0) << what;
    EXPECT_LE(made.plan, 6) << what;
    ASSERT_EQ(made.cards.size(), static_cast<size_t>(kChienSize)) << what;
    for (const std::string& card : made.cards) {
      EXPECT_NE(card[0], 'k') << what << ": no king in the discard";
      EXPECT_NE(card[0], 't') << what << ": the plain cards fill it, no trump";
      EXPECT_NE(card, "excuse") << what;
    }

    std::swap(second[0], third[0]);
    int changedFirst = -1;
    std::unique_ptr<Game> changed = StackedDeal([&] { return Scripts().NewGame("tarot", seed); }, {hand, second, third},
                                                &changedFirst, chien, kSearchedDeals);
    ASSERT_TRUE(changed && Holds(*changed, (changedFirst + 1) % 4, second) && Holds(*changed, (changedFirst + 2) % 4, third))
        << what << ": the defenders' hands were not dealt";
    Discard again;
    ASSERT_TRUE(PlayTheDiscard(*changed, &again)) << what;
    if (again.taker != made.taker || again.contract != made.contract) continue;  // the bids heard changed
    EXPECT_EQ(again.plan, made.plan) << what;
    EXPECT_EQ(again.cards, made.cards) << what;
    compared++;
  }
  EXPECT_GE(compared, 2) << "too few deals were taken by the stacked hand with the same bids";
}

// The plain suits of the cards a taker keeps that hold no card but their king, and those that hold
// none.
struct Voids {
  int belowKing = 0, empty = 0;
};

Voids VoidsOf(const std::vector<std::string>& cards) {
  Voids voids;
  for (const char suit : std::string("shdc")) {
    int held = 0, others = 0;
    for (const std::string& card : cards) {
      if (card.empty() || card[0] == 't' || card == "excuse" || card.back() != suit) continue;
      held++;
      if (card[0] != 'k') others++;
    }
    if (others == 0) voids.belowKing++;
    if (held == 0) voids.empty++;
  }
  return voids;
}

// Each plan followed from the discard's first card on the same deal: the plan's mark on the
// discard and on the hand kept (the spades' queen stands beside her king; each suit holds four
// cards once the chien is taken).
TEST(TarotDiscard, EachPlanMakesTheDiscardItNames) {
  struct Case {
    int plan;
    bool queenBesideKingDiscarded;
    int leastVoidsBelowKing, mostEmptySuits;
  };
  const Case cases[] = {
      {0, true, 1, 4},   // the diamonds voided, then the most points among what is left
      {4, true, 2, 4},   // the two shortest suits emptied down to their kings
      {5, false, 1, 4},  // the queen stays with her king
      {6, true, 0, 0},   // a card kept in every suit
  };
  int played = 0;
  for (uint32_t seed : {3u, 8u, 11u}) {
    int first = -1;
    const auto deal = [&] { return Scripts().NewGame("tarot", seed); };
    std::unique_ptr<Game> probe = StackedDeal(deal, {kHand}, &first, kChien, kSearchedDeals);
    ASSERT_TRUE(Scripts().ready && probe && probe->IsReady()) << "seed " << seed;
    Discard taken;
    ASSERT_TRUE(PlayTheDiscard(*probe, &taken)) << "seed " << seed;
    if (taken.taker != first || taken.contract >= 3) continue;  // another seat took, or no chien to discard
    for (const Case& c : cases) {
      const std::string what = "seed " + std::to_string(seed) + ", plan " + std::to_string(c.plan);
      std::unique_ptr<Game> game = StackedDeal(deal, {kHand}, &first, kChien, kSearchedDeals);
      ASSERT_TRUE(game) << what;
      Discard made;
      ASSERT_TRUE(PlayTheDiscard(*game, &made, c.plan)) << what;
      ASSERT_EQ(made.taker, first) << what;
      EXPECT_EQ(made.plan, c.plan) << what;
      EXPECT_EQ(made.searches[0], 0u) << what << ": a plan given is not searched";
      ASSERT_EQ(made.cards.size(), static_cast<size_t>(kChienSize)) << what;
      const bool queen = std::find(made.cards.begin(), made.cards.end(), "qs") != made.cards.end();
      EXPECT_EQ(queen, c.queenBesideKingDiscarded) << what;
      std::vector<std::string> kept;
      for (const std::string& card : Join(kHand, kChien))
        if (std::find(made.cards.begin(), made.cards.end(), card) == made.cards.end()) kept.push_back(card);
      const Voids voids = VoidsOf(kept);
      EXPECT_GE(voids.belowKing, c.leastVoidsBelowKing) << what;
      EXPECT_LE(voids.empty, c.mostEmptySuits) << what;
      for (const std::string& card : made.cards) EXPECT_TRUE(card[0] != 'k' && card[0] != 't') << what << ": " << card;
    }
    played++;
  }
  EXPECT_GE(played, 1) << "no deal was taken by the stacked hand";
}

}  // namespace
