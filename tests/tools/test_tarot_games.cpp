// Whole games of tarot over TCP: the headless player plays seat 0 from the creation to END_GAME,
// checking every message, every card move against the rules of tarot, and every score.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "server/game.h"
#include "server/random.h"
#include "tests/tools/game_server.h"
#include "tests/tools/tarot_deck.h"

namespace {

constexpr unsigned kComputerGamesPerShard = 100;
constexpr unsigned kRandomGamesPerShard = 25;

// Tarot at each number of seats: its script and its seats, one deal dealt by each in a game.
struct Seats {
  const char* script;
  int seats;
};
const Seats kTarots[] = {{"tarot", 4}, {"tarot3", 3}, {"tarot5", 5}};

std::string SeatsName(const testing::TestParamInfo<std::tuple<Seats, unsigned>>& info) {
  return std::string(std::get<0>(info.param).script) + "_" + std::to_string(std::get<1>(info.param));
}

void ExpectSoundGame(const GameOutcome& g, int seats, const std::string& what) {
  EXPECT_EQ(g.rc, 0) << what << "\n" << g.transcript;
  EXPECT_TRUE(g.result.ended) << what;
  EXPECT_EQ(g.result.faults, 0) << what;
  EXPECT_EQ(g.result.deals, seats) << what;
  ASSERT_EQ(g.result.totals.size(), static_cast<size_t>(seats)) << what;
  EXPECT_EQ(std::accumulate(g.result.totals.begin(), g.result.totals.end(), 0), 0) << what;
  EXPECT_GT(g.result.movesChecked, seats * 78) << what;
}

// At each number of seats, in both languages, following the hints and playing random legal cards
// with random bids: every card the server accepts is legal, no card is lost, every deal scores
// what the rules give and sums to zero, and the game ends after one deal dealt by each seat.
TEST(TarotGames, PlayToTheEndInBothLanguages) {
  for (const Seats& game : kTarots) {
    for (const char* lang : {"fr", "en"}) {
      GameServer server(lang);
      ASSERT_GT(server.port, 0);
      for (unsigned seed = 1; seed <= 2; ++seed) {
        for (bool randomPlay : {false, true}) {
          ExpectSoundGame(PlayGame(server, game.script, seed, randomPlay), game.seats,
                          std::string(game.script) + " " + lang + " seed " + std::to_string(seed) +
                              (randomPlay ? " random" : " hints"));
        }
      }
    }
  }
}

// The computers and the hints search: seat 0 plays every hint and the server takes each one, in
// both languages, to the game's end, at each number of seats.
TEST(TarotGames, TheSearchsHintsArePlayedToTheEnd) {
  for (const Seats& game : kTarots)
    PlayOnSearchHints(game.script, 1, [&game](const GameOutcome& g, const std::string& what) {
      ExpectSoundGame(g, game.seats, std::string(game.script) + " " + what);
    });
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
TEST(TarotGames, GoldenPlaythroughs) {
  for (const Seats& game : kTarots) {
    for (const char* lang : {"fr", "en"}) {
      GameServer server(lang);
      TempFolder out;
      GameOutcome g = PlayGame(server, game.script, 2004, false, out / "stream.txt");
      const std::string name = std::string(game.script) + "_" + lang;
      ExpectSoundGame(g, game.seats, "golden " + name);
      EXPECT_EQ(GoldenDifference(ReadFileText(out / "stream.txt"), GOLDEN_FOLDER "/" + name + "_seed2004.txt"), "");
    }
  }
}

// Every seat a computer, in process, over many seeds: after every step each of the 78 cards lies
// in exactly one container, the seat to play is a seat, every deal sums to zero, the totals are
// the sums of the deals, and the game ends after one deal dealt by each seat.
// A thousand games at each number of seats in ten shards that run side by side.
class TarotComputerGames : public ::testing::TestWithParam<std::tuple<Seats, unsigned>> {};

TEST_P(TarotComputerGames, ComputerSeatsKeepTheCardsAndTheZeroSum) {
  const auto [tarot, shard] = GetParam();
  const size_t seats = tarot.seats;
  const unsigned first = shard * kComputerGamesPerShard + 1;
  for (unsigned seed = first; seed < first + kComputerGamesPerShard; ++seed) {
    RandomSeed(seed);
    Game game(tarot.script, "fr", GAME_FOLDER);
    ASSERT_TRUE(game.IsReady());
    game.Init();
    ASSERT_EQ(game.GetNbPlayers(), tarot.seats);
    ASSERT_EQ(game.GetNbTeams(), tarot.seats);
    game.StartDeal();
    int rows = 0, steps = 0;
    std::vector<int> sums(seats, 0);
    while (game.GetRuleAction()->endGame != 2 && steps++ < 20000) {
      ComputerStep(game, 78, "seed " + std::to_string(seed) + " step " + std::to_string(steps));
      if (HasFatalFailure()) return;
      for (; rows < game.turnCount; ++rows) {
        const ScoreRow& row = game.scoreRows[rows];
        ASSERT_EQ(row.teamScores.size(), seats);
        EXPECT_EQ(std::accumulate(row.teamScores.begin(), row.teamScores.end(), 0), 0) << "seed " << seed;
        EXPECT_TRUE(std::any_of(row.teamScores.begin(), row.teamScores.end(), [](int s) { return s != 0; }));
        for (size_t t = 0; t < seats; ++t) sums[t] += row.teamScores[t];
      }
    }
    EXPECT_EQ(game.GetRuleAction()->endGame, 2) << "seed " << seed << ": the game did not end";
    EXPECT_EQ(game.turnCount, tarot.seats) << "seed " << seed;
    for (size_t t = 0; t < seats; ++t) EXPECT_EQ(game.GetTeam(t)->GetTotal(), sums[t]) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, TarotComputerGames, ::testing::Combine(::testing::ValuesIn(kTarots), ::testing::Range(0u, 10u)),
                         SeatsName);

// Random legal play over TCP in eight shards at each number of seats: every card the server
// accepts is checked by the player's own rules, and every game ends without a fault.
class TarotRandomGames : public ::testing::TestWithParam<std::tuple<Seats, unsigned>> {};

TEST_P(TarotRandomGames, EndWithoutAFault) {
  const auto [tarot, shard] = GetParam();
  GameServer server(shard % 2 ? "en" : "fr");
  ASSERT_GT(server.port, 0);
  const unsigned first = 10000 + shard * kRandomGamesPerShard;
  for (unsigned seed = first; seed < first + kRandomGamesPerShard; ++seed)
    ExpectSoundGame(PlayGame(server, tarot.script, seed, true), tarot.seats,
                    std::string(tarot.script) + " random seed " + std::to_string(seed));
}

INSTANTIATE_TEST_SUITE_P(Shards, TarotRandomGames, ::testing::Combine(::testing::ValuesIn(kTarots), ::testing::Range(0u, 8u)),
                         SeatsName);

// Deals built for East, who bids first: its hand and the chien are set after the server's deal,
// and the computer seats play the deal out. East holds only trumps (and the Excuse): it
// announces a slam, leads every trick and takes them all, the Excuse kept for the last trick,
// which it takes. East's score: (25 + margin) x contract + 40 for its triple handful + 400.
TEST(TarotSlams, AComputerTakerAnnouncesAndMakesItsSlam) {
  struct Case {
    const char* what;
    std::vector<std::string> east, chien;
    int guardWithout, guardAgainst;  // East's deal score with that contract
  } cases[] = {
      {"eighteen trumps", Trumps(21, 4), {"t01", "t02", "t03", "excuse", "1c", "2c"}, 3 * (80 * 4 + 40 + 400),
       3 * ((25 + 29) * 6 + 40 + 400)},
      {"the Excuse to the last trick", [] { auto w = Trumps(21, 5); w.push_back("excuse"); return w; }(),
       {"t01", "t02", "t03", "t04", "1c", "2c"}, 3 * (80 * 4 + 40 + 400), 3 * ((25 + 43) * 6 + 40 + 400)},
  };
  for (const Case& c : cases) {
    RandomSeed(7);
    Game game("tarot", "fr", GAME_FOLDER);
    ASSERT_TRUE(game.IsReady());
    game.Init();
    game.StartDeal();
    GiveCards(game, 2, c.east);
    GiveCards(game, 5, c.chien);
    for (int steps = 0; game.turnCount == 0 && steps < 2000; ++steps) {
      ComputerStep(game, 78, c.what);
      ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(game.turnCount, 1) << c.what;
    const int contract = game.GetRuleAction()->contrat;
    ASSERT_GE(contract, 3) << c.what;
    const std::vector<int>& row = game.scoreRows[0].teamScores;
    EXPECT_EQ(row[1], contract == 3 ? c.guardWithout : c.guardAgainst) << c.what << ", contract " << contract;
    EXPECT_EQ(row[0], -row[1] / 3) << c.what;
  }
}

// Deals at five built for East (seat 1), who bids first and takes with eleven trumps: the king
// it calls is the king of its longest suit without its king (hearts, 1h 2h 3h); holding the four
// kings it calls a queen (of spades, the first of its suits without one), and holding the four
// queens too its own king of spades. The holder of the called card plays with it: East takes two
// shares and the partner one; alone (its own king, or the king in the chien) East takes four
// shares. Each defender pays one.
TEST(TarotAtFive, TheCalledKingsHolderPlaysWithTheTaker) {
  std::vector<std::string> trumps = Trumps(21, 12);
  trumps.push_back("t01");  // no petit sec elsewhere
  struct Case {
    const char* what;
    std::vector<std::string> east;
    const char* called;  // the card East calls
    int calledAt;        // the container that gets it, -1 none (East holds it)
    int partner;         // the seat that plays with East, -1 none
  } cases[] = {
      {"the king in North-East's hand", [&] { auto e = trumps; e.insert(e.end(), {"excuse", "1h", "2h", "3h"}); return e; }(),
       "kh", 3, 2},
      {"the king in the chien", [&] { auto e = trumps; e.insert(e.end(), {"excuse", "1h", "2h", "3h"}); return e; }(),
       "kh", 6, -1},
      {"East calls a queen", [&] { auto e = trumps; e.insert(e.end(), {"ks", "kh", "kd", "kc"}); return e; }(), "qs", 5, 4},
      {"East calls its own king",
       [&] {
         auto e = Trumps(21, 16);
         e.insert(e.end(), {"t01", "ks", "kh", "kd", "kc", "qs", "qh", "qd", "qc"});
         return e;
       }(),
       "ks", -1, -1},
  };
  for (const Case& c : cases) {
    RandomSeed(11);
    Game game("tarot5", "fr", GAME_FOLDER);
    ASSERT_TRUE(game.IsReady());
    game.Init();
    game.StartDeal();
    ASSERT_EQ(game.GetContainer(6)->GetSize(), 3) << c.what << ": the chien of five";
    GiveCards(game, 2, c.east);
    if (c.calledAt >= 0) GiveCards(game, c.calledAt, {c.called});
    for (int steps = 0; game.turnCount == 0 && steps < 2000; ++steps) {
      ComputerStep(game, 78, c.what);
      ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(game.turnCount, 1) << c.what;
    const std::vector<int>& row = game.scoreRows[0].teamScores;
    ASSERT_EQ(row.size(), 5u);
    const int defender = c.partner == 4 ? row[0] : row[4];
    EXPECT_NE(defender, 0) << c.what;
    for (int s = 0; s < 5; ++s) {
      const int shares = s == 1 ? (c.partner < 0 ? -4 : -2) : s == c.partner ? -1 : 1;
      EXPECT_EQ(row[s], shares * defender) << c.what << ", seat " << s;
    }
  }
}

// Whether the cards of a container are a petit sec: the petit as the only trump, no Excuse.
bool PetitSec(const Container* cards) {
  int trumps = 0, petit = 0, excuse = 0;
  for (int p = 0; p < cards->GetSize(); ++p) {
    trumps += cards->GetCard(p)->GetGroup() == 5;
    petit += cards->GetCard(p)->GetGroup() == 5 && cards->GetCard(p)->GetValue() == 1;
    excuse += cards->GetCard(p)->GetGroup() == 6;
  }
  return trumps == 1 && petit == 1 && excuse == 0;
}

// Over first deals of many seeds, a hand that holds the petit sec is laid face up before every
// seat and the deal is dealt again at the next step, with no score; every other deal goes on.
TEST(TarotSlams, APetitSecIsDealtAgain) {
  int found = 0;
  for (unsigned seed = 1; seed < 1000 && found < 1; ++seed) {
    const std::string where = "seed " + std::to_string(seed);
    RandomSeed(seed);
    Game game("tarot", "fr", GAME_FOLDER);
    game.Init();
    game.StartDeal();
    const Container* shown = game.GetContainer(6);
    if (shown->GetSize() == 0) {
      for (int s = 0; s < 4; ++s) EXPECT_FALSE(PetitSec(game.GetContainer(1 + s))) << where << ", seat " << s;
      continue;
    }
    ++found;
    EXPECT_EQ(shown->GetSize(), 18) << where;
    EXPECT_TRUE(PetitSec(shown)) << where;
    EXPECT_EQ(game.GetContainer(1 + game.GetRuleAction()->player)->GetSize(), 0) << where;
    ComputerStep(game, 78, where);
    ASSERT_FALSE(HasFatalFailure());
    for (int s = 0; s < 4; ++s) EXPECT_EQ(game.GetContainer(1 + s)->GetSize(), 18) << where;
    EXPECT_EQ(game.GetContainer(5)->GetSize(), 6) << where;
    EXPECT_EQ(shown->GetSize(), 0) << where;
    EXPECT_EQ(game.turnCount, 0) << where;
  }
  EXPECT_EQ(found, 1);
}

// Faults planted in the server's own tarot scripts, each a few characters of one changed: the
// headless player's independent rules find every one within a few random games.
using Changes = std::vector<std::pair<std::string, std::string>>;
const Changes kSuitNotFollowed = {{"if (getNbCardGroup(h,leadG)>0)\r\nreturn 0;", "if (getNbCardGroup(h,leadG)>99)\r\nreturn 0;"},
                                  {"if (getNbCardGroup(h,lead)>0)\r\nreturn 0;", "if (getNbCardGroup(h,lead)>99)\r\nreturn 0;"}};
const Changes kChienTakesTheLastCard = {
    {"if (k<nPackets-1)\r\n{\r\nif (getRand(nPackets-1-k)<need)", "if (k<nPackets)\r\n{\r\nif (getRand(nPackets-k)<need)"}};
TEST(TarotPlantedFaults, TheIndependentRulesCatchEach) {
  struct Case {
    const char* script;
    const char* what;
    Changes changes;
    const char* fault;
  } cases[] = {
      {"tarot", "a suit not followed", kSuitNotFollowed, "which the rules forbid"},
      {"tarot", "a failed slam scored -100", {{"if (slam==1) b=-200;", "if (slam==1) b=-100;"}}, "the rules give"},
      {"tarot", "the chien may take the last card", kChienTakesTheLastCard, "the chien receives the last card"},
      {"tarot", "a single handful of nine trumps", {{"n=poigTab[0];\r\nif (level==30)", "n=poigTab[0]-1;\r\nif (level==30)"}},
       "trumps, not 10"},
      {"tarot3", "a suit not followed at three", kSuitNotFollowed, "which the rules forbid"},
      {"tarot3", "the taker paid three times at three", {{"(nSeats-1)*total", "3*total"}}, "the rules give"},
      {"tarot3", "the chien may take the last card at three", kChienTakesTheLastCard, "the chien receives the last card"},
      {"tarot3", "a trick of two cards at three", {{"if (nIn<nSeats)", "if (nIn<nSeats-1)"}},
       "leaves the trick before the trick is complete"},
      {"tarot5", "a suit not followed at five", kSuitNotFollowed, "which the rules forbid"},
      {"tarot5", "the partner paid twice at five", {{"if (s==partner) share=total;", "if (s==partner) share=2*total;"}},
       "the rules give"},
      {"tarot5", "a wrong partner at five", {{"if (findCard(s+1,g,calledRank)>0) partner=s;",
         "if (findCard(s+1,g,calledRank)>0) partner=(s+1)%nSeats;"}},
       "the pile of the side"},
      // The computer program's call and the table's own rule, which takes the call a program
      // gives none of.
      {"tarot5", "a queen called without the four kings",
       {{"if (kingsIn(h)==4)", "if (kingsIn(h)>=0)"}, {"if (kingsIn(h)==4)", "if (kingsIn(h)>=0)"}},
       "calls a queen without the four kings"},
      {"tarot5", "the chien may take the last card at five", kChienTakesTheLastCard, "the chien receives the last card"},
  };
  for (const Case& c : cases) {
    const std::string script = ReadFileText(GAME_FOLDER "/games/fr/" + std::string(c.script) + ".pl");
    ASSERT_FALSE(script.empty()) << c.script;
    std::string planted = script;
    for (const auto& [from, to] : c.changes) {
      const size_t at = planted.find(from);
      ASSERT_NE(at, std::string::npos) << c.what << ": " << from;
      planted.replace(at, from.size(), to);
    }
    TempFolder folder;
    mkdir((folder / "games").c_str(), 0755);
    mkdir((folder / "games/fr").c_str(), 0755);
    WriteFileText(folder / ("games/fr/" + std::string(c.script) + ".pl"), planted);
    WriteFileText(folder / "server_listscripts_fr.txt", std::string(c.script) + "\n");
    GameServer server("fr", folder.Path());
    std::string found;
    for (unsigned seed = 1; seed <= 20 && found.empty(); ++seed) {
      GameOutcome g = PlayGame(server, c.script, seed, true);
      if (g.result.faults > 0) found = g.transcript;
    }
    EXPECT_NE(found.find(c.fault), std::string::npos) << c.what << ": " << found;
  }
}

}  // namespace
