// Whole games of tarot over TCP: the headless player plays seat 0 from the creation to END_GAME,
// checking every message, every card move against the rules of tarot, and every score.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "server/game.h"
#include "server/random.h"
#include "tests/tools/game_server.h"

namespace {

constexpr unsigned kComputerGamesPerShard = 100;
constexpr unsigned kRandomGamesPerShard = 25;

void ExpectSoundGame(const GameOutcome& g, const std::string& what) {
  EXPECT_EQ(g.rc, 0) << what << "\n" << g.transcript;
  EXPECT_TRUE(g.result.ended) << what;
  EXPECT_EQ(g.result.faults, 0) << what;
  EXPECT_EQ(g.result.deals, 4) << what;
  ASSERT_EQ(g.result.totals.size(), 4u) << what;
  EXPECT_EQ(std::accumulate(g.result.totals.begin(), g.result.totals.end(), 0), 0) << what;
  EXPECT_GT(g.result.movesChecked, 4 * 78) << what;
}

// In both languages, following the hints and playing random legal cards with random bids: every
// card the server accepts is legal, no card is lost, every deal scores what the rules give and
// sums to zero, and the game ends after its four deals.
TEST(TarotGames, PlayToTheEndInBothLanguages) {
  for (const char* lang : {"fr", "en"}) {
    GameServer server(lang);
    ASSERT_GT(server.port, 0);
    for (unsigned seed = 1; seed <= 2; ++seed) {
      for (bool randomPlay : {false, true}) {
        ExpectSoundGame(PlayGame(server, "tarot", seed, randomPlay),
                        std::string(lang) + " seed " + std::to_string(seed) + (randomPlay ? " random" : " hints"));
      }
    }
  }
}

// A second client that takes a computer seat in the middle of a deal receives exactly the table
// that the first client has built from the stream of moves: eleven containers, the chien, the
// discard and the trick piles included.
TEST(TarotGames, AJoiningClientReceivesTheMirroredTable) {
  GameServer server("fr");
  GameOutcome g = PlayGame(server, "tarot", 5, false, "", true);
  EXPECT_EQ(g.rc, 0) << g.transcript;
  EXPECT_NE(g.transcript.find("A second client joined seat 2 and received the same table"), std::string::npos)
      << g.transcript;
}

// With a fixed seed the whole message stream of a game is the one kept under tests/: any change
// in what the server sends shows as a difference. CARDTABLE_UPDATE_GOLDEN=1 writes it anew.
TEST(TarotGames, GoldenPlaythrough) {
  GameServer server("fr");
  TempFolder out;
  GameOutcome g = PlayGame(server, "tarot", 2004, false, out / "stream.txt");
  EXPECT_EQ(g.rc, 0) << g.transcript;
  std::string differs = GoldenDifference(ReadFileText(out / "stream.txt"), GOLDEN_FOLDER "/tarot_fr_seed2004.txt");
  EXPECT_EQ(differs, "");
}

// Every seat a computer, in process, over many seeds: after every step each of the 78 cards lies
// in exactly one container, the seat to play is a seat, every deal sums to zero, the totals are
// the sums of the deals, and the game ends after four deals.
// A thousand games in ten shards that run side by side.
class TarotComputerGames : public ::testing::TestWithParam<unsigned> {};

TEST_P(TarotComputerGames, ComputerSeatsKeepTheCardsAndTheZeroSum) {
  const unsigned first = GetParam() * kComputerGamesPerShard + 1;
  for (unsigned seed = first; seed < first + kComputerGamesPerShard; ++seed) {
    RandomSeed(seed);
    Game game("tarot", "fr", GAME_FOLDER);
    ASSERT_TRUE(game.IsReady());
    game.Init();
    ASSERT_EQ(game.GetNbPlayers(), 4);
    ASSERT_EQ(game.GetNbTeams(), 4);
    game.StartDeal();
    int rows = 0, steps = 0;
    int sums[4] = {0, 0, 0, 0};
    while (game.GetRuleAction()->endGame != 2 && steps++ < 20000) {
      ComputerStep(game, 78, "seed " + std::to_string(seed) + " step " + std::to_string(steps));
      if (HasFatalFailure()) return;
      for (; rows < game.turnCount; ++rows) {
        const ScoreRow& row = game.scoreRows[rows];
        ASSERT_EQ(row.teamScores.size(), 4u);
        EXPECT_EQ(std::accumulate(row.teamScores.begin(), row.teamScores.end(), 0), 0) << "seed " << seed;
        EXPECT_NE(row.teamScores[0] | row.teamScores[1] | row.teamScores[2] | row.teamScores[3], 0);
        for (int t = 0; t < 4; ++t) sums[t] += row.teamScores[t];
      }
    }
    EXPECT_EQ(game.GetRuleAction()->endGame, 2) << "seed " << seed << ": the game did not end";
    EXPECT_EQ(game.turnCount, 4) << "seed " << seed;
    for (int t = 0; t < 4; ++t) EXPECT_EQ(game.GetTeam(t)->GetTotal(), sums[t]) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, TarotComputerGames, ::testing::Range(0u, 10u));

// Random legal play over TCP in eight shards: every card the server accepts is checked by the
// player's own rules, and every game ends without a fault.
class TarotRandomGames : public ::testing::TestWithParam<unsigned> {};

TEST_P(TarotRandomGames, EndWithoutAFault) {
  GameServer server(GetParam() % 2 ? "en" : "fr");
  ASSERT_GT(server.port, 0);
  const unsigned first = 10000 + GetParam() * kRandomGamesPerShard;
  for (unsigned seed = first; seed < first + kRandomGamesPerShard; ++seed)
    ExpectSoundGame(PlayGame(server, "tarot", seed, true), "random seed " + std::to_string(seed));
}

INSTANTIATE_TEST_SUITE_P(Shards, TarotRandomGames, ::testing::Range(0u, 8u));

}  // namespace
