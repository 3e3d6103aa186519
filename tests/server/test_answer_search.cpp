// The computer's search for an answer: on a trick game with a contract bid first, it takes the
// contract that a hand makes for sure, keeps the program's answer unless another is clearly
// better, replays by seed, chooses the same answer when only cards the seat does not know
// change, leaves the game as it was, refuses a range or a script that takes no answer, and plays
// whole deals from a computer program's calls; measures what one answer brings over another; and
// finds the plan a program follows over its moves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/card_search.h"
#include "server/game.h"
#include "tests/server/script_table.h"
#include "tests/server/table_state.h"
#include "tests/server/trick_table.h"

namespace {

// Seat 1 (team 1) bids first through its computer's variable5: 0 passes, c from 1 to 3 promises
// 2c of the eight tricks; any other answer is refused. Seat 1 then leads the trick game. Each
// trick scores 1 for its winner's team; a contract made adds 10c to team 1, one that fails
// takes 10c off.
constexpr int kBidder = 1;
constexpr const char* kBidGlobals =
    "int led;\r\nint g;\r\nint v;\r\nint best;\r\nint bestSeat;\r\n"
    "int phase;\r\nint contract;\r\nint won;\r\nint counted;\r\nint scored;\r\n";
std::string BidOpen(bool shuffled) {
  return std::string(shuffled ? "mix(0);\r\n" : "") +
         "deal(0,8,1,4,1,0,1);\r\n"
         "phase=0;\r\n"
         "ruleAction.action=2;\r\n"
         "ruleAction.player=1;\r\n";
}
const std::string kBidLoop = std::string(
                                 "if (phase==0)\r\n{\r\n"
                                 "if (ruleAction.type==2)\r\n{\r\n"
                                 "if (ruleAction.variable5>=0)\r\n{\r\n"
                                 "if (ruleAction.variable5<=3)\r\n{\r\n"
                                 "contract=ruleAction.variable5;\r\n"
                                 "phase=1;\r\n"
                                 "ruleAction.action=1;\r\n"
                                 "ruleAction.accept=0;\r\n"
                                 "}\r\n}\r\n}\r\n"
                                 "return;\r\n}\r\n") +
                             kTrickLoop +
                             "if (getNbCard(6)>counted)\r\n{\r\n"
                             "counted=getNbCard(6);\r\n"
                             "if (getPlayerTeam(bestSeat)==1)\r\n{\r\nwon=won+1;\r\n}\r\n}\r\n"
                             "if (getNbCard(6)==32)\r\n{\r\n"
                             "if (scored==0)\r\n{\r\n"
                             "scored=1;\r\n"
                             "if (won>=2*contract)\r\n{\r\naddTeamScore(1,10*contract);\r\n}\r\n"
                             "if (won<2*contract)\r\n{\r\naddTeamScore(1,-10*contract);\r\n}\r\n"
                             "}\r\n}\r\n";

// The computer bids `own` (its program's answer) then lets the search answer from 0 to 3; it
// plays its cards by the trick game's rule.
std::string BiddingAI(int own) {
  return std::string("int k;\r\nint r;\r\nint c;\r\nint s;\r\n") +
         "if (ruleAI.mode==2)\r\n{\r\n"
         "ruleAI.container=ruleAI.player+1;\r\nruleAI.clic=2;\r\n"
         "ruleAI.variable5=" + std::to_string(own) + ";\r\n"
         "s=searchAnswer(6,5000,7,0,3);\r\n"
         "if (s!=-1)\r\n{\r\nruleAI.variable5=s;\r\n}\r\n"
         "return;\r\n}\r\n" +
         kTrickRule + kTrickPlay;
}

// The game at the bid, seat 0 a human on a real connection; `arrange` may change the deck first.
class BidTable {
 public:
  explicit BidTable(uint32_t seed, bool shuffled = true, void (*arrange)(Game&) = nullptr,
                    const std::string& loop = kBidLoop)
      : table(TrickInit(), BidOpen(shuffled), loop, 1, kBidGlobals, TrickAI()) {
    game().random.Seed(seed);
    if (arrange) arrange(game());
    game().StartDeal();
    RuleAI& A = *game().GetRuleAI();
    A.container = kBidder + 1;
    A.result = -1;
    A.clic = 2;
  }
  Game& game() { return *table.game; }
  // The search's answer for the bidder, the program's own being `own`.
  int Answer(int own, int samples = 6, uint32_t seed = 11, int first = 0, int last = 3) {
    game().GetRuleAI()->variable5 = own;
    return SearchAnswer(game(), kBidder, {samples, 60000, seed, own}, first, last);
  }

  // The plan the search prefers for the bidder, the program's own being `own`: the trick game's
  // program leaves variable5 as it finds it, so that the bid it makes is the plan.
  int Plan(int own, int samples = 6, uint32_t seed = 11, int first = 0, int last = 3) {
    game().GetRuleAI()->variable5 = own;
    return SearchPlan(game(), kBidder, {samples, 60000, seed, own}, first, last);
  }

  // What answer brings the bidder over against on average, the program's own answer being 0.
  int Margin(int answer, int against, int samples = 6, uint32_t seed = 11) {
    game().GetRuleAI()->variable5 = 0;
    return SearchAnswerMargin(game(), kBidder, {samples, 60000, seed, -1}, answer, against);
  }

  ScriptTable table;
};

TEST(AnswerSearch, TakesTheContractAHandOfAWholeSuitMakesForSure) {
  BidTable t(1, false);
  ASSERT_EQ(Groups(t.game(), kBidder + 1).size(), 1u) << "the unshuffled deck gives the bidder a whole suit";
  EXPECT_EQ(t.Answer(0), 3) << "the bidder leads and takes every trick: 30 more than a pass on every deal";
  EXPECT_EQ(t.Answer(2), 3);
  EXPECT_EQ(t.Answer(3), 3);
  EXPECT_EQ(t.Answer(7), 3) << "a program's answer the game refuses";
}

TEST(AnswerSearch, TheProgramsOwnAnswerStandsUnlessClearlyBeaten) {
  BidTable sure(1, false);
  EXPECT_EQ(sure.Answer(1, 1), 1) << "one deal judges nothing";
  EXPECT_EQ(sure.Answer(1, 0), 1) << "no deal";
  EXPECT_EQ(sure.Answer(9, 0), 0) << "no deal, and the program's answer refused: the first answer taken";
  BidTable t(5);
  const int free = t.Answer(-1, 30, 2);
  ASSERT_GE(free, 0);
  ASSERT_LE(free, 3);
  for (int own = 0; own <= 3; own++) {
    const int chosen = t.Answer(own, 30, 2);
    EXPECT_TRUE(chosen == own || chosen == free) << "own " << own << " chosen " << chosen;
  }
}

TEST(AnswerSearch, ReplaysBySeedAndLeavesTheGameAlone) {
  BidTable t(3);
  Game& game = t.game();
  t.table.Read(0);
  const std::vector<int> table = TableState(game);
  const uint32_t random = game.random.State();
  const RuleAction before = *game.GetRuleAction();
  const int chosen = t.Answer(0, 8, 4);
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(t.Answer(0, 8, 4), chosen);
  EXPECT_EQ(TableState(game), table);
  EXPECT_EQ(game.random.State(), random);
  EXPECT_EQ(game.GetTeam(0)->GetTotal(), 0);
  EXPECT_EQ(game.GetTeam(1)->GetTotal(), 0);
  EXPECT_TRUE(game.scoreRows.empty());
  EXPECT_EQ(game.GetRuleAction()->player, before.player);
  EXPECT_EQ(game.GetRuleAction()->action, before.action);
  EXPECT_EQ(CurrentGame, &game);
  EXPECT_TRUE(t.table.Read(0).empty()) << "the search sent the human nothing";
}

// Two cards of the hands of seats 0 and 2 change places before the deal: the bidder sees
// neither hand, and its answer stays the same.
TEST(AnswerSearch, CardsTheSeatDoesNotKnowPlayNoPartInItsAnswer) {
  static int first = -1, second = -1;
  const auto swapped = [](Game& game) { SwapInDeck(game, first, second); };
  int compared = 0;
  for (uint32_t seed = 1; seed <= 4; seed++) {
    BidTable plain(seed);
    first = *Ids(plain.game(), 1).begin();
    second = *Ids(plain.game(), 3).rbegin();
    BidTable changed(seed, true, swapped);
    ASSERT_EQ(Ids(changed.game(), kBidder + 1), Ids(plain.game(), kBidder + 1)) << "the bidder's hand is the same";
    ASSERT_NE(Ids(changed.game(), 1), Ids(plain.game(), 1)) << "seat 0's hand changed";
    EXPECT_EQ(changed.Answer(0, 8, 9), plain.Answer(0, 8, 9)) << "seed " << seed;
    EXPECT_EQ(changed.Margin(2, 0, 8, 9), plain.Margin(2, 0, 8, 9)) << "seed " << seed;
    EXPECT_EQ(changed.Plan(0, 8, 9), plain.Plan(0, 8, 9)) << "seed " << seed;
    compared++;
  }
  EXPECT_EQ(compared, 4);
}

// The bidder with a whole suit takes every trick whatever he bids: each level bid is worth 10
// more, on every deal drawn, and the margin is the same over one deal as over many.
TEST(AnswerSearch, AMarginIsWhatOneAnswerBringsOverAnotherOnAverage) {
  BidTable sure(1, false);
  struct Case {
    int answer, against, samples, margin;
  };
  for (const Case& c : {Case{3, 0, 6, 30}, Case{0, 3, 6, -30}, Case{1, 0, 6, 10}, Case{2, 1, 1, 10}})
    EXPECT_EQ(sure.Margin(c.answer, c.against, c.samples), c.margin) << c.answer << " over " << c.against;
  BidTable t(5);
  const int margin = t.Margin(1, 0, 30, 2);
  ASSERT_NE(margin, NoSearchMargin);
  EXPECT_EQ(t.Margin(1, 0, 30, 2), margin) << "the same seed, the same deals";
  EXPECT_GE(margin + t.Margin(0, 1, 30, 2), -1) << "one answer's margin over another is the other's, turned, rounded down";
  EXPECT_LE(margin + t.Margin(0, 1, 30, 2), 0);
}

TEST(AnswerSearch, RefusesAMarginItCannotMeasure) {
  BidTable t(2);
  struct Case {
    int seat, answer, against, samples;
    const char* what;
  };
  for (const Case& c : {Case{kBidder, 7, 0, 6, "an answer the game refuses"}, Case{kBidder, 1, 1, 6, "the same answer"},
                        Case{kBidder, 0, -2147483647 - 1, 6, "the smallest number"},
                        Case{kBidder, 1, 0, 0, "no deal"}, Case{0, 1, 0, 6, "a seat that is not to play"}})
    EXPECT_EQ(SearchAnswerMargin(t.game(), c.seat, {c.samples, 60000, 1, -1}, c.answer, c.against), NoSearchMargin)
        << c.what;
  std::unique_ptr<Game> copy = t.game().Copy();
  EXPECT_EQ(SearchAnswerMargin(*copy, kBidder, {6, 60000, 1, -1}, 1, 0), NoSearchMargin) << "a copy";
  BidTable none(2, true, nullptr, "");
  EXPECT_EQ(none.Margin(1, 0), NoSearchMargin) << "a script that takes no answer";
}

TEST(AnswerSearch, RefusesWhatItCannotJudge) {
  BidTable t(2);
  struct Case {
    int seat, first, last;
    const char* what;
  };
  for (const Case& c : {Case{kBidder, 4, 9, "answers the game refuses"}, Case{kBidder, 3, 0, "an empty range"},
                        Case{kBidder, 0, MaxSearchAnswers, "too many answers"},
                        Case{kBidder, -2147483647 - 1, 2147483647, "the widest range"},
                        Case{kBidder, 2147483647 - 3, 2147483647, "answers up to the largest number"},
                        Case{0, 0, 3, "a seat that is not to play"}})
    EXPECT_EQ(SearchAnswer(t.game(), c.seat, {6, 60000, 1, 0}, c.first, c.last), -1) << c.what;
  std::unique_ptr<Game> copy = t.game().Copy();
  EXPECT_EQ(SearchAnswer(*copy, kBidder, {6, 60000, 1, 0}, 0, 3), -1) << "a copy";
}

// The program makes its moves by the plan it finds in variable5: the bidder with a whole suit
// bids the plan, and the contract of 3 is made on every deal; its own plan stands where nothing
// judges it; a range the search cannot try, a seat not to play and a copy are refused; the same
// seed gives the same plan and leaves the table as it was.
TEST(AnswerSearch, APlanIsFollowedByTheProgramsMovesOnTheDealsDrawn) {
  BidTable sure(1, false);
  struct Case {
    int own, samples, first, last, plan;
    const char* what;
  };
  for (const Case& c : {Case{0, 6, 0, 3, 3, "the whole suit makes the contract of 3"},
                        Case{2, 6, 1, 3, 3, "a range that leaves out the program's plan 0"},
                        Case{1, 1, 0, 3, 1, "one deal judges nothing"}, Case{1, 0, 0, 3, 1, "no deal"},
                        Case{9, 0, 0, 3, 0, "no deal, the program's plan out of the range: the first"},
                        Case{0, 6, 4, 9, 4, "plans the game refuses: each bid the same, the first stands"},
                        Case{0, 6, 3, 0, -1, "an empty range"}, Case{0, 6, 0, MaxSearchAnswers, -1, "too many plans"},
                        Case{0, 6, -2147483647 - 1, 2147483647, -1, "the widest range"}})
    EXPECT_EQ(sure.Plan(c.own, c.samples, 11, c.first, c.last), c.plan) << c.what;
  EXPECT_EQ(SearchPlan(sure.game(), 0, {6, 60000, 1, 0}, 0, 3), -1) << "a seat that is not to play";
  std::unique_ptr<Game> copy = sure.game().Copy();
  EXPECT_EQ(SearchPlan(*copy, kBidder, {6, 60000, 1, 0}, 0, 3), -1) << "a copy";

  BidTable t(3);
  t.table.Read(0);
  const std::vector<int> table = TableState(t.game());
  const uint32_t random = t.game().random.State();
  const int chosen = t.Plan(0, 8, 4);
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(t.Plan(0, 8, 4), chosen);
  EXPECT_EQ(TableState(t.game()), table);
  EXPECT_EQ(t.game().random.State(), random);
  EXPECT_TRUE(t.table.Read(0).empty()) << "the search sent the human nothing";
}

TEST(AnswerSearch, AScriptThatTakesNoAnswerIsRefused) {
  BidTable t(2, true, nullptr, "");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(t.Answer(0, 50), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(AnswerSearch, ComputersThatCallItBidAndPlayAWholeDeal) {
  const char* limit = std::getenv("CARDTABLE_SEARCH_SAMPLES");
  const std::string limitBefore = limit ? limit : "";
  setenv("CARDTABLE_SEARCH_SAMPLES", "6", 1);  // the tests' environment turns the scripts' searches off
  for (int own : {0, 3}) {
    ScriptTable table(TrickInit(), BidOpen(false), kBidLoop, 0, kBidGlobals, BiddingAI(own));
    Game& game = *table.game;
    game.random.Seed(1);
    game.StartDeal();
    for (int calls = 0; calls < 10 && game.GetContainer(6)->GetSize() < 32; calls++) {
      game.GetRuleAction()->type = 2;
      game.Go(nullptr, -1);  // the bid keeps the turn at the bidder, whose card comes with the next call
    }
    EXPECT_EQ(game.GetContainer(6)->GetSize(), 32) << "own " << own;
    EXPECT_EQ(game.GetTeam(1)->GetTotal(), 8 + 30) << "the bidder's side took every trick and the contract of 3";
  }
  if (limit) setenv("CARDTABLE_SEARCH_SAMPLES", limitBefore.c_str(), 1);
  else unsetenv("CARDTABLE_SEARCH_SAMPLES");
}

}  // namespace
