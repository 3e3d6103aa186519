// Whole games of coinche: over TCP, where the headless player plays seat 0 from the creation to
// END_GAME checking every bid, card move and score against its own rules of coinche; in process
// with every seat a computer; and copies of the script with a fault planted, which those rules
// catch.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/tools/game_server.h"

namespace {

constexpr unsigned kComputerGamesPerShard = 50;
constexpr unsigned kRandomGamesPerShard = 25;

void ExpectSoundGame(const GameOutcome& g, const std::string& what) { ExpectSoundTeamGame(g, what, 2000); }

// In both languages, following the hints (seat 0 then passes every bid) and playing random legal
// cards with random bids, coinches and surcoinches: every bid and card the server accepts keeps
// the rules, no card is lost, every deal scores what the rules give, and the game ends at 2000.
TEST(CoincheGames, PlayToTheEndInBothLanguages) {
  for (const char* lang : {"fr", "en"}) {
    GameServer server(lang);
    ASSERT_GT(server.port, 0);
    for (unsigned seed = 1; seed <= 3; ++seed)
      for (bool randomPlay : {false, true})
        ExpectSoundGame(PlayGame(server, "coinche", seed, randomPlay),
                        std::string(lang) + " seed " + std::to_string(seed) + (randomPlay ? " random" : " hints"));
  }
}

// The computers and the hints search: seat 0 plays every hint and the server takes each one, in
// both languages, to the game's end.
TEST(CoincheGames, TheSearchsHintsArePlayedToTheEnd) {
  PlayOnSearchHints("coinche", 2, ExpectSoundGame);
}

// With a fixed seed the whole message stream of a game in each language is the one kept under
// tests/: any change in what the server sends shows as a diff. CARDTABLE_UPDATE_GOLDEN=1 writes
// them anew (review them).
TEST(CoincheGames, GoldenPlaythroughs) {
  for (const char* lang : {"fr", "en"}) {
    GameServer server(lang);
    TempFolder out;
    GameOutcome g = PlayGame(server, "coinche", 2004, false, out / "stream.txt");
    ExpectSoundGame(g, std::string("golden ") + lang);
    EXPECT_EQ(GoldenDifference(ReadFileText(out / "stream.txt"),
                               GOLDEN_FOLDER "/coinche_" + std::string(lang) + "_seed2004.txt"),
              "");
  }
}

// Every seat a computer, in process: the cards and the counts are kept, every deal scores, and
// the game ends at 2000 points. Two hundred games in four shards that run side by side.
class CoincheComputerGames : public ::testing::TestWithParam<unsigned> {};

TEST_P(CoincheComputerGames, ComputerSeatsKeepTheCardsAndTheCount) {
  const unsigned first = GetParam() * kComputerGamesPerShard + 1;
  for (unsigned seed = first; seed < first + kComputerGamesPerShard && !HasFatalFailure(); ++seed) {
    PlayComputerTeamGame("coinche", seed, 2000, [](const std::vector<int>& row, const std::string& where) {
      EXPECT_GT(row[0] + row[1], 0) << where;
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, CoincheComputerGames, ::testing::Range(0u, 4u));

// Random legal play and random bids over TCP in four shards (some six hundred deals): every bid
// and card the server accepts is checked by the player's own rules, and every game ends without
// a fault. The long sweep is a tool run (see the report of the game's checks).
class CoincheRandomGames : public ::testing::TestWithParam<unsigned> {};

TEST_P(CoincheRandomGames, EndWithoutAFault) {
  GameServer server(GetParam() % 2 ? "en" : "fr");
  ASSERT_GT(server.port, 0);
  const unsigned first = 20000 + GetParam() * kRandomGamesPerShard;
  for (unsigned seed = first; seed < first + kRandomGamesPerShard; ++seed)
    ExpectSoundGame(PlayGame(server, "coinche", seed, true), "random seed " + std::to_string(seed));
}

INSTANTIATE_TEST_SUITE_P(Shards, CoincheRandomGames, ::testing::Range(0u, 4u));

// Each planted fault, in a copy of the generated French script, is caught by the player's own
// rules within a few random games.
TEST(CoincheGames, PlantedFaultsAreCaught) {
  struct Case {
    const char* fault;
    std::string from, to;  // every occurrence in the script
    std::string caught;    // part of the fault the player reports
  };
  const Case cases[] = {
      {"a suit not followed", "if (g==leadGroup)\r\n{\r\nreturn 1;\r\n}\r\nreturn 0;",
       "if (g==leadGroup)\r\n{\r\nreturn 1;\r\n}\r\nreturn 1;", "which the rules forbid"},
      {"a made contract scored without its value", "dealScore[t]=bidValue+trickScore[t]",
       "dealScore[t]=trickScore[t]", "the rules give"},
      {"a coinche not multiplied", "dealScore[w]=level*(base+bidValue)", "dealScore[w]=(base+bidValue)",
       "the rules give"},
      {"the first lead left of the dealer", "ruleAction.player=nextSeat(dealer);\r\nruleAction.dialogOn=0;",
       "ruleAction.player=nextSeat(nextSeat(nextSeat(dealer)));\r\nruleAction.dialogOn=0;",
       "leads the first trick, not the dealer's right"},
  };
  const std::string script = ReadFileText(GAME_FOLDER "/games/fr/coinche.pl");
  ASSERT_FALSE(script.empty());
  for (const Case& c : cases) {
    TempFolder planted;
    mkdir((planted / "games").c_str(), 0755);
    mkdir((planted / "games/fr").c_str(), 0755);
    std::string text = script;
    int replaced = 0;
    for (size_t at = 0; (at = text.find(c.from, at)) != std::string::npos; at += c.to.size(), ++replaced)
      text.replace(at, c.from.size(), c.to);
    ASSERT_GT(replaced, 0) << c.fault << ": the script has another shape";
    WriteFileText(planted / "games/fr/coinche.pl", text);
    WriteFileText(planted / "server_listscripts_fr.txt", "coinche\n");
    GameServer server("fr", planted.Path());
    bool caught = false;
    for (unsigned seed = 1; seed <= 10 && !caught; ++seed) {
      GameOutcome g = PlayGame(server, "coinche", seed, true);
      caught = g.result.faults > 0 && g.transcript.find(c.caught) != std::string::npos;
    }
    EXPECT_TRUE(caught) << c.fault;
  }
}

}  // namespace
