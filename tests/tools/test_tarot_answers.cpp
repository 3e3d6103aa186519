// The questions a computer seat answers at tarot beside its cards, on stacked deals of the shipped
// scripts with every seat a computer: the slam, which the taker announces when the deals his
// search plays out see it made and not when they see it fail, whatever the rule of thumb says,
// and the handful, which a seat shows only when the deals played out see its side win (the
// bonus goes to the side that wins the deal), and at three and five seats the petite of a hand
// just below the prise, which waits for the margin its search measures over a pass, and at four
// the garde over a petite that a hand from 76 points bids. The cases say where the rule of thumb
// alone would answer otherwise. Each deal is the seed's own with the named cards moved in the
// deck to the places that deal to the first bidder and the seats after him, so that only their
// hands are chosen; the searches draw a fixed number of deals, so that the seed replays them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bidding/computer_play_counters.h"
#include "bench/script_text.h"
#include "server/card_search.h"
#include "server/game.h"
#include "server/random.h"
#include "server/rules.h"
#include "tests/server/table_state.h"
#include "tests/sys/temp_folder.h"
#include "tests/tools/stacked_deal.h"
#include "tests/tools/tarot_deck.h"

namespace {

constexpr int kSearchedDeals = 16;

// The shipped scripts cut to one deal, with the table's counters of the handfuls shown and of the
// slam in variable3 (TarotCounts).
OneDealScripts& Scripts() {
  static OneDealScripts scripts({"tarot", "tarot3", "tarot5"});
  return scripts;
}

std::unique_ptr<Game> NewGame(const char* script, uint32_t seed) { return Scripts().NewGame(script, seed); }

// The seed's game of the script, dealt with the named cards of hands[k] in the hand of the seat k
// places after its first bidder (*seat), and those of `chien` in the chien.
std::unique_ptr<Game> StackedDeal(const char* script, uint32_t seed, const std::vector<std::vector<std::string>>& hands,
                                  int* seat, const std::vector<std::string>& chien = {}) {
  return ::StackedDeal([&] { return NewGame(script, seed); }, hands, seat, chien, kSearchedDeals);
}

// What a computer seat answered to one question, seen as its program gave it.
struct Answer {
  bool asked = false;     // the question came
  uint64_t searches = 0;  // the searches the program asked for its move
  int variable2 = 0, variable5 = 0;
};

// Plays the deal to its score (false when it stalls); `question` tells, before a computer's move, whether that move
// answers the question watched.
bool PlayWatching(Game& game, const std::function<bool(const RuleAction&)>& question, Answer* answer) {
  RuleAction& R = *game.GetRuleAction();
  bool watching = false;
  uint64_t searchesBefore = 0;
  game.computerDecisionWatch = [&](int, bool done) {
    if (!done) {
      watching = !answer->asked && question(R);
      searchesBefore = ThreadSearchTally().searches;
      return;
    }
    if (!watching) return;
    watching = false;
    answer->asked = true;
    answer->searches = ThreadSearchTally().searches - searchesBefore;
    answer->variable2 = game.GetRuleAI()->variable2;
    answer->variable5 = game.GetRuleAI()->variable5;
  };
  for (int calls = 0; calls < 20000 && R.endGame != 2; calls++) {
    R.type = 2;
    game.Go(nullptr, -1);
  }
  game.computerDecisionWatch = nullptr;
  return R.endGame == 2 && !game.scoreRows.empty();
}

// The taker's slam question: a step of its own in the run of another seat (variable1 6), or the
// last card of his discard.
bool SlamAsked(const RuleAction& R, int taker, int chienSize, const Game& game) {
  if (R.player != taker || R.mainPlayer != taker) return false;
  if (R.action == 10 && R.variable1 == 6) return true;
  constexpr int kAside = 10;
  return R.action == 1 && R.variable1 == 5 && game.GetContainer(kAside)->GetSize() == chienSize - 1;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The names of the plain cards of suit `s` (s, h, d, c) from value `from` to `to`.
std::vector<std::string> Suit(const char* s, int from, int to) {
  std::vector<std::string> cards;
  for (int v = from; v <= to; v++) cards.push_back(std::to_string(v) + s);
  return cards;
}

// The first bidder's hand takes a garde contre, and the play-outs decide the slam: every trick
// falls to trumps from the 21 down with the Excuse last, or to them and master kings and queens;
// fourteen trumps without the 20 lose the trick the 20 takes unless it lies in the chien or falls
// alone under the 21, a slam made about one deal in four that sixteen deals cannot tell from one
// made every other deal: it is not announced, as the rule of thumb alone answers; eleven trumps
// from the 21 with the Excuse and suits run down from their kings draw the defence's ten trumps
// whatever their lie and take every trick, as the rule of thumb sees too; ten trumps from the
// 21, which may leave a defender holding all eleven others a trump, a lie the rule of thumb
// cannot rule out, draw them in every deal played out, where the slam is announced.
TEST(TarotAnswers, TheSlamIsAnnouncedWhereThePlayOutsSeeItMade) {
  const struct {
    const char* script;
    int chienSize;
    std::vector<std::string> hand;
    int announced;  // the answer looked for
    const char* what;
  } cases[] = {
      {"tarot", 6, Join(Trumps(21, 5), {"excuse"}), 1, "seventeen trumps from the 21 down and the Excuse"},
      {"tarot", 6, Join(Join({"t21"}, Trumps(19, 7)), {"excuse", "ks", "kh"}), 0,
       "fourteen trumps and the Excuse without the 20"},
      {"tarot", 6, Join(Trumps(21, 11), {"excuse", "ks", "qs", "cs", "js", "kh", "qh"}), 1,
       "eleven trumps from the 21 down, the Excuse and suits run down from their kings"},
      {"tarot", 6, Join(Trumps(21, 12), {"excuse", "ks", "qs", "cs", "js", "kh", "qh", "ch"}), 1,
       "ten trumps from the 21 down, the Excuse and suits run down from their kings"},
      {"tarot3", 6, Join(Trumps(21, 1), {"excuse", "ks", "kh"}), 1, "at three, every trump, the Excuse and two kings"},
  };
  for (const auto& c : cases) {
    for (uint32_t seed : {3u, 8u}) {
      int taker = -1;
      std::unique_ptr<Game> game = StackedDeal(c.script, seed, {c.hand}, &taker);
      ASSERT_TRUE(Scripts().ready && game && game->IsReady()) << c.script;
      const std::string what = std::string(c.what) + ", seed " + std::to_string(seed);
      ASSERT_TRUE(Holds(*game, taker, c.hand)) << what << ": the hand was not dealt to the first bidder";
      Answer slam;
      ASSERT_TRUE(PlayWatching(
          *game, [&](const RuleAction& R) { return SlamAsked(R, taker, c.chienSize, *game); }, &slam))
          << what << ": the deal did not reach its score";
      ASSERT_EQ(game->GetRuleAction()->mainPlayer, taker) << what;
      ASSERT_TRUE(slam.asked) << what;
      EXPECT_EQ(slam.searches, 1u) << what;
      EXPECT_EQ(slam.variable5, c.announced) << what;
      const TarotDealCounts counts = TarotCounts(game->GetRuleAction()->variable3);
      EXPECT_EQ(counts.slamAnnounced, c.announced == 1) << what << ": the table took the answer";
      if (c.announced == 1) {
        EXPECT_TRUE(counts.slamMade) << what << ": announced and made";
      }
    }
  }
}

// The handful, shown only where its bonus is likely to go to the seat's own side (its side wins
// the deal): a garde with twelve low trumps, no king and a chien of small cards, which the
// play-outs see lose and which keeps it hidden although its rule of thumb would show it; ten
// trumps from the 20 down with two kings and queens, a hand the rule of thumb alone would keep
// hidden, which the play-outs see make the garde; and a defender's ten trumps from the 19 down
// against a taker short of trumps. Each is asked as its seat plays its first card, the card's
// search and the handful's, and the table shows what the answer says. At five, the called king's
// holder shows his eight trumps against a garde sans or contre, being on the taker's side, by the
// rule and without a search: the deals drawn would give the taker any hand, whatever his bid.
// That taker holds no king, so that he cannot call himself, and as many spades as hearts: no king
// is better to call than the king of spades his rule calls, which stays his call.
// Three deals in four at least go to the side the answer bet on.
TEST(TarotAnswers, AHandfulIsShownOnlyWhereItsSideWinsTheDeal) {
  const struct {
    const char* script;
    int cards;                                    // a hand's cards as the first trick is led
    int lowest, highest;                          // the contracts the deal is played in
    std::vector<std::vector<std::string>> hands;  // the first bidder's, then the next seat's
    std::vector<std::string> chien;
    size_t holder;      // the hand holding the handful
    int shown;          // the answer looked for
    uint64_t searches;  // the card's search, and the handful's
    const char* what;
  } cases[] = {
      {"tarot", 18, 1, 2,
       {Join(Trumps(12, 1), {"2s", "3s", "4h", "5h", "2d", "3d"})},
       {"1s", "4s", "1h", "2h", "1d", "4d"},
       0, 0, 2, "a losing taker's twelve low trumps"},
      {"tarot", 18, 1, 2,
       {Join(Trumps(20, 11), {"ks", "qs", "js", "10s", "9s", "8s", "kh", "10h"})},
       {"1s", "4s", "1h", "2h", "1d", "4d"},
       0, 1, 2, "a winning taker's ten trumps from the 20"},
      {"tarot", 18, 1, 2,
       {Join({"t21", "t04", "t03", "t02", "excuse"},
             {"ks", "kh", "kd", "qs", "qh", "js", "jh", "1s", "2s", "3s", "1h", "2h", "3h"}),
        Join(Trumps(19, 10), {"2d", "3d", "4d", "5d", "2c", "3c", "4c", "5c"})},
       {},
       1, 1, 2, "a defender's ten trumps from the 19 against a taker short of trumps"},
      {"tarot5", 15, 3, 4,
       {Join(Trumps(21, 15), {"excuse", "t01", "qs", "qh", "qd", "qc", "js", "jh"}),
        Join(Trumps(14, 7), {"ks", "1h", "2h", "1d", "2d", "1c", "2c"})},
       {},
       1, 1, 1, "at five, the called king's holder's eight trumps from the 14 against a garde sans or contre"},
  };
  int deals = 0, sideAsJudged = 0;
  for (const auto& c : cases) {
    for (uint32_t seed : {3u, 8u}) {
      int first = -1;
      std::unique_ptr<Game> game = StackedDeal(c.script, seed, c.hands, &first, c.chien);
      ASSERT_TRUE(Scripts().ready && game && game->IsReady());
      const std::string what = std::string(c.what) + ", seed " + std::to_string(seed);
      const int holder = (first + static_cast<int>(c.holder)) % game->GetNbPlayers();
      for (size_t k = 0; k < c.hands.size(); k++)
        ASSERT_TRUE(Holds(*game, (first + static_cast<int>(k)) % game->GetNbPlayers(), c.hands[k]))
            << what << ": hand " << k << " was not dealt";
      Answer handful;
      ASSERT_TRUE(PlayWatching(
          *game,
          [&](const RuleAction& R) {
            return R.player == holder && R.action == 1 && R.variable1 == 1 &&
                   game->GetContainer(holder + 1)->GetSize() == c.cards;
          },
          &handful))
          << what;
      const RuleAction& R = *game->GetRuleAction();
      ASSERT_EQ(R.mainPlayer, first) << what << ": another seat took";
      ASSERT_GE(R.contrat, c.lowest) << what << ": the contract";
      ASSERT_LE(R.contrat, c.highest) << what << ": the contract";
      ASSERT_TRUE(handful.asked) << what;
      EXPECT_EQ(handful.searches, c.searches) << what << ": the searches";
      EXPECT_EQ(handful.variable2, 2) << what << ": the answer is the program's";
      EXPECT_EQ(handful.variable5, c.shown) << what;
      EXPECT_EQ(TarotCounts(R.variable3).handfulSeats >> holder & 1, c.shown) << what << ": the table's handful";
      const bool takerWon = game->scoreRows[0].teamScores[static_cast<size_t>(first)] > 0;
      const bool holderAttacks = c.holder == 0 || std::string(c.script) == "tarot5";
      if (takerWon == (holderAttacks ? c.shown == 1 : c.shown == 0)) sideAsJudged++;
      deals++;
    }
  }
  // The play-outs are deals drawn from what the holder has seen, not this deal: the deal itself
  // may go the other way now and then, but mostly as they judged it.
  EXPECT_GE(sideAsJudged * 4, deals * 3) << sideAsJudged << " of " << deals << " deals went to the side the play-outs saw win";
}

// A seat without a handful answers the handful's question as one that keeps it hidden: the table
// sees no handful either way, and a deal drawn for another seat replays the recorded answer, so
// an answer told apart would show there a handful the table never saw, or tell a hidden one.
TEST(TarotAnswers, AHandWithoutAHandfulAnswersAsAHiddenOne) {
  const struct {
    const char* script;
    int cards;         // a hand's cards as the first trick is led
    int fewestTrumps;  // the trumps, the Excuse counted, of the smallest handful
  } games[] = {{"tarot", 18, 10}, {"tarot3", 24, 13}, {"tarot5", 15, 8}};
  constexpr int kTrumps = 5, kExcuse = 6;
  for (const auto& g : games) {
    int answered = 0;
    for (uint32_t seed = 1; seed <= 6; seed++) {
      std::unique_ptr<Game> game = NewGame(g.script, seed);
      ASSERT_TRUE(Scripts().ready && game && game->IsReady());
      game->StartDeal();
      RuleAction& R = *game->GetRuleAction();
      bool firstCard = false;
      int trumps = 0;
      game->computerDecisionWatch = [&](int, bool done) {
        if (!done) {
          const Container* hand = R.player >= 0 ? game->GetContainer(R.player + 1) : nullptr;
          firstCard = hand && R.action == 1 && R.variable1 == 1 && hand->GetSize() == g.cards;
          trumps = 0;
          for (int i = 0; firstCard && i < hand->GetSize(); i++)
            trumps += hand->GetCard(i)->GetGroup() == kTrumps || hand->GetCard(i)->GetGroup() == kExcuse;
          return;
        }
        if (!firstCard || trumps >= g.fewestTrumps) return;
        const std::string what = std::string(g.script) + ", seed " + std::to_string(seed) + ", seat " +
                                 std::to_string(R.player) + " with " + std::to_string(trumps) + " trumps";
        EXPECT_EQ(game->GetRuleAI()->variable2, 2) << what;
        EXPECT_EQ(game->GetRuleAI()->variable5, 0) << what;
        answered++;
      };
      for (int calls = 0; calls < 20000 && R.endGame != 2; calls++) {
        R.type = 2;
        game->Go(nullptr, -1);
      }
      game->computerDecisionWatch = nullptr;
    }
    EXPECT_GE(answered, 6) << g.script << ": too few first cards without a handful were watched";
  }
}

// At three and five seats a hand just below the prise asks its search for a petite's margin over
// a pass: the first bidder takes it when the deals played out end better with it, else passes. A
// hand further below asks nothing and passes. The hands' strengths are given as the bid reads
// them (at three two a trump, eight an oudler, three a king, one a queen; at five three a trump,
// nine an oudler, four a king, one a queen).
TEST(TarotAnswers, AHandJustBelowThePriseTakesAPetiteWhenItsMarginSaysSo) {
  const struct {
    const char* script;
    std::vector<std::string> hand;  // the first bidder's
    bool asked;                     // its program asks the search
    int bid;
    const char* what;
  } cases[] = {
      {"tarot3", Join(Trumps(21, 12), Join(Suit("s", 1, 10), Suit("h", 1, 4))), true, 1,
       "ten trumps from the 21 and fourteen low cards (26)"},
      {"tarot3", Join(Join({"t21", "t01", "t02", "t03", "ks", "kh"}, Suit("d", 1, 10)), Suit("c", 1, 8)), true, 0,
       "the 21 and the Petit with two low trumps, two kings and eighteen low cards (26)"},
      {"tarot3", Join(Trumps(11, 2), Join(Suit("s", 1, 10), Suit("h", 1, 4))), false, 0,
       "ten trumps below the 12 and fourteen low cards (20)"},
      {"tarot5", Join(Join(Trumps(21, 16), {"qs"}), Suit("h", 1, 8)), true, 1,
       "at five, six trumps from the 21, a queen and eight low cards (25)"},
      {"tarot5", Join(Join(Trumps(6, 2), {"ks", "kh", "qs", "qh"}), Suit("d", 1, 6)), true, 0,
       "at five, five low trumps, two kings, two queens and six low cards (25)"},
      {"tarot5", Join(Trumps(7, 2), Suit("h", 1, 9)), false, 0, "at five, six trumps below the 8 and nine low cards (18)"},
  };
  for (const auto& c : cases) {
    for (uint32_t seed : {3u, 8u}) {
      int first = -1;
      std::unique_ptr<Game> game = StackedDeal(c.script, seed, {c.hand}, &first);
      ASSERT_TRUE(Scripts().ready && game && game->IsReady());
      const std::string what = std::string(c.what) + ", seed " + std::to_string(seed);
      ASSERT_TRUE(Holds(*game, first, c.hand)) << what << ": the hand was not dealt";
      Answer bid;
      ASSERT_TRUE(PlayWatching(
          *game, [&](const RuleAction& R) { return R.player == first && R.action == 2 && R.contrat == 0; }, &bid))
          << what;
      ASSERT_TRUE(bid.asked) << what;
      EXPECT_EQ(bid.searches > 0, c.asked) << what << ": the searches";
      EXPECT_EQ(bid.variable5, c.bid) << what;
    }
  }
}

}  // namespace

// At four seats a seat holding 76 hand points or more bids a garde over a petite: both keep the
// chien for the taker and need the same points, so the deal goes to the better hand. Below 76 it
// passes, as it did below the garde's 84.
TEST(TarotAnswers, AGardeOverAPetiteTakesTheDealFromSeventySixPoints) {
  // Seven trumps from the 21, the king of spades and ten low cards: 80 points, a petite.
  const std::vector<std::string> petite = Join(Join(Trumps(21, 15), {"ks"}), Join(Suit("s", 1, 3), Suit("h", 1, 7)));
  const struct {
    std::vector<std::string> hand;  // the second bidder's
    int bid;
    const char* what;
  } cases[] = {
      {Join(Join(Trumps(14, 6), {"kd", "kc", "qd", "qc"}), Join(Suit("c", 1, 3), Suit("d", 1, 2))), 2,
       "nine trumps below the 15, two kings and their queens and five low cards (77)"},
      {Join(Join(Trumps(14, 6), {"kd", "kc", "qd"}), Join(Suit("c", 1, 3), Suit("d", 1, 3))), 0,
       "nine trumps below the 15, two kings, a queen and six low cards (74)"},
  };
  for (const auto& c : cases) {
    for (uint32_t seed : {3u, 8u}) {
      int first = -1;
      std::unique_ptr<Game> game = StackedDeal("tarot", seed, {petite, c.hand}, &first);
      ASSERT_TRUE(Scripts().ready && game && game->IsReady());
      const std::string what = std::string(c.what) + ", seed " + std::to_string(seed);
      ASSERT_TRUE(Holds(*game, first, petite) && Holds(*game, (first + 1) % 4, c.hand)) << what << ": not dealt";
      Answer bid;
      ASSERT_TRUE(PlayWatching(
          *game, [&](const RuleAction& R) { return R.player == (first + 1) % 4 && R.action == 2; }, &bid))
          << what;
      ASSERT_TRUE(bid.asked) << what;
      EXPECT_EQ(bid.variable5, c.bid) << what;
      const RuleAction& R = *game->GetRuleAction();
      EXPECT_EQ(R.mainPlayer, c.bid == 2 ? (first + 1) % 4 : first) << what << ": the taker";
      EXPECT_EQ(R.contrat, c.bid == 2 ? 2 : 1) << what << ": the contract";
    }
  }
}
