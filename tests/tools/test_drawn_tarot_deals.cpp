// The deals drawn for a seat at shipped tarot show it what the table showed it. A handful is shown as the
// highest trumps of the hand (FFT rules: the trumps are spread before the seat plays its first
// card; the table shows the highest ones, the Excuse only in place of a missing trump), so a seat
// that saw the ten trumps from the 19 down knows that the hand holding them has neither the 20 nor
// the 21: a drawn deal that gives it either would, replayed, spread that trump instead. On a
// stacked deal the seat after the handful's holder draws deals as its first card is asked, and
// none gives the holder the 20 or the 21, though a draw by chance alone often would. At five a
// computer taker calls the king of his longest suit without its king, read from his hand: a deal
// drawn for another seat calls the same king, as the table did, so the hand drawn for the taker
// is one from which he calls it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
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

TEST(DrawnTarotDeals, AtFiveCallTheKingTheTakerCalled) {
  static OneDealScripts scripts({"tarot5"});
  ASSERT_TRUE(scripts.ready);
  constexpr int kDraws = 10;
  int watched = 0;
  for (uint32_t seed = 1; seed <= 6; seed++) {
    std::unique_ptr<Game> game = scripts.NewGame("tarot5", seed);
    ASSERT_TRUE(game && game->IsReady());
    game->SetSearchSampleLimit(8);
    game->StartDeal();
    RuleAction& R = *game->GetRuleAction();
    bool drawn = false;
    game->computerDecisionWatch = [&](int seat, bool done) {
      // A defender's first card, the king called and the discard made.
      if (done || drawn || seat == R.mainPlayer || R.action != 1 || R.atout < 1 ||
          game->GetContainer(seat + 1)->GetSize() != 15)
        return;
      drawn = true;
      watched++;
      SampleLessons lessons;
      const int kept = Drawn(*game, seat, seed, kDraws, lessons, [&](const Game& sample, int n) {
        EXPECT_EQ(sample.GetRuleAction()->atout, R.atout) << "seed " << seed << ", draw " << n << ": another call";
      });
      EXPECT_GE(kept, kDraws - 1) << "seed " << seed;
    };
    for (int calls = 0; calls < 20000 && R.endGame != 2 && !drawn; calls++) {
      R.type = 2;
      game->Go(nullptr, -1);
    }
    game->computerDecisionWatch = nullptr;
  }
  EXPECT_GE(watched, 4) << "too few deals were taken";
}

}  // namespace
