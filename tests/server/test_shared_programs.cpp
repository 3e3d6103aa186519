// Games made from one rules script share its compiled programs and nothing else: games played
// step by step in turn, or side by side on threads, play the deals each plays alone; a script
// changed on disk gives the games made afterwards its new rules, and a script that does not
// compile, or compiles only in part, is refused each time it is asked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/compiled_script.h"
#include "server/game.h"
#include "server/random.h"
#include "tests/server/duel_script.h"
#include "tests/server/server_harness.h"
#include "tests/server/table_state.h"

namespace {

// A game of the shipped scripts with every seat a computer, its generator seeded, and the table
// after each of its steps.
class ComputerGame {
 public:
  ComputerGame(const char* script, uint32_t seed) : game(script, "fr", GAME_FOLDER) {
    game.random.Seed(seed);
    game.Init();
    game.StartDeal();
  }
  // One computer step; false once the game has ended or runs too long.
  bool Step() {
    RuleAction& rule = *game.GetRuleAction();
    if (rule.endGame == 2 || states.size() >= 20000) return false;
    rule.type = 2;
    game.Go(nullptr, -1);
    states.push_back(TableState(game));
    return true;
  }
  void PlayToTheEnd() {
    while (Step()) {
    }
  }

  Game game;
  std::vector<std::vector<int>> states;
};

struct Pair {
  const char* first;
  const char* second;
};

class InterleavedGames : public ::testing::TestWithParam<Pair> {};

TEST_P(InterleavedGames, PlayTheDealsEachPlaysAlone) {
  const Pair pair = GetParam();
  ComputerGame firstAlone(pair.first, 11);
  firstAlone.PlayToTheEnd();
  ComputerGame secondAlone(pair.second, 12);
  secondAlone.PlayToTheEnd();
  EXPECT_GT(firstAlone.game.turnCount, 1);
  EXPECT_GT(secondAlone.game.turnCount, 1);

  ComputerGame first(pair.first, 11), second(pair.second, 12);
  bool going = true;
  while (going) going = first.Step() | second.Step();
  EXPECT_EQ(first.states, firstAlone.states);
  EXPECT_EQ(second.states, secondAlone.states);
}

INSTANTIATE_TEST_SUITE_P(Scripts, InterleavedGames,
                         ::testing::Values(Pair{"belote", "belote"}, Pair{"belote", "tarot"},
                                           Pair{"tarot", "tarot"}),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                           return std::string(info.param.first) + "_" + info.param.second;
                         });

TEST(GamesOnThreads, PlayTheDealsTheyPlayOneAtATime) {
  constexpr int kGames = 6;
  std::vector<std::vector<std::vector<int>>> alone(kGames), together(kGames);
  std::vector<int> deals(kGames);
  auto play = [&deals](int k, std::vector<std::vector<int>>* states) {
    ComputerGame g(k % 2 ? "tarot" : "belote", static_cast<uint32_t>(100 + k));
    g.PlayToTheEnd();
    *states = std::move(g.states);
    deals[k] = g.game.turnCount;
  };
  for (int k = 0; k < kGames; ++k) play(k, &alone[k]);
  std::vector<std::thread> threads;
  for (int k = 0; k < kGames; ++k) threads.emplace_back(play, k, &together[k]);
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kGames; ++k) {
    EXPECT_GT(deals[k], 1) << "game " << k;
    EXPECT_EQ(together[k], alone[k]) << "game " << k;
  }
}

// The first card's name of a duel game once its init program has run.
std::string FirstCardName(Game& game) {
  game.Init();
  const std::vector<std::string>& names = game.GetRuleInit()->cardNames;
  return names.empty() ? "" : names[0];
}

TEST(SharedPrograms, AScriptIsCompiledOnceAndAgainWhenItChangesOnDisk) {
  GameFolder folder;
  const std::string original = DuelScript();
  folder.AddScript("duel", original);
  const std::string path = folder.Path() + "/games/fr/duel.pl";
  std::shared_ptr<const CompiledScript> compiled = CompiledScriptFor(path);
  ASSERT_TRUE(compiled->ready);
  EXPECT_EQ(CompiledScriptFor(path), compiled) << "an unchanged script is not compiled again";

  Game before("duel", "fr", folder.Path());
  // The same length, other bytes: only the contents tell the change.
  std::string changed = original;
  changed.replace(changed.find("\"7s\""), 4, "\"7d\"");
  folder.AddScript("duel", changed);
  EXPECT_NE(CompiledScriptFor(path), compiled);
  Game after("duel", "fr", folder.Path());
  ASSERT_TRUE(before.IsReady() && after.IsReady());
  EXPECT_EQ(FirstCardName(before), "7s") << "a game keeps the rules it was made with";
  EXPECT_EQ(FirstCardName(after), "7d");
}

// A script last written long enough ago is known by its file's length and times; rewritten with
// the same length and its modification time set back, it is still compiled again, since the
// file's change time moves with any write.
TEST(SharedPrograms, ASettledScriptIsCompiledAgainWhenItChangesOnDisk) {
  GameFolder folder;
  const std::string original = DuelScript();
  folder.AddScript("duel", original);
  const std::string path = folder.Path() + "/games/fr/duel.pl";
  struct stat written;
  ASSERT_EQ(stat(path.c_str(), &written), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(ScriptSettledSeconds * 1000 + 200));
  std::shared_ptr<const CompiledScript> compiled = CompiledScriptFor(path);
  ASSERT_TRUE(compiled->ready);
  EXPECT_EQ(CompiledScriptFor(path), compiled) << "a settled unchanged script is not compiled again";

  std::string changed = original;
  changed.replace(changed.find("\"7s\""), 4, "\"7d\"");
  folder.AddScript("duel", changed);
  const timespec times[2] = {written.st_atim, written.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  std::shared_ptr<const CompiledScript> again = CompiledScriptFor(path);
  EXPECT_NE(again, compiled);
  Game after("duel", "fr", folder.Path());
  ASSERT_TRUE(after.IsReady());
  EXPECT_EQ(FirstCardName(after), "7d");
}

TEST(SharedPrograms, AScriptThatDoesNotCompileIsRefusedEachTimeUntilMended) {
  GameFolder folder;
  std::string broken = DuelScript();
  broken.replace(broken.find("programAI"), 9, "programXY");  // the AI block is missing
  folder.AddScript("duel", broken);
  TestServer server(folder.Path());
  for (int attempt = 0; attempt < 2; ++attempt) {
    TestClient c(server.port);
    c.Send(CREATE_REQUEST, {"duel", "moi"});
    EXPECT_EQ(c.Next(), "301|0") << "attempt " << attempt;
  }
  folder.AddScript("duel", DuelScript());
  TestClient c(server.port);
  c.Send(CREATE_REQUEST, {"duel", "moi"});
  EXPECT_EQ(c.Next().substr(0, 6), "301|1|");
}

// A function of the AI's block after its LOOP, of a given number of statements: past the
// language's 1,024 instructions it fails to compile and ends the block there, so the game would
// run without the rules that follow it; the script is refused instead.
TEST(SharedPrograms, AScriptWhoseFunctionFailsToCompileIsRefused) {
  struct Case {
    int statements;
    bool accepted;
  } cases[] = {{1000, true}, {1025, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.statements);
    std::string function = "void counted()\r\n{\r\nint x;\r\n";
    for (int i = 0; i < k.statements; ++i) function += "x=1;\r\n";
    function += "}\r\n";
    std::string script = DuelScript();
    const size_t aiEnd = script.rfind("}\r\n");
    script.insert(aiEnd, function);
    GameFolder folder;
    folder.AddScript("duel", script);
    EXPECT_EQ(CompiledScriptFor(folder.Path() + "/games/fr/duel.pl")->ready, k.accepted);
    TestServer server(folder.Path());
    TestClient c(server.port);
    c.Send(CREATE_REQUEST, {"duel", "moi"});
    EXPECT_EQ(c.Next().substr(0, 5), k.accepted ? "301|1" : "301|0");
  }
}

}  // namespace
