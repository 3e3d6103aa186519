// The computer's search: it chooses a card the action program accepts, the same one under the
// same seed, and the same one when only cards the seat does not know change; it leaves the game
// as it was, gives a legal card when its budget is spent, refuses a game that accepts no move,
// and plays whole deals from a computer program's calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/card_search.h"
#include "server/game.h"
#include "server/script/program.h"
#include "tests/server/script_table.h"
#include "tests/server/table_state.h"
#include "tests/server/trick_table.h"

namespace {

// True when the action program would accept the card at that position of the seat's hand.
bool Legal(Game& game, int seat, int position) {
  std::unique_ptr<Game> trial = game.Copy();
  return position >= 0 && trial->PlayMove(seat + 1, position, 2, seat == 0 ? 1 : 2);
}

// The positions of the seat's hand that the action program would accept, in order.
std::vector<int> LegalPositions(Game& game, int seat) {
  std::vector<int> legal;
  for (int i = 0; i < game.GetContainer(seat + 1)->GetSize(); i++)
    if (Legal(game, seat, i)) legal.push_back(i);
  return legal;
}

// The cards the trick game's rule lets the seat to play lay: those of the suit led when it holds
// one, else any, by id in the order of its hand.
std::vector<int> RuleLegalCards(const Game& game, int seat) {
  const Container* hand = game.GetContainer(seat + 1);
  const bool leads = game.GetContainer(5)->GetSize() == 0;
  const int led = game.GetRuleAction()->variable1;
  bool holdsLed = false;
  for (int i = 0; i < hand->GetSize(); i++) holdsLed = holdsLed || hand->GetCard(i)->GetGroup() == led;
  std::vector<int> legal;
  for (int i = 0; i < hand->GetSize(); i++)
    if (leads || !holdsLed || hand->GetCard(i)->GetGroup() == led) legal.push_back(hand->GetCard(i)->GetId());
  return legal;
}

struct SearchCase {
  uint32_t deal;
  int cardsPlayed;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, ChoosesALegalCardTheSameUnderTheSameSeedAndLeavesTheGameAlone) {
  const SearchCase c = GetParam();
  TrickTable t(c.deal);
  for (int played = 0; played < c.cardsPlayed; played++) ASSERT_TRUE(t.PlayOne());
  Game& game = t.game();
  const int seat = game.GetRuleAction()->player;
  const std::vector<int> table = TableState(game);
  const uint32_t random = game.random.State();

  const int chosen = SearchCard(game, seat, {6, 60000, 11});
  EXPECT_TRUE(Legal(game, seat, chosen)) << "position " << chosen;
  EXPECT_EQ(SearchCard(game, seat, {6, 60000, 11}), chosen);
  EXPECT_EQ(TableState(game), table);
  EXPECT_EQ(game.random.State(), random);
  EXPECT_EQ(CurrentGame, &game);
  EXPECT_EQ(SearchCard(game, (seat + 1) % 4, {6, 60000, 11}), -1) << "a seat that is not to play";
}

INSTANTIATE_TEST_SUITE_P(Deals, Search,
                         ::testing::Values(SearchCase{3, 0}, SearchCase{3, 6}, SearchCase{8, 13}, SearchCase{8, 25}),
                         [](const ::testing::TestParamInfo<SearchCase>& info) {
                           return std::to_string(info.param.deal) + "_" + std::to_string(info.param.cardsPlayed);
                         });

// The cards a seat may play are those of the suit led when it holds one, else any, as the trick
// game's rule says; each one is what the action program accepts, and the game stays as it was.
TEST(LegalCards, AreTheCardsOfTheSuitLedOrAnyAndLeaveTheGameAlone) {
  const SearchCase cases[] = {{3, 0}, {3, 1}, {3, 6}, {8, 13}, {8, 14}, {8, 25}, {5, 2}, {5, 27}};
  for (const SearchCase& c : cases) {
    TrickTable t(c.deal);
    for (int played = 0; played < c.cardsPlayed; played++) ASSERT_TRUE(t.PlayOne());
    Game& game = t.game();
    const int seat = game.GetRuleAction()->player;
    const Container* hand = game.GetContainer(seat + 1);
    const std::vector<int> expected = RuleLegalCards(game, seat);
    for (int i = 0; i < hand->GetSize(); i++) {
      const int id = hand->GetCard(i)->GetId();
      EXPECT_EQ(Legal(game, seat, i), std::find(expected.begin(), expected.end(), id) != expected.end());
    }
    const std::vector<int> table = TableState(game);
    EXPECT_EQ(LegalCards(game, seat), expected) << "deal " << c.deal << " after " << c.cardsPlayed;
    EXPECT_TRUE(LegalCards(game, (seat + 1) % 4).empty()) << "a seat that is not to play";
    EXPECT_EQ(TableState(game), table);
    EXPECT_EQ(CurrentGame, &game);
  }
}

// The copy the legal cards are tried on is kept from one turn to the next and made again each
// time: at every turn of whole deals, as the cards leave the hands and the tricks are gathered,
// the cards found are still the rule's, and the game is left as it was.
TEST(LegalCards, FollowTheGameFromTurnToTurn) {
  for (uint32_t deal : {3u, 5u, 8u}) {
    TrickTable t(deal);
    int turns = 0;
    do {
      Game& game = t.game();
      const int seat = game.GetRuleAction()->player;
      const std::vector<int> table = TableState(game);
      EXPECT_EQ(LegalCards(game, seat), RuleLegalCards(game, seat)) << "deal " << deal << " at turn " << turns;
      EXPECT_EQ(TableState(game), table);
      turns++;
    } while (t.PlayOne());
    EXPECT_EQ(turns, 33) << "deal " << deal << ": every card of the deal was played";
  }
}

// The human to play is told the cards the action program takes whatever its action mode, while
// a click may play one: not while a box is open nor while clicks are ignored (mode 10), and in a
// mode other than 1 not when it takes none (a bidding mode). Only mode 1 brings the hint. The
// table's action program takes the cards of group 0, none when variable3 says so; variable1 is
// its action mode and variable2 its open box.
TEST(LegalCards, ComeInEveryActionModeWhileAClickMayPlayACard) {
  ScriptTable t(StandardInit(), "moveCardFast(0,6,9,1,0,1);\r\n",
                "ruleAction.action=ruleAction.variable1;\r\n"
                "ruleAction.dialogOn=ruleAction.variable2;\r\n"
                "if (ruleAction.container==1)\r\n{\r\nif (ruleAction.card>=0)\r\n{\r\n"
                "if (ruleAction.variable3==0)\r\n{\r\nif (getCardGroup(1,ruleAction.card)==0)\r\n{\r\n"
                "moveCard(1,ruleAction.card,ruleAction.card,5,0,1);\r\nruleAction.accept=1;\r\n}\r\n}\r\n}\r\n}\r\n",
                1, "", "ruleAI.result=0;\r\n");
  t.game->StartDeal();
  std::vector<int> groupZero;
  const Container* hand = t.game->GetContainer(1);
  for (int i = 0; i < hand->GetSize(); i++)
    if (hand->GetCard(i)->GetGroup() == 0) groupZero.push_back(hand->GetCard(i)->GetId());
  ASSERT_EQ(groupZero.size(), 2u);
  std::string legal = "511|2";
  for (int id : groupZero) legal += "|" + std::to_string(id);
  const std::string hint = "506|" + std::to_string(hand->GetCard(0)->GetId());
  struct Case {
    int mode, box, refuses;
    std::vector<std::string> told;
  } cases[] = {
      {1, 0, 0, {legal, hint}}, {3, 0, 0, {legal}},      {5, 0, 0, {legal}}, {3, 4, 0, {}},
      {10, 0, 0, {}},           {1, 0, 1, {"511|0", hint}}, {2, 0, 1, {}},
  };
  for (const Case& c : cases) {
    RuleAction& R = t.R();
    R.player = 0;
    R.variable1 = c.mode;
    R.variable2 = c.box;
    R.variable3 = c.refuses;
    t.Read(0);
    t.game->GetPlayer(0)->SetOwedMoveEnds(0);
    t.game->ResumeAfterMoveEnds(0);
    std::vector<std::string> told;
    for (const std::string& m : t.Read(0))
      if (m.rfind("511|", 0) == 0 || m.rfind("506|", 0) == 0) told.push_back(m);
    EXPECT_EQ(told, c.told) << "mode " << c.mode << ", box " << c.box << ", refusing " << c.refuses;
    EXPECT_EQ(hand->GetSize(), 4) << "the trials left the hand as it was";
  }
}

TEST(Search, ASpentBudgetGivesTheFirstLegalCard) {
  TrickTable t(5);
  for (int played = 0; played < 5; played++) ASSERT_TRUE(t.PlayOne());
  Game& game = t.game();
  const int seat = game.GetRuleAction()->player;
  const std::vector<int> legal = LegalPositions(game, seat);
  ASSERT_FALSE(legal.empty());
  const int firstLegal = legal.front();
  EXPECT_EQ(SearchCard(game, seat, {100, 0, 1}), firstLegal) << "no time";
  EXPECT_EQ(SearchCard(game, seat, {0, 60000, 1}), firstLegal) << "no deal";
  for (int milliseconds : {1, 2, 5}) {
    const int chosen = SearchCard(game, seat, {MaxSearchSamples, milliseconds, 1});
    EXPECT_TRUE(Legal(game, seat, chosen)) << "time that runs out among the draws and play-outs: " << chosen;
  }
}

// A seat with one card the action program plays, the last of a suit led, is given it at once:
// no deal is drawn for a choice there is not.
TEST(Search, AForcedCardIsGivenWithoutADealDrawn) {
  bool found = false;
  for (uint32_t deal = 1; deal < 40 && !found; deal++) {
    TrickTable t(deal);
    for (int played = 0; played < 28 && !found; played++) {
      Game& game = t.game();
      const int seat = game.GetRuleAction()->player;
      const std::vector<int> legal = LegalPositions(game, seat);
      if (legal.size() == 1 && game.GetContainer(seat + 1)->GetSize() > 1) {
        found = true;
        const uint64_t draws = ThreadSearchTally().draws;
        EXPECT_EQ(SearchCard(game, seat, {8, 60000, 3}), legal.front()) << "deal " << deal << ", " << played << " played";
        EXPECT_EQ(ThreadSearchTally().draws, draws) << "deal " << deal << ", " << played << " played";
      }
      if (!t.PlayOne()) break;
    }
  }
  EXPECT_TRUE(found) << "no seat held a forced card with other cards in hand";
}

// A deal that replays the deal so far but whose play-outs outlast the time is no deal that fails
// to replay: the search gives the first legal card, as with no deal at all.
TEST(Search, PlayOutsCutByTheTimeGiveTheFirstLegalCard) {
  const std::string slowAI = TrickAI() + "for (k=0;k<20000;k++)\r\n{\r\nr=r+0;\r\n}\r\n";
  TrickTable t(5, slowAI);
  for (int played = 0; played < 4; played++) ASSERT_TRUE(t.PlayOne());
  Game& game = t.game();
  const int seat = game.GetRuleAction()->player;
  const std::vector<int> legal = LegalPositions(game, seat);
  ASSERT_GT(legal.size(), 1u) << "the seat leads: every card is legal";
  for (int samples : {1, 4}) EXPECT_EQ(SearchCard(game, seat, {samples, 1, 1}), legal.front()) << samples;
}

// The program's own card stands when the search has too few deals to judge, and gives way only to
// the card the search would choose without it.
TEST(Search, TheProgramsOwnCardStandsUnlessClearlyBeaten) {
  TrickTable t(5);
  for (int played = 0; played < 4; played++) ASSERT_TRUE(t.PlayOne());
  Game& game = t.game();
  const int seat = game.GetRuleAction()->player;
  const std::vector<int> legal = LegalPositions(game, seat);
  ASSERT_FALSE(legal.empty());
  const int lastLegal = legal.back();
  struct Case {
    SearchBudget budget;
    const char* what;
  };
  for (const Case& c : {Case{{100, 0, 1, lastLegal}, "no time"}, Case{{0, 60000, 1, lastLegal}, "no deal"},
                        Case{{1, 60000, 1, lastLegal}, "one deal"}})
    EXPECT_EQ(SearchCard(game, seat, c.budget), lastLegal) << c.what;
  const int chosen = SearchCard(game, seat, {40, 60000, 2, lastLegal});
  EXPECT_TRUE(chosen == lastLegal || chosen == SearchCard(game, seat, {40, 60000, 2})) << chosen;
}

// Seat 0 leads the first trick; the deck is arranged so that two cards that land in the hands
// of seats 1 and 2 change places, and nothing else.
int LeaderChoice(void (*arrange)(Game&)) {
  TrickTable t(17, TrickAI(), arrange);
  return SearchCard(t.game(), 0, {8, 60000, 23});
}

TEST(Search, CardsTheSeatDoesNotKnowPlayNoPartInItsChoice) {
  TrickTable plain(17);
  static int first = -1, second = -1;  // a card of seat 1's hand and one of seat 2's
  first = *Ids(plain.game(), 2).begin();
  second = *Ids(plain.game(), 3).rbegin();
  const auto swapped = [](Game& game) { SwapInDeck(game, first, second); };
  TrickTable changed(17, TrickAI(), swapped);
  ASSERT_EQ(Ids(changed.game(), 1), Ids(plain.game(), 1)) << "seat 0's hand is the same";
  ASSERT_NE(Ids(changed.game(), 2), Ids(plain.game(), 2)) << "seat 1's hand changed";
  ASSERT_TRUE(Ids(changed.game(), 3).count(first));
  EXPECT_EQ(LeaderChoice(swapped), LeaderChoice(nullptr));
}

// Plays on until the seat is to play again; false when the deal ends first.
bool ToSeatsNextTurn(TrickTable& t, int seat) {
  do {
    if (!t.PlayOne()) return false;
  } while (t.game().GetRuleAction()->player != seat);
  return true;
}

// What a seat's search learnt of where cards cannot lie lasts into its next decisions of the
// deal, each lesson true of the real deal; a seat that loses sight of a card it saw, or a new
// deal, starts again from nothing.
TEST(Search, ASeatsLessonsLastThroughTheDealAndHoldForTheRealCards) {
  TrickTable t(3);
  for (int played = 0; played < 18; played++) ASSERT_TRUE(t.PlayOne());
  Game& game = t.game();
  const int seat = game.GetRuleAction()->player;
  ASSERT_NE(SearchCard(game, seat, {6, 60000, 11}), -1);
  EXPECT_TRUE(game.LessonsOfSeat(seat).steps.empty()) << "at the same point, what the search started from";
  int carriedSteps = 0;
  for (int turn = 0; turn < 3 && ToSeatsNextTurn(t, seat); turn++) {
    const SampleLessons carried = game.LessonsOfSeat(seat);
    carriedSteps += static_cast<int>(carried.steps.size());
    for (const StepLessons& step : carried.steps) EXPECT_TRUE(step.whole && step.lasting) << "step " << step.step;
    for (int id : UnseenBySeat(game, seat)) EXPECT_FALSE(carried.Excludes(id, id)) << "card " << id << " where it lies";
    ASSERT_NE(SearchCard(game, seat, {6, 60000, 11 + static_cast<uint32_t>(turn)}), -1);
  }
  EXPECT_GT(carriedSteps, 0) << "no lesson outlived its decision";

  Card* seen = game.GetContainer(seat + 1)->GetCard(0);  // a card of its own, seen since the deal
  seen->LoseSight(uint64_t{1} << seat);
  EXPECT_TRUE(game.LessonsOfSeat(seat).steps.empty()) << "the seat knows less than when it learnt";
  seen->ShowTo(uint64_t{1} << seat);
  EXPECT_FALSE(game.LessonsOfSeat(seat).steps.empty());
  game.StartDeal();
  EXPECT_TRUE(game.LessonsOfSeat(seat).steps.empty()) << "a new deal";
}

// Only seat 2's computer searches; the others play by the rule.
std::string SeatTwoSearches() {
  return std::string("int k;\r\nint r;\r\nint c;\r\nint s;\r\n") + kTrickRule +
         "if (ruleAI.player==2)\r\n{\r\ns=searchCard(4,5000,7);\r\nif (s!=-1)\r\n{\r\nr=s;\r\n}\r\n}\r\n" +
         kTrickPlay;
}

// Two cards of one suit in the hands of seats 1 and 3 change places before the deal; while seat 2
// has seen neither, its lessons kept from its own earlier searches, and its choice, are the same on
// both tables, and the same again when it searches once more.
TEST(Search, CardsTheSeatDoesNotKnowPlayNoPartInTheLessonsItKeeps) {
  static int first = -1, second = -1;
  const auto swapped = [](Game& game) { SwapInDeck(game, first, second); };
  const auto view = [](TrickTable& t) {
    return std::vector<std::multiset<int>>{Ids(t.game(), 3), Ids(t.game(), 5), Ids(t.game(), 6)};
  };
  // The lessons by place: the two cards' places, named by the card lying there, trade names.
  const auto pairs = [](const SampleLessons& lessons, bool renamed) {
    std::vector<std::pair<int, int>> all;
    for (const StepLessons& step : lessons.steps)
      for (auto [card, slot] : step.excluded)
        all.emplace_back(card, !renamed ? slot : slot == first ? second : slot == second ? first : slot);
    return all;
  };
  int compared = 0;
  for (uint32_t seed = 1; seed <= 12 && compared < 2; seed++) {
    TrickTable plain(seed, SeatTwoSearches());
    first = second = -1;
    for (int a : Ids(plain.game(), 2))
      for (int b : Ids(plain.game(), 4))
        if (first == -1 && a / 8 == b / 8) first = a, second = b;  // the init gives card k the group k / 8
    if (first == -1) continue;
    TrickTable changed(seed, SeatTwoSearches(), swapped);
    ASSERT_NE(Ids(changed.game(), 2), Ids(plain.game(), 2)) << "seat 1's hand changed";
    bool carried = false;
    while (true) {
      if (plain.game().GetRuleAction()->player == 2) {
        if (view(plain) != view(changed)) break;
        const SampleLessons kept = plain.game().LessonsOfSeat(2);
        EXPECT_EQ(pairs(changed.game().LessonsOfSeat(2), true), pairs(kept, false)) << "seed " << seed;
        carried = carried || !kept.steps.empty();
        const int choice = SearchCard(plain.game(), 2, {6, 60000, 9});
        EXPECT_EQ(SearchCard(changed.game(), 2, {6, 60000, 9}), choice) << "seed " << seed;
        EXPECT_EQ(SearchCard(plain.game(), 2, {6, 60000, 9}), choice) << "seed " << seed << ": once more";
      }
      if (!plain.PlayOne() || !changed.PlayOne()) break;
    }
    compared += carried;
  }
  EXPECT_GE(compared, 2) << "fewer than two deals kept seat 2's view long enough for its lessons to carry";
}

TEST(Search, AGameThatAcceptsNoMoveIsRefused) {
  ScriptTable table(TrickInit(), kTrickOpen, "", 0, kTrickGlobals, SearchingAI());
  Game& game = *table.game;
  game.StartDeal();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SearchCard(game, 0, {50, 60000, 1}), -1);
  game.GetRuleAction()->type = 2;
  game.Go(nullptr, -1);  // the computer program's call is refused the same way
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(game.GetContainer(6)->GetSize(), 0);
}

TEST(Search, AComputerThatSearchesForEverIsCutShort) {
  TrickTable t(6, "int k;\r\nint s;\r\nwhile (1)\r\n{\r\ns=searchCard(4,5000,k);\r\nk=k+1;\r\n}\r\n");
  ASSERT_TRUE(t.PlayOne()) << "seat 0 is human";
  const uint64_t cutBefore = CutRunCount();
  const int64_t budget = RunInstructionBudget();
  SetRunInstructionBudget(5000000);  // a few searches' worth
  EXPECT_FALSE(t.PlayOne()) << "seat 1 searches for ever";
  SetRunInstructionBudget(budget);
  EXPECT_GT(CutRunCount(), cutBefore);
}

// The limit of deals comes from the environment as each game is made, and a copy keeps its game's.
TEST(Search, EachGameReadsTheLimitOfDealsWhenItIsMade) {
  const char* limit = std::getenv("CARDTABLE_SEARCH_SAMPLES");
  const std::string limitBefore = limit ? limit : "";
  const struct {
    const char* value;
    int limit;
  } cases[] = {{"0", 0}, {"7", 7}, {"", -1}, {"7x", -1}, {"-2", -1}, {"99999999999", -1}};
  for (const auto& c : cases) {
    setenv("CARDTABLE_SEARCH_SAMPLES", c.value, 1);
    Game game("none", "fr", "/nonexistent");
    setenv("CARDTABLE_SEARCH_SAMPLES", "3", 1);
    EXPECT_EQ(game.GetSearchSampleLimit(), c.limit) << "'" << c.value << "'";
    EXPECT_EQ(game.Copy()->GetSearchSampleLimit(), c.limit) << "'" << c.value << "'";
    EXPECT_EQ(Game("none", "fr", "/nonexistent").GetSearchSampleLimit(), 3);
  }
  if (limit) setenv("CARDTABLE_SEARCH_SAMPLES", limitBefore.c_str(), 1);
  else unsetenv("CARDTABLE_SEARCH_SAMPLES");
}

TEST(Search, ComputersThatCallItPlayAWholeDeal) {
  TrickTable t(6, SearchingAI());
  int played = 0;
  while (t.PlayOne()) played++;
  EXPECT_EQ(played, 32);
  EXPECT_EQ(t.game().GetContainer(6)->GetSize(), 32);
  EXPECT_EQ(t.game().GetTeam(0)->GetTotal() + t.game().GetTeam(1)->GetTotal(), 8) << "eight tricks scored";
}

}  // namespace
