// A game server running in the test process on a free loopback port, over a folder of its own
// that holds game.ini (naming the language) and the game folder's rules scripts and script list;
// and one whole game played on it by the headless player.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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
  explicit GameServer(const std::string& lang) {
    EXPECT_EQ(symlink(GAME_FOLDER "/games", (folder / "games").c_str()), 0);
    Start(lang);
  }
  // A server whose rules script `name` in `lang` is `script` instead of the game folder's; the
  // folder's other scripts and texts of that language stay.
  GameServer(const std::string& lang, const std::string& name, const std::string& script) {
    const std::string games = folder / "games", own = games + "/" + lang;
    EXPECT_EQ(mkdir(games.c_str(), 0755), 0);
    EXPECT_EQ(mkdir(own.c_str(), 0755), 0);
    for (const auto& entry : std::filesystem::directory_iterator(GAME_FOLDER "/games/" + lang)) {
      const std::string file = entry.path().filename().string();
      if (file != name + ".pl") {
        EXPECT_EQ(symlink(entry.path().c_str(), (own + "/" + file).c_str()), 0);
      }
    }
    WriteFileText(own + "/" + name + ".pl", script);
    Start(lang);
  }
  ~GameServer() {
    QuitServer(port);
    thread.join();
  }

  TempFolder folder;
  std::unique_ptr<Server> server;
  std::thread thread;
  int port = 0;

 private:
  void Start(const std::string& lang) {
    WriteFileText(folder / "game.ini", "[Game]\r\nLang=" + lang + "\r\n");
    std::string list = "server_listscripts_" + lang + ".txt";
    EXPECT_EQ(symlink((GAME_FOLDER "/" + list).c_str(), (folder / list).c_str()), 0);
    server = std::make_unique<Server>(0, folder.Path());
    thread = std::thread([this] { server->Run(); });
    for (int i = 0; i < 1000 && server->GetListeningPort() == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    port = server->GetListeningPort();
  }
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

// Compares a game's message stream with the one kept at `golden`: empty when they are the same,
// else where they first differ. With CARDTABLE_UPDATE_GOLDEN set, the stream is written there
// first (a change to review).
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
