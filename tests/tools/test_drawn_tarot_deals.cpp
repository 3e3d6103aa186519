// The deals drawn for a seat at shipped tarot show it what the table showed it. A handful is shown as the
// highest trumps of the hand (FFT rules: the trumps are spread before the seat plays its first
// card; the table shows the highest ones, the Excuse only in place of a missing trump), so a seat
// that saw the ten trumps from the 19 down knows that the hand holding them has neither the 20 nor
// the 21: a drawn deal that gives it either would, replayed, spread that trump instead. On a
// stacked deal the seat after the handful's holder draws deals as its first card is asked, and
// none gives the holder the 20 or the 21, though a draw by chance alone often would. At five a
// computer taker's call is his program's answer carried with his move: every deal drawn for
// another seat replays the call the table heard whatever hand it gives him, keeps the count at
// each spot of the table and the drawing seat's own hand, and may give the taker the called king
// (he may call himself), but never once he has shown a void in its suit; a queen called gives him
// the four kings.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bidding/computer_play_counters.h"
#include "server/game.h"
#include "server/random.h"
#include "server/rules.h"
#include "tests/tools/stacked_deal.h"
#include "tests/tools/tarot_deck.h"

namespace {

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Draws `draws` deals for the seat, seeded, each as SampleForSeat gives it (50 tries), and hands
// each one kept to `check` with its number; the deals kept.
int Drawn(const Game& game, int seat, uint32_t seed, int draws, SampleLessons& lessons,
          const std::function<void(const Game&, int)>& check) {
  RandomGenerator draw;
  draw.Seed(seed);
  int kept = 0;
  for (int n = 0; n < draws; n++) {
    std::unique_ptr<Game> sample = game.SampleForSeat(seat, draw, 50, &lessons);
    if (!sample) continue;
    kept++;
    check(*sample, n);
  }
  return kept;
}

TEST(DrawnTarotDeals, ShowTheSeatTheHandfulItSaw) {
  static OneDealScripts scripts({"tarot"});
  ASSERT_TRUE(scripts.ready);
  // The first bidder takes short of trumps, the next seat holds the ten trumps from the 19, and
  // the 20 lies with the fourth seat: the seat between them sees neither the 20 nor the 21.
  const std::vector<std::vector<std::string>> hands = {
      Join({"t21", "t04", "t03", "t02", "excuse"},
           {"ks", "kh", "kd", "qs", "qh", "js", "jh", "1s", "2s", "3s", "1h", "2h", "3h"}),
      Join(Trumps(19, 10), {"2d", "3d", "4d", "5d", "2c", "3c", "4c", "5c"}),
      {},
      {"t20"}};
  constexpr int kDraws = 20;
  int watched = 0;
  for (uint32_t seed : {3u, 8u}) {
    int first = -1;
    std::unique_ptr<Game> game =
        StackedDeal([&] { return scripts.NewGame("tarot", seed); }, hands, &first, {}, 16);
    ASSERT_TRUE(game && game->IsReady());
    const int holder = (first + 1) % 4, drawer = (first + 2) % 4;
    ASSERT_TRUE(Holds(*game, holder, hands[1]) && Holds(*game, (first + 3) % 4, hands[3])) << "seed " << seed;
    RuleAction& R = *game->GetRuleAction();
    bool drawn = false;
    game->computerDecisionWatch = [&](int seat, bool done) {
      if (done || drawn || seat != drawer || R.action != 1 || game->GetContainer(drawer + 1)->GetSize() != 18) return;
      drawn = true;
      if (!(TarotCounts(R.variable3).handfulSeats >> holder & 1)) return;  // the holder kept it hidden
      watched++;
      SampleLessons lessons;
      const int kept = Drawn(*game, drawer, seed, kDraws, lessons, [&](const Game& sample, int n) {
        const Container* hand = sample.GetContainer(holder + 1);
        for (int i = 0; i < hand->GetSize(); i++)
          EXPECT_FALSE(NameOf(hand->GetCard(i)) == "t20" || NameOf(hand->GetCard(i)) == "t21")
              << "seed " << seed << ", draw " << n << ": the holder of the handful from the 19 has the "
              << NameOf(hand->GetCard(i));
      });
      EXPECT_EQ(kept, kDraws) << "seed " << seed;
      EXPECT_GT(lessons.shownOtherwise, 0u) << "seed " << seed << ": no draw would have shown another handful";
    };
    for (int calls = 0; calls < 20000 && R.endGame != 2 && !drawn; calls++) {
      R.type = 2;
      game->Go(nullptr, -1);
    }
    game->computerDecisionWatch = nullptr;
    EXPECT_TRUE(drawn) << "seed " << seed << ": the seat after the holder never played its first card";
  }
  EXPECT_GE(watched, 1) << "the holder showed the handful in no deal";
}

// The suit of the card called at five (atout: a king's suit 1 to 4, a queen's 5 to 8) and its rank.
std::pair<int, int> CalledCard(int atout) { return atout > 4 ? std::pair{atout - 4, 13} : std::pair{atout, 14}; }

// The seat whose hand holds that card, -1 when none does.
int HolderOf(const Game& game, const std::pair<int, int>& card) {
  for (int s = 0; s < game.GetNbPlayers(); s++) {
    const Container* hand = game.GetContainer(s + 1);
    for (int i = 0; i < hand->GetSize(); i++)
      if (hand->GetCard(i)->GetGroup() == card.first && hand->GetCard(i)->GetValue() == card.second) return s;
  }
  return -1;
}

// The card count at each spot of the table: containers on one spot (the hidden partner's tricks
// on the defence's) are one place to the seats.
std::map<std::array<int, 3>, int> CountsBySpot(const Game& game) {
  std::map<std::array<int, 3>, int> counts;
  for (int c = 0; c < game.GetNbContainers(); c++) {
    const Vec3i at = game.GetContainer(c)->GetPosition();
    counts[{at.x, at.y, at.z}] += game.GetContainer(c)->GetSize();
  }
  return counts;
}

// The card ids of a container, in order.
std::vector<int> IdsIn(const Game& game, int container) {
  std::vector<int> ids;
  for (int i = 0; i < game.GetContainer(container)->GetSize(); i++) ids.push_back(game.GetContainer(container)->GetCard(i)->GetId());
  return ids;
}

// Seeded deals at five, every seat a computer: at a defender's first card and at each card of a
// seat once the taker has shown a void in the called suit with the called card still in a hand,
// the deals drawn for that seat are all kept, call the card the taker called, keep the count at
// every spot of the table and the seat's own hand, and give the taker the called card only while he may
// hold it.
TEST(DrawnTarotDeals, AtFiveReplayTheCallTheTableHeard) {
  static OneDealScripts scripts({"tarot5"});
  ASSERT_TRUE(scripts.ready);
  constexpr int kDraws = 10;
  int firstCards = 0, afterAVoid = 0, takerCalledHimself = 0;
  for (uint32_t seed = 1; seed <= 40 && (firstCards < 6 || afterAVoid < 2); seed++) {
    std::unique_ptr<Game> game = scripts.NewGame("tarot5", seed);
    ASSERT_TRUE(game && game->IsReady());
    game->SetSearchSampleLimit(0);
    game->KeepDealHistory();
    game->StartDeal();
    RuleAction& R = *game->GetRuleAction();
    bool firstDrawn = false, voidDrawn = false;
    game->computerDecisionWatch = [&](int seat, bool done) {
      if (done || R.action != 1 || R.atout < 1 || seat == R.mainPlayer) return;
      const std::pair<int, int> called = CalledCard(R.atout);
      const int holder = HolderOf(*game, called);
      const bool first = !firstDrawn && game->GetContainer(seat + 1)->GetSize() == 15;
      const bool takerVoid = !voidDrawn && holder >= 0 && holder != R.mainPlayer &&
                             game->GetPlayer(R.mainPlayer)->HasCoupe(called.first);
      if (!first && !takerVoid) return;
      firstDrawn = firstDrawn || first;
      voidDrawn = voidDrawn || takerVoid;
      firstCards += first;
      afterAVoid += takerVoid;
      const std::map<std::array<int, 3>, int> counts = CountsBySpot(*game);
      const std::vector<int> own = IdsIn(*game, seat + 1);
      SampleLessons lessons;
      const int kept = Drawn(*game, seat, seed, kDraws, lessons, [&](const Game& sample, int n) {
        const std::string at = "seed " + std::to_string(seed) + ", seat " + std::to_string(seat) + ", draw " +
                               std::to_string(n);
        EXPECT_EQ(sample.GetRuleAction()->atout, R.atout) << at << ": another call";
        EXPECT_EQ(CountsBySpot(sample), counts) << at;
        EXPECT_EQ(IdsIn(sample, seat + 1), own) << at << ": its own hand";
        const bool toTaker = HolderOf(sample, called) == R.mainPlayer;
        if (holder == seat) {
          EXPECT_EQ(HolderOf(sample, called), seat) << at << ": the seat's own called card moved";
        }
        if (takerVoid) {
          EXPECT_FALSE(toTaker) << at << ": the taker holds the called card of a suit he did not follow";
        }
        takerCalledHimself += toTaker;
      });
      EXPECT_EQ(kept, kDraws) << "seed " << seed << ", seat " << seat;
    };
    for (int calls = 0; calls < 20000 && R.endGame == 0; calls++) {
      R.type = 2;
      game->Go(nullptr, -1);
    }
    game->computerDecisionWatch = nullptr;
  }
  EXPECT_GE(firstCards, 6) << "too few deals were taken";
  EXPECT_GE(afterAVoid, 2) << "too few takers showed a void in the called suit before it fell";
  EXPECT_GT(takerCalledHimself, 0) << "no drawn deal gave the taker the card he called, which he may hold";
}

// A computer taker who holds the four kings calls a queen, and may call one only with them (FFT
// rules, the game for five): the deals drawn for a defender give him the four kings in every draw,
// which a draw by chance alone almost never does, and replay his call.
TEST(DrawnTarotDeals, AtFiveATakerWhoCalledAQueenHoldsTheFourKingsInEveryDraw) {
  static OneDealScripts scripts({"tarot5"});
  ASSERT_TRUE(scripts.ready);
  const std::vector<std::string> kings = {"ks", "kh", "kd", "kc"};
  constexpr int kDraws = 10;
  int watched = 0;
  for (uint32_t seed : {2u, 5u, 9u}) {
    int first = -1;
    std::unique_ptr<Game> game = StackedDeal(
        [&] {
          std::unique_ptr<Game> g = scripts.NewGame("tarot5", seed);
          g->KeepDealHistory();
          return g;
        },
        {Join(kings, Trumps(21, 14))}, &first, {}, 0);
    ASSERT_TRUE(game && game->IsReady());
    ASSERT_TRUE(Holds(*game, first, kings)) << "seed " << seed;
    RuleAction& R = *game->GetRuleAction();
    bool drawn = false;
    game->computerDecisionWatch = [&](int seat, bool done) {
      if (done || drawn || R.action != 1 || R.atout < 1 || seat == R.mainPlayer ||
          game->GetContainer(seat + 1)->GetSize() != 15)
        return;
      drawn = true;
      if (R.mainPlayer != first || R.atout <= 4) return;  // another seat took
      watched++;
      SampleLessons lessons;
      const int kept = Drawn(*game, seat, seed, kDraws, lessons, [&](const Game& sample, int n) {
        EXPECT_EQ(sample.GetRuleAction()->atout, R.atout) << "seed " << seed << ", draw " << n << ": another call";
        EXPECT_TRUE(Holds(sample, first, kings)) << "seed " << seed << ", draw " << n << ": the taker lacks a king";
      });
      EXPECT_EQ(kept, kDraws) << "seed " << seed;
    };
    for (int calls = 0; calls < 20000 && R.endGame == 0 && !drawn; calls++) {
      R.type = 2;
      game->Go(nullptr, -1);
    }
    game->computerDecisionWatch = nullptr;
  }
  EXPECT_GE(watched, 2) << "too few takers with the four kings";
}

}  // namespace
