// The taker's card play at tarot by the computer program's rules alone (no deal drawn), on stacked
// deals of the shipped scripts with every seat a computer (stacked_tarot_play.h).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/stacked_tarot_play.h"

namespace {

using namespace stacked_tarot_play;

// The leads of one seat, in order.
std::vector<std::string> LeadsOf(const std::vector<Played>& cards, int seat) {
  std::vector<std::string> leads;
  for (const Played& p : cards)
    if (p.seat == seat && p.trick.empty()) leads.push_back(p.card);
  return leads;
}

// The cards one seat played, in order.
std::vector<std::string> CardsOf(const std::vector<Played>& cards, int seat) {
  std::vector<std::string> played;
  for (const Played& p : cards)
    if (p.seat == seat) played.push_back(p.card);
  return played;
}

}  // namespace

// The Petit trumps a plain suit while the opponents after the taker still hold it, rather than
// wait to be the taker's last trump and fall to a higher one (FFT rules: the Petit is one of the
// three oudlers, which lower the points the taker needs; the side that takes the trick takes it).
// The first bidder leads his long spades; the taker, second to play and void in them with eight
// trumps, trumps with the Petit, which the two spades' holders after him cannot take, and it ends
// in his tricks.
TEST(TarotTakerPlay, ThePetitTrumpsASuitTheOpponentsAfterTheTakerStillHold) {
  const StackedTake c = {{{"1s", "2s", "3s", "4s", "5s", "6s", "7s", "5h", "6h", "7h", "5d", "6d", "7d", "2c", "3c",
                           "4c", "t02", "t03"},
                          {"t01", "t05", "t07", "t10", "t13", "t16", "t18", "t20", "excuse", "kh", "qh", "ch", "kd",
                           "qd", "cd", "kc", "qc", "jc"},
                          {"8s", "9s", "10s"},
                          {"js", "cs", "qs"}},
                         {"2h", "3h", "4h", "2d", "3d", "4d"},
                         1};
  ForEachSeed(c, [](const std::string& what, const Game& game, const std::vector<Played>& cards, int, int taker) {
    ASSERT_GE(cards.size(), 2u) << what;
    ASSERT_EQ(cards[0].card.back(), 's') << what << ": the first lead is " << cards[0].card;
    ASSERT_EQ(cards[1].seat, taker) << what;
    EXPECT_EQ(cards[1].card, "t01") << what;
    EXPECT_TRUE(InContainer(game, kTakerTricks, "t01")) << what << ": the Petit was lost";
  });
}
// A plain card that no unseen card of its suit beats leads like a king: once the taker's king of
// hearts has taken its trick, his queen of hearts is master and goes next, before his long
// diamonds' low cards give a trick away. (His discard is the chien's six clubs, a void.)
TEST(TarotTakerPlay, TheTakerLeadsAMasterQueenOnceHisKingHasFallen) {
  const StackedTake c = {{{"t20", "t19", "t18", "t17", "t16", "t15", "t14", "t01", "excuse", "kh", "qh", "jh", "2d",
                           "3d", "4d", "5d", "6d", "7d"},
                          {"t21", "1h", "2h"},
                          {"3h", "4h"},
                          {"5h", "6h"}},
                         {"2c", "3c", "4c", "5c", "6c", "7c"},
                         0};
  ForEachSeed(c, [](const std::string& what, const Game&, const std::vector<Played>& cards, int, int taker) {
    const std::vector<std::string> leads = LeadsOf(cards, taker);
    ASSERT_GE(leads.size(), 2u) << what;
    EXPECT_EQ(leads[0], "kh") << what;
    EXPECT_EQ(leads[1], "qh") << what;
  });
}
// Once no opponent can hold a trump, none can take the Petit, and the taker keeps it for the last
// trick, where it takes the petit au bout (FFT rules: the side that wins the last trick with the
// Petit in it scores 10 points, multiplied by the contract) rather than lead it as soon as it is
// safe. The taker, first to play, holds the twelve top trumps with the Petit and draws the
// defence's nine; his low club gives a trick away, so that he keeps no Excuse for a slam's last
// trick.
TEST(TarotTakerPlay, TheTakerHoldingTheLastTrumpsKeepsThePetitForTheLastTrick) {
  const StackedTake c = {{{"t01", "t21", "t20", "t19", "t18", "t17", "t16", "t15", "t14", "t13", "t12", "t11",
                           "excuse", "kh", "qh", "kd", "qd", "5c"}},
                         {"2h", "3h", "4h", "2d", "3d", "4d"},
                         0};
  ForEachSeed(c, [](const std::string& what, const Game& game, const std::vector<Played>& cards, int, int taker) {
    const std::vector<std::string> played = CardsOf(cards, taker);
    ASSERT_EQ(played.size(), 18u) << what;
    EXPECT_EQ(played.back(), "t01") << what;
    EXPECT_TRUE(InContainer(game, kTakerTricks, "t01")) << what << ": the Petit was lost";
  });
}
// A trick worth taking is trumped with the lowest trump that takes it while no opponent after the
// taker may trump over it: the last to play still holds the suit led, of which the taker has seen
// too few cards for him to be short. The first bidder leads his long hearts' two, the second
// defender gives his only heart, the king, and the taker, void in hearts, trumps with his four,
// not his 21.
TEST(TarotTakerPlay, AKingIsTrumpedLowWhileNoOpponentAfterTheTakerMayTrumpOver) {
  const StackedTake c = {{{"2h", "3h", "4h", "5h", "6h", "7h", "8h", "9h", "10h", "1s", "2s", "3s", "1d", "2d", "1c",
                           "2c", "t02", "t03"},
                          {"kh", "4s", "5s", "6s", "7s", "8s", "3d", "4d", "5d", "6d", "3c", "4c", "5c", "6c", "t05",
                           "t07", "t09", "t11"},
                          {"t04", "t06", "t08", "t10", "t12", "t14", "t16", "t17", "t18", "t19", "t20", "t21",
                           "excuse", "kd", "qd", "kc", "qc", "ks"},
                          {"1h", "jh", "ch", "qh", "9s", "10s", "js", "cs", "qs", "7d", "8d", "9d", "10d", "7c", "8c",
                           "9c", "t13", "t01"}},
                         {"10c", "t15", "jd", "cd", "jc", "cc"},
                         2};
  ForEachSeed(c, [](const std::string& what, const Game&, const std::vector<Played>& cards, int, int taker) {
    ASSERT_GE(cards.size(), 3u) << what;
    ASSERT_EQ(cards[0].card, "2h") << what;
    ASSERT_EQ(cards[1].card, "kh") << what;
    ASSERT_EQ(cards[2].seat, taker) << what;
    EXPECT_EQ(cards[2].card, "t04") << what;
  });
}
// Once no opponent can trump, a master card wins as surely as a trump, however many cards of its
// suit have been seen: the taker leads his kings before he would give a trick away with the
// Excuse. He holds the fifteen trumps from the 21 down to the 7, the Excuse and two kings, which
// draw the defence's five trumps while the defenders throw their spades and hearts; the sixth lies
// in the chien, which he does not see, so that he leads his trumps to the last; the kings then
// take their tricks and the Excuse, kept to the end, the last one (FFT rules: the Excuse played
// to the last trick by a side that took all the others takes it).
TEST(TarotTakerPlay, TheTakerWhomNoOpponentCanTrumpLeadsHisKingsBeforeTheExcuse) {
  std::vector<std::string> taker = Trumps(21, 7);
  for (const char* card : {"excuse", "ks", "kh"}) taker.push_back(card);
  const StackedTake c = {{taker, {"t01", "t02", "t03"}, {"t04", "t05"}}, {"t06", "2c", "3c", "2d", "3d", "4d"}, 0};
  ForEachSeed(c, [](const std::string& what, const Game& game, const std::vector<Played>& cards, int, int taker) {
    const std::vector<std::string> played = CardsOf(cards, taker);
    ASSERT_EQ(played.size(), 18u) << what;
    EXPECT_EQ(played.back(), "excuse") << what;
    EXPECT_EQ(game.GetContainer(kDefenceTricks)->GetSize(), 0) << what << ": the defence took a trick";
  });
}
