// What the bids heard teach the deals drawn, on shipped coinche, East a human on a real connection
// and the other seats computers bidding by their rules: once South, West and North have spoken
// and one of them alone bid a contract, the deals drawn for East give that bidder a card of its
// trump suit in every draw (every computer gave its answer again on the drawn hands), which plain
// draws do not; a budget of answer draws that runs out still gives a deal; and East's searched
// coinche, the same under the same seed, does not change when only cards East has not seen change.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/computer_deal.h"
#include "bench/script_text.h"
#include "server/card_search.h"
#include "server/game.h"
#include "tests/server/script_table.h"
#include "tests/server/table_state.h"
#include "tests/server/trick_table.h"

namespace {

constexpr int kEast = 3;

// One seat's answer as its computer gave it.
struct Heard {
  int seat;
  int answer;
  bool operator==(const Heard& o) const { return seat == o.seat && answer == o.answer; }
};

// Shipped coinche dealt from the seed (two cards of the deck first changing places when asked),
// played until East, a human, is to bid for the first time; the computers bid by their rules.
class CoincheToEast {
 public:
  explicit CoincheToEast(uint32_t seed, const std::pair<int, int>& swapped = {-1, -1})
      : table(ReadText(std::string(GAME_FOLDER) + "/games/fr/coinche.pl"), 0) {
    table.AddHuman(kEast);
    Game& g = game();
    g.SetSearchSampleLimit(0);
    g.random.Seed(seed);
    if (swapped.first != -1) SwapInDeck(g, swapped.first, swapped.second);
    g.computerDecisionWatch = [&](int seat, bool done) {
      if (done) heard.push_back({seat, game().GetRuleAction()->variable5});
    };
    StartTheFirstDeal(g);
    RuleAction& R = *g.GetRuleAction();
    for (int steps = 0; steps < 100 && R.player != kEast && R.endGame == 0; steps++) {
      g.GetPlayer(kEast)->SetOwedMoveEnds(0);
      R.type = 2;
      g.Go(nullptr, -1);
    }
    g.computerDecisionWatch = nullptr;
    table.Read(0);
  }
  Game& game() { return *table.game; }
  bool EastToBid() {
    return game().GetRuleAction()->player == kEast && heard.size() >= 3 && game().GetContainer(Hand(kEast))->GetSize() == 8;
  }
  // The container of a seat's hand.
  int Hand(int seat) { return game().GetPlayer(seat)->GetContainer(); }
  // The seat that bid the only contract among the last three answers, and its suit; -1 when none
  // or more than one bid a contract.
  std::pair<int, int> LoneBidder() const {
    std::pair<int, int> found{-1, 0};
    int contracts = 0;
    for (size_t k = heard.size() - 3; k < heard.size(); k++)
      if (heard[k].answer >= 80 && heard[k].answer < 250) {
        contracts++;
        found = {heard[k].seat, heard[k].answer % 10};
      }
    return contracts == 1 ? found : std::pair<int, int>{-1, 0};
  }

  ScriptTable table;
  std::vector<Heard> heard;  // every computer answer from the deal's start, the game's length first
};

// The cards of that suit in the container.
int CardsOfSuit(const Game& game, int container, int suit) {
  int n = 0;
  const Container* c = game.GetContainer(container);
  for (int i = 0; i < c->GetSize(); i++) n += c->GetCard(i)->GetGroup() == suit;
  return n;
}

TEST(HeardBids, TheLoneBidderHoldsItsTrumpsInEveryDrawnDeal) {
  constexpr int kDraws = 24;
  int deals = 0, agreeing = 0, judgedTrumps = 0, plainTrumps = 0, plainVoids = 0;
  for (uint32_t seed = 1; seed <= 60 && deals < 4; seed++) {
    CoincheToEast t(seed);
    if (!t.EastToBid()) continue;
    const auto [bidder, suit] = t.LoneBidder();
    if (bidder == -1) continue;
    Game& game = t.game();
    ASSERT_GT(CardsOfSuit(game, t.Hand(bidder), suit), 0) << "seed " << seed << ": the real bidder holds its suit";
    for (bool judged : {true, false}) {
      RandomGenerator draw;
      draw.Seed(seed);
      SampleLessons lessons;
      lessons.answerDraws = judged ? 100000 : 0;
      for (int n = 0; n < kDraws; n++) {
        const uint64_t agreeingBefore = lessons.agreeingDraws;
        std::unique_ptr<Game> sample = game.SampleForSeat(kEast, draw, 400, &lessons);
        ASSERT_TRUE(sample) << "seed " << seed << " draw " << n;
        EXPECT_EQ(Ids(*sample, t.Hand(kEast)), Ids(game, t.Hand(kEast))) << "East's own hand";
        const int trumps = CardsOfSuit(*sample, t.Hand(bidder), suit);
        if (!judged) {
          plainTrumps += trumps;
          plainVoids += trumps == 0;
        } else if (lessons.agreeingDraws != agreeingBefore) {
          EXPECT_GT(trumps, 0) << "seed " << seed << " draw " << n << ": seat " << bidder << " bid suit " << suit;
          judgedTrumps += trumps;
          agreeing++;
        }
      }
      EXPECT_EQ(lessons.judgedDraws, judged ? static_cast<uint64_t>(kDraws) : 0u) << "seed " << seed;
    }
    deals++;
  }
  ASSERT_GE(deals, 3) << "too few deals with one contract before East";
  EXPECT_GE(agreeing, deals * kDraws / 2) << "most draws give every answer heard again";
  EXPECT_GT(judgedTrumps * deals * kDraws, plainTrumps * agreeing) << "the bids heard put more trumps in the bidder's drawn hands";
  EXPECT_GT(plainVoids, 0) << "plain draws sometimes leave the bidder void in its suit";
}

// With one answer draw to spend, each deal drawn is still a deal that replays the deal so far:
// the first such draw once the budget is gone.
TEST(HeardBids, ASpentBudgetOfAnswerDrawsStillGivesDeals) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 20 && checked < 2; seed++) {
    CoincheToEast t(seed);
    if (!t.EastToBid()) continue;
    RandomGenerator draw;
    draw.Seed(seed);
    SampleLessons lessons;
    lessons.answerDraws = 1;
    for (int n = 0; n < 6; n++) {
      std::unique_ptr<Game> sample = t.game().SampleForSeat(kEast, draw, 50, &lessons);
      ASSERT_TRUE(sample) << "seed " << seed << " draw " << n;
      for (int c = 0; c < t.game().GetNbContainers(); c++)
        EXPECT_EQ(sample->GetContainer(c)->GetSize(), t.game().GetContainer(c)->GetSize()) << "container " << c;
    }
    EXPECT_LE(lessons.judgedDraws, 1u);
    EXPECT_LE(lessons.answerDraws, 0);
    checked++;
  }
  EXPECT_EQ(checked, 2);
}

// East's bid where its program asks the search for a coinche of the opponents' contract: a card
// of South's and one of West's (both unseen by East) change places before the deal; where East's
// hand and every answer it heard stay the same, so does its searched answer, and the same seed
// gives the same answer again.
TEST(HeardBids, CardsEastHasNotSeenPlayNoPartInItsCoinche) {
  const auto eastsBid = [](CoincheToEast& t, bool* asked) { return ProgramAnswer(t.game(), 8, asked); };
  int compared = 0;
  for (uint32_t seed = 1; seed <= 200 && compared < 3; seed++) {
    CoincheToEast plain(seed);
    if (!plain.EastToBid()) continue;
    const RuleAction& R = *plain.game().GetRuleAction();
    if (R.variable1 == 0 || R.variable3 != 1 || R.variable2 % 2 == kEast % 2) continue;  // no opponents' contract
    bool asked = false;
    const int bid = eastsBid(plain, &asked);
    if (!asked) continue;
    bool askedAgain = false;
    EXPECT_EQ(eastsBid(plain, &askedAgain), bid) << "seed " << seed << ": the same seed, the same answer";
    const std::multiset<int> south = Ids(plain.game(), plain.Hand(0));
    const std::multiset<int> west = Ids(plain.game(), plain.Hand(1));
    bool done = false;
    for (int a : south) {
      for (int b : west) {
        CoincheToEast changed(seed, {a, b});
        if (!changed.EastToBid() || !(changed.heard == plain.heard)) continue;
        ASSERT_EQ(Ids(changed.game(), changed.Hand(kEast)), Ids(plain.game(), plain.Hand(kEast)));
        ASSERT_NE(Ids(changed.game(), changed.Hand(0)), Ids(plain.game(), plain.Hand(0))) << "South's hand changed";
        bool askedChanged = false;
        EXPECT_EQ(eastsBid(changed, &askedChanged), bid) << "seed " << seed;
        EXPECT_TRUE(askedChanged);
        compared++;
        done = true;
        break;
      }
      if (done) break;
    }
  }
  EXPECT_GE(compared, 2) << "too few coinche questions kept East's view when unseen cards changed";
}

}  // namespace
