// The fitting behind the tarot program's chance of making a petite: the contract lines it
// accepts, the hand counts, and a logistic regression that finds the weights its outcomes were
// drawn from, the same bit for bit on the same rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "bench/bidding/bid_fit.h"

namespace {

const char* const Hand =
    " 114 113 112 101 102 214 203 204 301 302 303 304 501 515 520 521 517 600";

TEST(TarotBidFit, ReadsContractLinesAndRefusesOtherShapes) {
  PlayedContract c;
  ASSERT_TRUE(ReadContract(std::string("tarot 17 0 1 3 0 1 1 52") + Hand, c));
  EXPECT_EQ(c.seed, 17);
  EXPECT_EQ(c.order, 3);
  EXPECT_EQ(c.made, 1);
  EXPECT_EQ(c.score, 52);
  ASSERT_EQ(c.hand.size(), 18u);
  const struct {
    const char* line;
    const char* why;
  } refused[] = {
      {"tarot5 17 0 1 3 0 1 1 52", "another game"},
      {"tarot 17 0 1 3 0 5 1 52", "no such contract"},
      {"tarot 17 0 1 4 0 1 1 52", "no such place in the bidding"},
      {"tarot 17 0 1 3 0 1 2 52", "made neither 0 nor 1"},
      {"tarot 17 0 1 3 0 1 1", "no score"},
      {"tarot 17 0 1 3 0 1 1 52 114 113", "two cards"},
      {"tarot 17 0 1 3 0 1 1 52 115 113 112 101 102 214 203 204 301 302 303 304 501 515 520 521 517 600",
       "a plain card of value 15"},
      {"tarot 17 0 1 3 0 1 1 52 114 113 112 101 102 214 203 204 301 302 303 304 501 515 520 522 517 600",
       "trump 22"},
      {"tarot 17 0 1 3 0 1 1 52 114 113 112 101 102 214 203 204 301 302 303 304 501 515 520 521 517 600 x",
       "text after the cards"},
      {"tarot 17 0 1 3 0 1 1 52 114 113 112 101 102 214 203 204 301 302 303 304 501 515 520 521 517 600 700",
       "nineteen cards"},
  };
  for (const auto& r : refused) EXPECT_FALSE(ReadContract(r.line, c)) << r.why;
}

TEST(TarotBidFit, CountsTheHandAsTheProgramWeighsIt) {
  PlayedContract c;
  ASSERT_TRUE(ReadContract(std::string("tarot 1 0 0 0 0 1 0 -30") + Hand, c));
  const HandCounts h = CountHand(c.hand);
  EXPECT_EQ(h.trumps, 5);
  EXPECT_EQ(h.highTrumps, 3);  // 15, 17 and 20
  EXPECT_EQ(h.oudlers(), 3);
  EXPECT_EQ(h.kings, 2);
  EXPECT_EQ(h.longCards, 1);   // the fifth spade
  EXPECT_EQ(h.voids, 1);       // clubs
  EXPECT_EQ(h.singletons, 0);
  EXPECT_EQ(h.petitShort(), 1);
  // 6 x 5 trumps, 3 high ones, 22 + 14 + 20 the oudlers, 2 kings, a queen, a knight, a long card.
  EXPECT_EQ(h.handPoints, 30 + 3 + 56 + 14 + 3 + 2 + 1);
}

TEST(TarotBidFit, FindsTheWeightsItsOutcomesWereDrawnFrom) {
  const double truth[3] = {-1.0, 0.8, -0.5};
  std::vector<std::vector<double>> rows;
  std::vector<int> outcomes;
  uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::vector<double> row = {1.0, std::floor(next() * 5), std::floor(next() * 3)};
    const double z = truth[0] + truth[1] * row[1] + truth[2] * row[2];
    rows.push_back(row);
    outcomes.push_back(next() < 1 / (1 + std::exp(-z)) ? 1 : 0);
  }
  const std::vector<double> w = FitLogistic(rows, outcomes);
  ASSERT_EQ(w.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], truth[k], 0.1) << "weight " << k;
  EXPECT_EQ(FitLogistic(rows, outcomes), w);
  std::vector<double> chances;
  for (const auto& row : rows) chances.push_back(Chance(w, row));
  EXPECT_GT(RankingArea(chances, outcomes), 0.7);
  EXPECT_TRUE(FitLogistic({}, {}).empty());
}

TEST(TarotBidFit, RankingAreaCountsPairsInOrder) {
  EXPECT_DOUBLE_EQ(RankingArea({3, 2, 1}, {1, 0, 0}), 1.0);
  EXPECT_DOUBLE_EQ(RankingArea({1, 2, 3}, {1, 0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(RankingArea({2, 2}, {1, 0}), 0.5);
  EXPECT_DOUBLE_EQ(RankingArea({1, 1, 2}, {1, 0, 1}), 0.75);
  EXPECT_DOUBLE_EQ(RankingArea({1, 2}, {1, 1}), 0.5);  // no failed contract: nothing to order
}

}  // namespace
