// Whole games of coinche: over TCP, where the headless player plays seat 0 from the creation to
// END_GAME checking every bid, card move and score against its own rules of coinche; in process
// with every seat a computer; and copies of the script with a fault planted, which those rules
// catch.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/game_server.h"

namespace {

constexpr unsigned kComputerGamesPerShard = 50;
constexpr unsigned kRandomGamesPerShard = 25;

// Seat 0 answers the game's length with its first option, the usual 2000 points, when it follows
// the hints, and at random when it plays at random: at least 500.
void ExpectSoundGame(const GameOutcome& g, const std::string& what) { ExpectSoundTeamGame(g, what, 2000); }
void ExpectSoundRandomGame(const GameOutcome& g, const std::string& what) { ExpectSoundTeamGame(g, what, 500); }

// In both languages, following the hints (seat 0 then passes every bid) and playing random legal
// cards with random bids, coinches and surcoinches: every bid and card the server accepts keeps
// the rules, no card is lost, every deal scores what the rules give, and the game ends at its length.
TEST(CoincheGames, PlayToTheEndInBothLanguages) {
  for (const char* lang : {"fr", "en"}) {
    GameServer server(lang);
    ASSERT_GT(server.port, 0);
    for (unsigned seed = 1; seed <= 3; ++seed)
      for (bool randomPlay : {false, true})
        (randomPlay ? ExpectSoundRandomGame : ExpectSoundGame)(PlayGame(server, "coinche", seed, randomPlay),
                        std::string(lang) + " seed " + std::to_string(seed) + (randomPlay ? " random" : " hints"));
  }
}

// The computers and the hints search: seat 0 plays every hint and the server takes each one, in
// both languages, to the game's end.
TEST(CoincheGames, TheSearchsHintsArePlayedToTheEnd) {
  PlayOnSearchHints("coinche", 2, ExpectSoundGame);
}

// The message stream of a seeded game in each language is the one kept under tests/.
TEST(CoincheGames, GoldenPlaythroughs) { ExpectGoldenTeamPlaythroughs("coinche", 2000); }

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
    ExpectSoundRandomGame(PlayGame(server, "coinche", seed, true), "random seed " + std::to_string(seed));
}

INSTANTIATE_TEST_SUITE_P(Shards, CoincheRandomGames, ::testing::Range(0u, 4u));

// Each planted fault, in a copy of the generated French script, is caught by the player's own
// rules within a few random games.
TEST(CoincheGames, PlantedFaultsAreCaught) {
  const PlantedFault faults[] = {
      {"a suit not followed", "if (g==leadGroup)\r\n{\r\nreturn 1;\r\n}\r\nreturn 0;",
       "if (g==leadGroup)\r\n{\r\nreturn 1;\r\n}\r\nreturn 1;", "which the rules forbid"},
      {"a made contract scored without its value", "dealScore[t]=bidValue+trickScore[t]",
       "dealScore[t]=trickScore[t]", "the rules give"},
      {"a coinche not multiplied", "dealScore[w]=level*(dealBase+bidValue)", "dealScore[w]=(dealBase+bidValue)",
       "the rules give"},
      {"the first lead left of the dealer", "ruleAction.player=nextSeat(dealer);\r\nruleAction.dialogOn=0;",
       "ruleAction.player=nextSeat(nextSeat(nextSeat(dealer)));\r\nruleAction.dialogOn=0;",
       "leads the first trick, not the dealer's right"},
  };
  for (const PlantedFault& f : faults) EXPECT_TRUE(PlantedFaultCaught("coinche", f, 10)) << f.fault;
}

}  // namespace
