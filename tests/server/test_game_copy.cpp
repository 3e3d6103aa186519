// A copy of a game plays the rest of its deal by itself, as the game would under the same random
// state, and leaves the game untouched: nothing reaches its clients, its generator, its table or
// its scores; a copy played during one of the game's runs has runs of its own and gives the game
// back its place as the thread's current game.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "server/builtin_tables.h"
#include "server/game.h"
#include "server/script/host_binding.h"
#include "server/script/program.h"
#include "tests/server/script_table.h"
#include "tests/server/table_state.h"

namespace {

// The score rows and team totals, what a deal's end leaves of it.
std::vector<int> Scores(const Game& game) {
  std::vector<int> scores;
  for (int t = 0; t < game.GetNbTeams(); ++t) scores.push_back(game.GetTeam(t)->GetTotal());
  for (const ScoreRow& row : game.scoreRows) {
    scores.insert(scores.end(), row.seatScores.begin(), row.seatScores.end());
    scores.insert(scores.end(), row.teamScores.begin(), row.teamScores.end());
  }
  return scores;
}

// Everything of a game a copy must not change.
struct Snapshot {
  explicit Snapshot(Game& game)
      : table(TableState(game)),
        scores(Scores(game)),
        randomState(game.random.State()),
        turnCount(game.turnCount),
        breakCounter(game.GetBreak()),
        moveCards(game.GetMoveCards()),
        humans(game.GetHumanCount()) {
    const int* words = game.GetRuleAction()->Words();
    rules.assign(words, words + sizeof(RuleAction) / sizeof(int));
  }
  bool operator==(const Snapshot& o) const {
    return table == o.table && scores == o.scores && randomState == o.randomState && turnCount == o.turnCount &&
           breakCounter == o.breakCounter && moveCards == o.moveCards && humans == o.humans && rules == o.rules;
  }
  std::vector<int> table, scores;
  uint32_t randomState;
  int turnCount, breakCounter, moveCards, humans;
  std::vector<int> rules;
};

struct DealCase {
  const char* script;
  uint32_t seed;
  int stepsIn;  // computer steps played into the deal before the copy is made
};

class CopiedDeal : public ::testing::TestWithParam<DealCase> {};

// The copy made as a deal starts ends it with the scores the game itself reaches; one made later
// in the deal, from a copy played that far, ends it as that copy does.
TEST_P(CopiedDeal, EndsTheDealAsTheGameItWasCopiedFrom) {
  const DealCase c = GetParam();
  Game game(c.script, "fr", GAME_FOLDER);
  ASSERT_TRUE(game.IsReady());
  game.random.Seed(c.seed);
  game.Init();
  game.StartDeal();
  const int dealsBefore = game.turnCount;

  std::unique_ptr<Game> atStart = game.Copy();
  ASSERT_TRUE(atStart->PlayOutDeal());
  ASSERT_GT(atStart->turnCount, dealsBefore) << "the seed's deal is played, not thrown in";
  for (int step = 0; step < 20000 && game.turnCount == dealsBefore; ++step) {
    game.GetRuleAction()->type = 2;
    game.Go(nullptr, -1);
  }
  EXPECT_EQ(Scores(*atStart), Scores(game));

  Game fresh(c.script, "fr", GAME_FOLDER);
  fresh.random.Seed(c.seed);
  fresh.Init();
  fresh.StartDeal();
  std::unique_ptr<Game> midDeal = fresh.Copy();
  EXPECT_FALSE(midDeal->PlayOutDeal(c.stepsIn)) << "the deal goes on after " << c.stepsIn << " steps";
  std::unique_ptr<Game> copy = midDeal->Copy();
  ASSERT_TRUE(midDeal->PlayOutDeal());
  ASSERT_TRUE(copy->PlayOutDeal());
  EXPECT_EQ(TableState(*copy), TableState(*midDeal));
  EXPECT_EQ(copy->random.State(), midDeal->random.State());
  EXPECT_EQ(Scores(*copy), Scores(*atStart));

  // A copy made again from the game, after it played on by itself, plays as a new copy does.
  copy->CopyAgain(fresh);
  std::unique_ptr<Game> newCopy = fresh.Copy();
  EXPECT_EQ(TableState(*copy), TableState(*newCopy));
  ASSERT_TRUE(copy->PlayOutDeal());
  ASSERT_TRUE(newCopy->PlayOutDeal());
  EXPECT_EQ(TableState(*copy), TableState(*newCopy));
  EXPECT_EQ(Scores(*copy), Scores(*atStart));
  const std::vector<int> before = TableState(fresh);
  fresh.CopyAgain(*midDeal);
  EXPECT_EQ(TableState(fresh), before) << "a game that is no copy stays as it is";
}

INSTANTIATE_TEST_SUITE_P(Scripts, CopiedDeal,
                         ::testing::Values(DealCase{"belote", 22, 3}, DealCase{"belote", 27, 17},
                                           DealCase{"tarot", 31, 5}, DealCase{"tarot", 41, 40}),
                         [](const ::testing::TestParamInfo<DealCase>& info) {
                           return std::string(info.param.script) + "_" + std::to_string(info.param.seed);
                         });

// A deal of eight cards: two to each hand, each seat plays its first card to the pot, and the
// eighth card scores a random number for team 0 and ends the deal.
const char* const kDealOpen =
    "deal(0,2,1,4,1,0,1);\r\n"
    "ruleAction.action=1;\r\n";
const char* const kDealLoop =
    "if (ruleAction.container==ruleAction.player+1)\r\n{\r\n"
    "if (ruleAction.card!=-1)\r\n{\r\n"
    "moveCard(ruleAction.container,ruleAction.card,ruleAction.card,5,0,1);\r\n"
    "ruleAction.accept=1;\r\n"
    "ruleAction.count=0;\r\n"
    "if (getNbCard(5)==8)\r\n{\r\n"
    "addTeamScore(0,getRand(100));\r\n"
    "nextTurn();\r\n"
    "ruleAction.endGame=1;\r\n"
    "}\r\n}\r\n}\r\n";
// The computer plays its first card after a counting loop of about 700 instructions, having
// called printDec (which a test may replace by a probe).
const char* const kCountingAI =
    "int k;\r\nint w;\r\n"
    "printDec(1);\r\n"
    "for (k=0;k<300;k++)\r\n{\r\nw=w+1;\r\n}\r\n"
    "ruleAI.result=0;\r\n"
    "ruleAI.container=ruleAI.player+1;\r\n"
    "ruleAI.clic=2;\r\n";

TEST(GameCopy, LeavesTheGameItsClientsItsGeneratorAndItsScoresAlone) {
  ScriptTable table(StandardInit(8), kDealOpen, kDealLoop, 1, "", kCountingAI);
  Game& game = *table.game;
  game.random.Seed(5);
  game.StartDeal();
  table.Read(0);
  ASSERT_GT(game.GetMoveCards(), 0) << "the human owes the deal's acknowledgements";
  const Snapshot before(game);

  std::unique_ptr<Game> copy = game.Copy();
  EXPECT_EQ(copy->GetHumanCount(), 0);
  EXPECT_EQ(copy->GetMoveCards(), 0);
  ASSERT_TRUE(copy->PlayOutDeal());
  EXPECT_EQ(copy->GetContainer(5)->GetSize(), 8);
  EXPECT_EQ(copy->turnCount, game.turnCount + 1);
  EXPECT_NE(copy->random.State(), game.random.State());

  // Made again in the room it has (its cards all in the pot, the game's in the hands), the copy
  // is the game as it stands once more, the human's seat a computer's, and plays the deal again.
  copy->CopyAgain(game);
  EXPECT_EQ(copy->GetHumanCount(), 0);
  EXPECT_EQ(copy->GetPlayer(0)->GetKind(), PlayerComputer);
  EXPECT_EQ(copy->GetMoveCards(), 0);
  EXPECT_EQ(TableState(*copy), TableState(*game.Copy()));
  EXPECT_EQ(copy->random.State(), game.random.State());
  ASSERT_TRUE(copy->PlayOutDeal());
  EXPECT_EQ(copy->GetContainer(5)->GetSize(), 8);

  EXPECT_TRUE(Snapshot(game) == before);
  EXPECT_TRUE(table.Read(0).empty()) << "the copy's moves reached the human";
  EXPECT_EQ(game.GetPlayer(0)->GetKind(), PlayerHuman);
  EXPECT_EQ(CurrentGame, &game);
}

// The human seats a game counts as seats are taken and left, which its copies have none of.
TEST(GameCopy, CountsNoneOfTheHumanSeatsTheGameCounts) {
  ScriptTable table(StandardInit(8), kDealOpen, kDealLoop, 2, "", kCountingAI);
  Game& game = *table.game;
  EXPECT_EQ(game.GetHumanCount(), 2);
  EXPECT_EQ(game.Copy()->GetHumanCount(), 0);
  game.PlayerLeaves(1);
  EXPECT_EQ(game.GetHumanCount(), 1);
  game.PlayerLeaves(1);
  game.PlayerLeaves(7);
  EXPECT_EQ(game.GetHumanCount(), 1) << "a computer seat or no seat left is no human less";
  std::unique_ptr<Game> copy = game.Copy();
  game.PlayerLeaves(0);
  EXPECT_EQ(game.GetHumanCount(), 0);
  copy->CopyAgain(game);
  EXPECT_EQ(copy->GetHumanCount(), 0);
}

// A copy made again holds the game's score history and breakdown as they now stand, whether they
// grew or shrank since the copy was last made.
TEST(GameCopy, MadeAgainItHoldsTheScoresAsTheyNowStand) {
  ScriptTable table(StandardInit(8), kDealOpen, kDealLoop, 0, "", kCountingAI);
  Game& game = *table.game;
  game.StartDeal();
  std::unique_ptr<Game> copy = game.Copy();
  auto lineTexts = [](const Game& g) {
    std::vector<std::string> texts;
    for (const ScoreLine& line : g.scoreLines) texts.push_back(line.text + "/" + std::to_string(line.points.size()));
    return texts;
  };
  const struct {
    const char* why;
    size_t rows, lines;
  } steps[] = {{"grown from none", 3, 2}, {"shrunk", 1, 0}, {"grown past the room it had", 6, 5}, {"emptied", 0, 0}};
  int value = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.why);
    while (game.scoreRows.size() > step.rows) game.scoreRows.pop_back();
    while (game.scoreRows.size() < step.rows) {
      game.AddScoreRow();
      for (int seat = 0; seat < game.GetNbPlayers(); seat++) game.SetScoreCell(static_cast<int>(game.scoreRows.size()) - 1, seat, ++value);
      game.scoreRows.back().teamScores[1] = ++value;
    }
    game.scoreLines.Clear();
    for (size_t k = 0; k < step.lines; k++) {
      ScoreLine& line = game.scoreLines.Add("line " + std::to_string(++value), static_cast<int>(k) + 2);
      line.given.assign(k + 1, 1);
      line.points.assign(k + 2, value);
    }
    copy->CopyAgain(game);
    EXPECT_EQ(Scores(*copy), Scores(game));
    EXPECT_EQ(lineTexts(*copy), lineTexts(game));
    for (size_t r = 0; r < game.scoreRows.size(); r++) EXPECT_EQ(copy->scoreRows[r].seatCounted, game.scoreRows[r].seatCounted);
  }
}

// The probe that replaces the computer program's printDec: during a run of the target game it
// plays a copy of that game to the deal's end and notes what it saw.
struct Probe {
  static Game* target;
  static bool ended;
  static Game* currentAfter;
  static uint64_t spentInside;
  static int Run(ValueCell*) {
    if (CurrentGame != target || !target) return 0;
    const uint64_t spent = SpentRunInstructions();
    std::unique_ptr<Game> copy = target->Copy();
    ended = copy->PlayOutDeal();
    spentInside = SpentRunInstructions() - spent;
    currentAfter = CurrentGame;
    return 0;
  }
};
Game* Probe::target = nullptr;
bool Probe::ended = false;
Game* Probe::currentAfter = nullptr;
uint64_t Probe::spentInside = 1;

// Puts the probe in the computer program's table for the scripts compiled while it lives.
class ProbeInstalled {
 public:
  ProbeInstalled() {
    for (BuiltinEntry* e = AIBuiltins + 1; e->kind != kBuiltinEnd; ++e)
      if (std::strcmp(e->text, "int printDec(int var1)") == 0) entry = e;
    saved = entry->handler;
    entry->handler = Probe::Run;
  }
  ~ProbeInstalled() { entry->handler = saved; }

 private:
  BuiltinEntry* entry = nullptr;
  NativeHandler saved = nullptr;
};

// Each computer run fits a budget of 2,000 instructions; the copy's eight turns together do not.
TEST(GameCopy, PlayedDuringARunHasRunsOfItsOwnAndRestoresTheCurrentGame) {
  ScriptTable* table;
  {
    ProbeInstalled probe;
    table = new ScriptTable(StandardInit(8), kDealOpen, kDealLoop, 0, "", kCountingAI);
  }
  std::unique_ptr<ScriptTable> owned(table);
  Game& game = *table->game;
  game.StartDeal();
  Probe::target = &game;
  const int64_t budget = RunInstructionBudget();
  SetRunInstructionBudget(2000);
  const uint64_t cutBefore = CutRunCount();
  game.GetRuleAction()->type = 2;
  game.Go(nullptr, -1);
  SetRunInstructionBudget(budget);
  Probe::target = nullptr;

  EXPECT_TRUE(Probe::ended);
  EXPECT_EQ(Probe::currentAfter, &game);
  EXPECT_EQ(Probe::spentInside, 0u) << "the copy's runs were counted for the game's run";
  EXPECT_EQ(CutRunCount(), cutBefore) << "the game's computer runs were cut short";
  EXPECT_EQ(game.GetContainer(5)->GetSize(), 8) << "the game's own computers play on";
}

// The watch of a game's computer decisions (the benchmarks time them with it) hears each
// computer seat's turn before and after its program runs, the seat that plays each time; a copy
// of the game, which plays out its own deal, is heard by no watch.
TEST(GameCopy, ComputerDecisionsAreWatchedOnTheGameAndNotOnItsCopies) {
  Game game("belote", "fr", GAME_FOLDER);
  ASSERT_TRUE(game.IsReady());
  game.random.Seed(22);
  std::vector<std::pair<int, bool>> heard;
  game.computerDecisionWatch = [&](int seat, bool done) {
    heard.emplace_back(seat, done);
    EXPECT_EQ(seat, game.GetRuleAction()->player) << "the seat to play is told";
  };
  game.Init();
  game.StartDeal();
  ASSERT_TRUE(game.Copy()->PlayOutDeal());
  EXPECT_TRUE(heard.empty()) << "a copy's decisions reached the game's watch";
  const int dealsBefore = game.turnCount;
  for (int step = 0; step < 20000 && game.turnCount == dealsBefore; ++step) {
    game.GetRuleAction()->type = 2;
    game.Go(nullptr, -1);
  }
  ASSERT_GT(game.turnCount, dealsBefore);
  ASSERT_GE(heard.size(), 2u * 32) << "every card of the deal is a decision";
  for (size_t i = 0; i + 1 < heard.size(); i += 2) {
    EXPECT_FALSE(heard[i].second) << "decision " << i / 2 << " is told before it is made";
    EXPECT_TRUE(heard[i + 1].second) << "decision " << i / 2 << " is told once made";
    EXPECT_EQ(heard[i].first, heard[i + 1].first);
  }
  EXPECT_EQ(heard.size() % 2, 0u);
}

// A deal keeps its history (the copy of its start that deals are drawn from) when it starts while
// the search may draw deals, or when the history was asked for; a deal started without one draws
// no deal, even once the search is turned on within it, and the next deal has one again. Kept or
// not, the game plays the same games: its table, scores and generator after every deal.
TEST(GameCopy, TheDealsHistoryIsKeptWhenTheSearchMayDrawDealsOrWhenAsked) {
  struct HistoryCase {
    int limit;
    bool asked;
    bool kept;
  };
  const HistoryCase cases[] = {{0, false, false}, {0, true, true}, {4, false, true}, {-1, false, true}};
  std::vector<std::vector<Snapshot>> played;
  for (const HistoryCase& c : cases) {
    Game game("belote", "fr", GAME_FOLDER);
    ASSERT_TRUE(game.IsReady());
    game.SetSearchSampleLimit(c.limit);
    if (c.asked) game.KeepDealHistory();
    game.random.Seed(22);
    game.Init();
    game.StartDeal();
    // The scripts' searches stay off: every case plays the same moves.
    game.SetSearchSampleLimit(0);
    RandomGenerator draw;
    draw.Seed(3);
    EXPECT_EQ(game.SampleForSeat(1, draw, 50) != nullptr, c.kept) << c.limit << " " << c.asked;
    std::vector<Snapshot> ends;
    RuleAction& R = *game.GetRuleAction();
    for (int step = 0; step < 100000 && game.turnCount < 3 && R.endGame != 2; ++step) {
      const int deals = game.turnCount;
      R.type = 2;
      game.Go(nullptr, -1);
      if (game.turnCount != deals) ends.emplace_back(game);
    }
    ASSERT_EQ(ends.size(), 3u) << c.limit << " " << c.asked;
    played.push_back(ends);
    EXPECT_EQ(game.SampleForSeat(1, draw, 50) != nullptr, c.asked) << "with the search off since the last deal";
    if (c.asked) continue;
    game.SetSearchSampleLimit(4);
    EXPECT_FALSE(game.SampleForSeat(1, draw, 50)) << "the search turned on within a deal started without it";
    for (int step = 0; step < 100000 && game.turnCount < 4 && R.endGame != 2; ++step) {
      R.type = 2;
      game.Go(nullptr, -1);
    }
    ASSERT_EQ(game.turnCount, 4);
    EXPECT_TRUE(game.SampleForSeat(1, draw, 50)) << "the next deal started with the search on";
  }
  for (size_t k = 1; k < played.size(); ++k) EXPECT_TRUE(played[k] == played[0]) << "case " << k;
}

}  // namespace
