// The computer taker's discard at tarot, on stacked deals of the shipped scripts with every seat a
// computer: the taker chooses one of his program's plans as the discard starts, with one search
// over deals drawn from his hand and the chien, and makes the six cards of it with no other
// search; the discard keeps to the rules (no king, no oudler, trumps only when the plain cards
// cannot fill it); and cards the taker has not seen play no part in it: two defenders' cards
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

// Plays the game's computer decisions until the first card of the play is asked; false when the
// deal gets there with no discard made by a taker.
bool PlayTheDiscard(Game& game, Discard* discard) {
  RuleAction& R = *game.GetRuleAction();
  uint64_t searchesBefore = 0;
  bool discarding = false, playing = false;
  game.computerDecisionWatch = [&](int, bool done) {
    if (!done) {
      discarding = R.action == 1 && R.variable1 == 5 && R.player == R.mainPlayer;
      playing = playing || (R.action == 1 && R.variable1 == 1);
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

TEST(TarotDiscard, IsOnePlanSearchedOnceThatCardsTheTakerHasNotSeenLeaveAlone) {
  const auto suit = [](const char* s, std::vector<std::string> values) {
    for (std::string& v : values) v += s;
    return values;
  };
  // Eight trumps with the 21, two kings and short suits without one: the plans void a suit without
  // a king, or empty the hearts down to their king, or keep the spades.
  const std::vector<std::string> hand =
      Join(Join({"t21", "t18", "t16", "t14", "t12", "t09", "t07", "t04"}, suit("s", {"k", "q", "5", "8"})),
           Join(suit("h", {"k", "2"}), Join(suit("d", {"3", "7"}), suit("c", {"2", "6"}))));
  const std::vector<std::string> chien = Join(suit("d", {"4", "8"}), {"9c", "jh", "1h", "10c"});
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
    EXPECT_LE(made.plan, 3) << what;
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

}  // namespace
