// A game server running in the test process on a free loopback port, over a folder of its own
// that holds game.ini (naming the language) and the game folder's (or a test's) rules scripts and
// script list; and one whole game played on it by the headless player.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "server/game.h"
#include "server/random.h"
#include "server/server.h"
#include "tests/sys/temp_folder.h"
#include "tools/headless/headless_session.h"

class GameServer {
 public:
  // gameFolder holds games/ and the script lists: the game folder, or a test's own.
  explicit GameServer(const std::string& lang, const std::string& gameFolder = GAME_FOLDER) {
    WriteFileText(folder / "game.ini", "[Game]\r\nLang=" + lang + "\r\n");
    std::string list = "server_listscripts_" + lang + ".txt";
    EXPECT_EQ(symlink((gameFolder + "/games").c_str(), (folder / "games").c_str()), 0);
    EXPECT_EQ(symlink((gameFolder + "/" + list).c_str(), (folder / list).c_str()), 0);
    server = std::make_unique<Server>(0, folder.Path());
    thread = std::thread([this] { server->Run(); });
    for (int i = 0; i < 1000 && server->GetListeningPort() == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    port = server->GetListeningPort();
  }
  ~GameServer() {
    QuitServer(port);
    thread.join();
  }

  TempFolder folder;
  std::unique_ptr<Server> server;
  std::thread thread;
  int port = 0;
};

// For its lifetime the computer seats and the hints search with at most that many deals a
// decision (the tests otherwise play by the rules alone); the variable is set back after.
class SearchSamples {
 public:
  explicit SearchSamples(int samples) {
    const char* now = std::getenv(kVariable);
    had = now != nullptr;
    before = now ? now : "";
    setenv(kVariable, std::to_string(samples).c_str(), 1);
  }
  ~SearchSamples() {
    if (had) setenv(kVariable, before.c_str(), 1);
    else unsetenv(kVariable);
  }
  SearchSamples(const SearchSamples&) = delete;
  SearchSamples& operator=(const SearchSamples&) = delete;

 private:
  static constexpr const char* kVariable = "CARDTABLE_SEARCH_SAMPLES";
  bool had = false;
  std::string before;
};

struct GameOutcome {
  int rc;
  PlayerResult result;
  std::string transcript;
};

// Plays one game of the script with the server's generator seeded: seat 0 follows the hints, or
// plays random legal cards and answers boxes at random.
inline GameOutcome PlayGame(const GameServer& s, const std::string& script, unsigned seed, bool randomPlay,
                            const std::string& log = "", bool joinCheck = false) {
  RandomSeed(seed);
  PlayerOptions o;
  o.port = s.port;
  o.script = script;
  o.seed = seed;
  o.randomPlay = randomPlay;
  o.logPath = log;
  o.joinCheck = joinCheck;
  o.idleLimitMs = 5000;
  o.timeLimitMs = 60000;
  GameOutcome out;
  std::ostringstream text;
  out.rc = RunHeadlessPlayer(o, text, out.result);
  out.transcript = text.str();
  return out;
}

// With the computers and the hints searching (at most `samples` deals a decision), seat 0 plays
// the hints of a whole game in each language, each judged by `expect`.
inline void PlayOnSearchHints(const std::string& script, int samples,
                              const std::function<void(const GameOutcome&, const std::string&)>& expect) {
  const SearchSamples search(samples);
  for (const char* lang : {"fr", "en"}) {
    GameServer server(lang);
    ASSERT_GT(server.port, 0);
    expect(PlayGame(server, script, 3, false), std::string(lang) + " search hints");
  }
}

// Compares a game's message stream with the one kept at `golden`: empty when they are the same,
// else where they first differ. With CARDTABLE_UPDATE_GOLDEN set, the stream is written there
// first (a change to review).
// A fault to plant in a script: every occurrence of `from` changed to `to`; the player's report
// of it holds `caught`.
struct PlantedFault {
  const char* fault;
  std::string from, to;
  std::string caught;
};

// The fault planted in a copy of the game folder's French `script`, then random games on it,
// seeds 1 to `seeds`, until the player reports a fault whose transcript holds its `caught`: true
// when one did. Fails the test when the script holds no `from`.
inline bool PlantedFaultCaught(const std::string& script, const PlantedFault& f, unsigned seeds) {
  std::string text = ReadFileText(std::string(GAME_FOLDER) + "/games/fr/" + script + ".pl");
  int replaced = 0;
  for (size_t at = 0; (at = text.find(f.from, at)) != std::string::npos; at += f.to.size(), ++replaced)
    text.replace(at, f.from.size(), f.to);
  EXPECT_GT(replaced, 0) << "the script has another shape";
  if (replaced == 0) return false;
  TempFolder planted;
  mkdir((planted / "games").c_str(), 0755);
  mkdir((planted / "games/fr").c_str(), 0755);
  WriteFileText(planted / ("games/fr/" + script + ".pl"), text);
  WriteFileText(planted / "server_listscripts_fr.txt", script + "\n");
  GameServer server("fr", planted.Path());
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    GameOutcome g = PlayGame(server, script, seed, true);
    if (g.result.faults > 0 && g.transcript.find(f.caught) != std::string::npos) return true;
  }
  return false;
}

inline std::string GoldenDifference(const std::string& stream, const std::string& golden) {
  if (std::getenv("CARDTABLE_UPDATE_GOLDEN")) WriteFileText(golden, stream);
  std::string expected = ReadFileText(golden);
  if (expected.empty()) return "no golden stream at " + golden;
  if (stream == expected) return "";
  size_t at = 0;
  while (at < stream.size() && at < expected.size() && stream[at] == expected[at]) ++at;
  size_t line = std::count(stream.begin(), stream.begin() + at, '\n') + 1;
  return "the message stream differs from " + golden + " at line " + std::to_string(line);
}

// One computer turn of a game without human seats, marked as the dispatcher marks it; afterwards
// each of the table's cardCount cards lies in exactly one container and the seat to play is a
// seat. Callers stop on a fatal failure (HasFatalFailure).
inline void ComputerStep(Game& game, int cardCount, const std::string& where) {
  game.GetRuleAction()->type = 2;
  game.Go(nullptr, -1);
  std::set<int> ids;
  int cards = 0;
  for (int c = 0; c < game.GetNbContainers(); ++c) {
    Container* container = game.GetContainer(c);
    for (int p = 0; p < container->GetSize(); ++p, ++cards) ids.insert(container->GetCard(p)->GetId());
  }
  ASSERT_EQ(cards, cardCount) << where;
  ASSERT_EQ(ids.size(), static_cast<size_t>(cardCount)) << where;
  ASSERT_GE(game.GetRuleAction()->player, 0) << where;
  ASSERT_LT(game.GetRuleAction()->player, game.GetNbPlayers()) << where;
}

// A whole game of two teams played over TCP ended without a fault, a team at `goal` points.
inline void ExpectSoundTeamGame(const GameOutcome& g, const std::string& what, int goal) {
  EXPECT_EQ(g.rc, 0) << what << "\n" << g.transcript;
  EXPECT_TRUE(g.result.ended) << what;
  EXPECT_EQ(g.result.faults, 0) << what;
  ASSERT_EQ(g.result.totals.size(), 2u) << what;
  EXPECT_TRUE(g.result.totals[0] >= goal || g.result.totals[1] >= goal) << what;
  EXPECT_GT(g.result.deals, 0) << what;
}

// With a fixed seed the whole message stream of a game of a team script in each language is the
// one kept under tests/ as <script>_<lang>_seed2004.txt: any change in what the server sends
// shows as a diff. CARDTABLE_UPDATE_GOLDEN=1 writes them anew (review them).
inline void ExpectGoldenTeamPlaythroughs(const std::string& script, int goal) {
  for (const char* lang : {"fr", "en"}) {
    GameServer server(lang);
    TempFolder out;
    GameOutcome g = PlayGame(server, script, 2004, false, out / "stream.txt");
    ExpectSoundTeamGame(g, std::string("golden ") + lang, goal);
    EXPECT_EQ(GoldenDifference(ReadFileText(out / "stream.txt"),
                               GOLDEN_FOLDER "/" + script + "_" + lang + "_seed2004.txt"),
              "");
  }
}

// A whole game of two teams of two, of a 32-card script, with every seat a computer, in process
// from the seed: after every step each card lies in exactly one container and the seat to play is
// a seat; no deal scores below zero and checkDeal sees each deal's two scores; the totals are the
// sums of the deals, and the game ends with a team at `goal` points. Callers stop on a fatal
// failure (HasFatalFailure).
inline void PlayComputerTeamGame(const char* script, unsigned seed, int goal,
                                 const std::function<void(const std::vector<int>&, const std::string&)>& checkDeal) {
  RandomSeed(seed);
  Game game(script, "fr", GAME_FOLDER);
  ASSERT_TRUE(game.IsReady());
  game.Init();
  ASSERT_EQ(game.GetNbPlayers(), 4);
  game.StartDeal();
  int rows = 0, steps = 0;
  int sums[2] = {0, 0};
  while (game.GetRuleAction()->endGame != 2 && steps++ < 20000) {
    ComputerStep(game, 32, "seed " + std::to_string(seed) + " step " + std::to_string(steps));
    if (::testing::Test::HasFatalFailure()) return;
    for (; rows < game.turnCount; ++rows) {
      const ScoreRow& row = game.scoreRows[rows];
      ASSERT_EQ(row.teamScores.size(), 2u);
      EXPECT_GE(std::min(row.teamScores[0], row.teamScores[1]), 0) << "seed " << seed;
      checkDeal(row.teamScores, "seed " + std::to_string(seed) + " deal " + std::to_string(rows));
      sums[0] += row.teamScores[0];
      sums[1] += row.teamScores[1];
    }
  }
  ASSERT_EQ(game.GetRuleAction()->endGame, 2) << "seed " << seed << ": the game did not end";
  EXPECT_EQ(game.GetTeam(0)->GetTotal(), sums[0]) << "seed " << seed;
  EXPECT_EQ(game.GetTeam(1)->GetTotal(), sums[1]) << "seed " << seed;
  EXPECT_TRUE(sums[0] >= goal || sums[1] >= goal) << "seed " << seed;
}
