// The computer seats' rules of thumb, held over seeded deals in process with every seat a
// computer: the shipped scripts with their computer programs wrapped in the counters of what a
// player would call a blunder, each game cut to one deal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "bench/bidding/computer_play_counters.h"
#include "bench/bidding/mixed_programs.h"
#include "bench/computer_deal.h"
#include "bench/strength/duplicate_sides.h"
#include "server/card.h"
#include "server/card_search.h"
#include "server/game.h"
#include "server/random.h"
#include "server/rules.h"
#include "tests/sys/temp_folder.h"

namespace {

struct RuleOfThumb {
  const char* game;
  const char* rule;
  int (*count)(int blunders);  // the rule's count among the deal's variable4
};

// A belote or coinche deal's blunders of one kind, both teams'.
template <int kind>
int BothTeams(int blunders) {
  return BeloteBlunders(blunders, 0, kind) + BeloteBlunders(blunders, 1, kind);
}

const RuleOfThumb Rules[] = {
    // A master ace takes a trick of its own later; the partner's trick takes a cheaper card.
    {"belote", "no master ace thrown on the partner's trick when void in the suit led", BothTeams<0>},
    // A ten that would be master once the partner's ace falls stays for a trick of its own.
    {"belote", "no ten under the partner's ace while holding another card of its suit", BothTeams<1>},
    {"belote", "no ace or ten given to a trick the opponents win when a cheaper card is legal", BothTeams<2>},
    {"coinche", "no master ace thrown on the partner's trick when void in the suit led", BothTeams<0>},
    {"coinche", "no ten under the partner's ace while holding another card of its suit", BothTeams<1>},
    {"coinche", "no ace or ten given to a trick the opponents win when a cheaper card is legal", BothTeams<2>},
    // The taker trumps it: the king's points go to him.
    {"tarot", "no king led into a suit the taker has shown void in while he may trump it",
     [](int blunders) { return blunders; }},
};

// Plays the seed's deal of a game whose script is cut to one deal, every seat a computer; false
// when it stalls.
bool PlaySeededDeal(Game& g, uint32_t seed) {
  RandomSeed(seed);
  g.Init();
  g.StartDeal();
  RuleAction& R = *g.GetRuleAction();
  for (int calls = 0; R.endGame != 2 && calls < 1000; ++calls) {
    R.type = 2;
    g.Go(nullptr, -1);
  }
  return R.endGame == 2;
}

// How a seeded deal of the script ended: whether it did, the contract's seat, the taker and the
// score row.
std::vector<int> DealEnd(const std::string& folder, const char* name, uint32_t seed) {
  Game g(name, "fr", folder);
  if (!g.IsReady()) return {};
  const RuleAction& R = *g.GetRuleAction();
  std::vector<int> end = {PlaySeededDeal(g, seed) ? 2 : 0, R.contrat, R.mainPlayer};
  for (const ScoreRow& row : g.scoreRows) end.insert(end.end(), row.teamScores.begin(), row.teamScores.end());
  return end;
}

}  // namespace

TEST(ComputerPlay, RulesOfThumbHoldOverSeededDeals) {
  for (const RuleOfThumb& r : Rules) {
    TempFolder folder;
    mkdir((folder.Path() + "/games").c_str(), 0755);
    mkdir((folder.Path() + "/games/fr").c_str(), 0755);
    std::string script = ReadText(std::string(GAME_FOLDER) + "/games/fr/" + r.game + ".pl");
    ASSERT_TRUE(OneCountedDeal(script, r.game)) << r.game << ": the script has another shape";
    std::ofstream(folder.Path() + "/games/fr/counted.pl", std::ios::binary) << script;
    int broken = 0, played = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
      Game g("counted", "fr", folder.Path());
      ASSERT_TRUE(g.IsReady()) << r.game;
      ASSERT_TRUE(PlaySeededDeal(g, seed)) << r.game << " deal " << seed << " stalled";
      played += g.scoreRows.empty() ? 0 : 1;
      broken += r.count(g.GetRuleAction()->variable4);
    }
    EXPECT_GT(played, 150) << r.game;  // the rule is held over many played deals, not thrown-in ones
    EXPECT_EQ(broken, 0) << r.game << ": " << r.rule;
  }
}

// The counters see the blunders they name: at a table where random legal card play holds seats 1
// and 3 and ours seats 0 and 2, random play's team makes every kind over seeded deals and ours
// none, so that the counts of zero above say something.
TEST(ComputerPlay, BlunderCountersSeeRandomPlaysBlundersAndNoneOfOurs) {
  const CardPlayRule randomCards = {"ruleAI.mode==1", "benchTrick(h);", "legalAt(h,k)==1"};
  const std::vector<SeatProgram> seats = {OurProgram, RandomCardPlay, OurProgram, RandomCardPlay};
  for (const char* game : {"belote", "coinche"}) {
    TempFolder folder;
    mkdir((folder.Path() + "/games").c_str(), 0755);
    mkdir((folder.Path() + "/games/fr").c_str(), 0755);
    std::string script = ReadText(std::string(GAME_FOLDER) + "/games/fr/" + game + ".pl");
    const std::string reference = ReadText(std::string(REFERENCE_FOLDER) + "/" + game + "_ai_reference.txt");
    ASSERT_TRUE(MixPrograms(script, reference, randomCards, seats)) << game << ": the script has another shape";
    ASSERT_TRUE(OneCountedDeal(script, game)) << game;
    std::ofstream(folder.Path() + "/games/fr/mixed.pl", std::ios::binary) << script;
    int ours[3] = {}, random[3] = {};
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      Game g("mixed", "fr", folder.Path());
      ASSERT_TRUE(g.IsReady()) << game;
      ASSERT_TRUE(PlaySeededDeal(g, seed)) << game << " deal " << seed << " stalled";
      for (int kind = 0; kind < 3; ++kind) {
        ours[kind] += BeloteBlunders(g.GetRuleAction()->variable4, 0, kind);
        random[kind] += BeloteBlunders(g.GetRuleAction()->variable4, 1, kind);
      }
    }
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(ours[kind], 0) << game << ": blunders of kind " << kind << " by ours";
      EXPECT_GT(random[kind], 0) << game << ": random play's blunders of kind " << kind << " are not seen";
    }
  }
}

// A script whose computer program is chosen seat by seat plays each seat as that program alone
// would: with every seat given to ours or to the reference copy (its names prefixed, its data its
// own), each seeded deal ends as under that program's own script; a table of both plays too.
TEST(ComputerPlay, MixedProgramsPlayEachSeatAsItsOwnProgram) {
  const struct {
    const char* game;
    int seats;
  } games[] = {{"belote", 4}, {"coinche", 4}, {"tarot", 4}, {"tarot3", 3}, {"tarot5", 5}};
  for (const auto& [game, seatCount] : games) {
    TempFolder folder;
    mkdir((folder.Path() + "/games").c_str(), 0755);
    mkdir((folder.Path() + "/games/fr").c_str(), 0755);
    const std::string ours = ReadText(std::string(GAME_FOLDER) + "/games/fr/" + game + ".pl");
    const std::string reference = ReadText(std::string(REFERENCE_FOLDER) + "/" + game + "_ai_reference.txt");
    std::string referenceAlone = ours;
    ASSERT_TRUE(WithReferenceAI(referenceAlone, std::string(REFERENCE_FOLDER) + "/" + game + "_ai_reference.txt"));
    const CardPlayRule never = {"0==1", "", "1==1"};
    const std::vector<SeatProgram> allOurs(seatCount, OurProgram), allReference(seatCount, ReferenceProgram);
    std::vector<SeatProgram> both;
    for (int s = 0; s < seatCount; ++s) both.push_back(s % 2 == 0 ? OurProgram : ReferenceProgram);
    const struct {
      const char* name;
      std::string text;
      const std::vector<SeatProgram>& seats;
    } scripts[] = {{"ours", ours, allOurs}, {"reference", referenceAlone, allReference},
                   {"mixedours", ours, allOurs}, {"mixedreference", ours, allReference}, {"mixedboth", ours, both}};
    for (const auto& script : scripts) {
      std::string text = script.text;
      if (std::string(script.name).rfind("mixed", 0) == 0) {
        ASSERT_TRUE(MixPrograms(text, reference, never, script.seats)) << game << ": the script has another shape";
      }
      ASSERT_TRUE(OneCountedDeal(text, game)) << game;
      std::ofstream(folder.Path() + "/games/fr/" + script.name + ".pl", std::ios::binary) << text;
    }
    int differ = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      const std::vector<int> byOurs = DealEnd(folder.Path(), "ours", seed);
      const std::vector<int> byReference = DealEnd(folder.Path(), "reference", seed);
      ASSERT_EQ(byOurs.size() > 0 ? byOurs[0] : 0, 2) << game << " seed " << seed;
      EXPECT_EQ(DealEnd(folder.Path(), "mixedours", seed), byOurs) << game << " seed " << seed;
      EXPECT_EQ(DealEnd(folder.Path(), "mixedreference", seed), byReference) << game << " seed " << seed;
      const std::vector<int> byBoth = DealEnd(folder.Path(), "mixedboth", seed);
      ASSERT_EQ(byBoth.size() > 0 ? byBoth[0] : 0, 2) << game << " seed " << seed << ": the mixed table stalled";
      differ += byOurs != byReference;
    }
    EXPECT_GT(differ, 0) << game << ": the reference played as ours, the test shows nothing";
  }
}

struct SearchedGame {
  const char* game;
  uint64_t maxWithoutDealPercent;  // searches that found no deal to judge by, in percent of all
};

class ShippedSearch : public ::testing::TestWithParam<SearchedGame> {};

// Every computer seat of the shipped game searches each card it plays, mid-deal, from its own
// knowledge: each search finds cards the real table plays and deals that replay the deal so
// far, and the table takes the chosen card, so that the deals are played to their score.
TEST_P(ShippedSearch, ComputersPlayTheSearchedCardsToTheScore) {
  const SearchedGame c = GetParam();
  const char* limit = std::getenv("CARDTABLE_SEARCH_SAMPLES");
  const std::string limitBefore = limit ? limit : "";
  setenv("CARDTABLE_SEARCH_SAMPLES", "2", 1);
  const SearchTally before = ThreadSearchTally();
  for (uint32_t seed = 1; seed <= 2; ++seed) {
    RandomSeed(seed);
    Game g(c.game, "fr", GAME_FOLDER);
    ASSERT_TRUE(g.IsReady());
    EXPECT_TRUE(PlayToFirstScore(g)) << c.game << " deal " << seed << " stalled";
  }
  if (limit) setenv("CARDTABLE_SEARCH_SAMPLES", limitBefore.c_str(), 1);
  else unsetenv("CARDTABLE_SEARCH_SAMPLES");
  const SearchTally& after = ThreadSearchTally();
  const uint64_t searches = after.searches - before.searches;
  EXPECT_GT(searches, 60u);
  EXPECT_EQ(after.noneAccepted - before.noneAccepted, 0u) << "searches in which no card was playable";
  EXPECT_LE((after.withoutDeal - before.withoutDeal) * 100, c.maxWithoutDealPercent * searches)
      << after.withoutDeal - before.withoutDeal << " of " << searches << " searches";
  EXPECT_GT(after.deals - before.deals, searches) << "deals played out";
}

INSTANTIATE_TEST_SUITE_P(Games, ShippedSearch,
                         ::testing::Values(SearchedGame{"belote", 0}, SearchedGame{"coinche", 0},
                                           SearchedGame{"tarot3", 1}, SearchedGame{"tarot", 1},
                                           SearchedGame{"tarot5", 1}),
                         [](const ::testing::TestParamInfo<SearchedGame>& info) { return std::string(info.param.game); });

// The taker's leads at tarot by the programs' own rules: at three and four seats he leads a trump
// that another hand can beat only when his plain suits hold nothing but kings, keeping his trumps
// to cut the defence's suits; at five he draws trumps with a long holding, for the called
// partner's suits. Each card decision is read as the computer program makes it.
namespace {

struct TakerLeads {
  const char* game;
  int seats;
  bool drawsTrumps;  // the taker leads a trump another hand beats while holding plain cards
};

class TarotTakerLeads : public ::testing::TestWithParam<TakerLeads> {};

bool HoldsPlainCardOtherThanKing(const Container& hand) {
  for (int i = 0; i < hand.GetSize(); ++i) {
    const Card& card = *hand.GetCard(i);
    if (card.GetGroup() >= 1 && card.GetGroup() <= 4 && card.GetValue() != 14) return true;
  }
  return false;
}

bool AnotherHandBeats(const Game& game, int seats, int leader, int trump) {
  for (int seat = 0; seat < seats; ++seat) {
    const Container& hand = *game.GetContainer(seat + 1);
    for (int i = 0; seat != leader && i < hand.GetSize(); ++i)
      if (hand.GetCard(i)->GetGroup() == 5 && hand.GetCard(i)->GetValue() > trump) return true;
  }
  return false;
}

}  // namespace

TEST_P(TarotTakerLeads, TheTakerDrawsTrumpsOnlyAtFive) {
  const TakerLeads c = GetParam();
  const int trick = c.seats + 3;  // the hands 1 to seats, the chien, the cards shown, the trick
  int leads = 0, lowTrumps = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    RandomSeed(seed);
    Game g(c.game, "fr", GAME_FOLDER);
    ASSERT_TRUE(g.IsReady()) << c.game;
    g.SetSearchSampleLimit(0);
    g.computerDecisionWatch = [&](int seat, bool done) {
      const RuleAI& ai = *g.GetRuleAI();
      if (!done || ai.mode != 1 || ai.variable1 != 1 || ai.contrat == 0 || seat != ai.mainPlayer) return;
      if (g.GetContainer(trick)->GetSize() != 0) return;
      const Container& hand = *g.GetContainer(seat + 1);
      ASSERT_TRUE(ai.result >= 0 && ai.result < hand.GetSize()) << c.game << " deal " << seed;
      leads++;
      const Card& led = *hand.GetCard(ai.result);
      if (led.GetGroup() == 5 && HoldsPlainCardOtherThanKing(hand) && AnotherHandBeats(g, c.seats, seat, led.GetValue()))
        lowTrumps++;
    };
    ASSERT_TRUE(PlayToFirstScore(g)) << c.game << " deal " << seed << " stalled";
  }
  ASSERT_GT(leads, 1000) << c.game << ": too few deals were taken";
  if (c.drawsTrumps) {
    EXPECT_GT(lowTrumps, 0) << c.game << ": no taker drew trumps";
  } else {
    EXPECT_EQ(lowTrumps, 0) << c.game << ": a taker led a trump another hand beats";
  }
}

INSTANTIATE_TEST_SUITE_P(Seats, TarotTakerLeads,
                         ::testing::Values(TakerLeads{"tarot3", 3, false}, TakerLeads{"tarot", 4, false},
                                           TakerLeads{"tarot5", 5, true}),
                         [](const ::testing::TestParamInfo<TakerLeads>& info) { return std::string(info.param.game); });

// The duplicate deals' sides: the two plays of a deal give each seat to ours once and to the
// opponent once; at four seats ours holds 0 and 2 then 1 and 3; at three and five the first side
// has the size of a taker's side, and over the rotation's deals every seat is in it as often,
// at five with each pair of seats once.
TEST(ComputerPlay, DuplicateSidesGiveEverySeatEachRole) {
  EXPECT_EQ(SidesOf(4, 7, 0), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(SidesOf(4, 8, 1), (std::vector<int>{1, 0, 1, 0}));
  for (const int seats : {3, 4, 5}) {
    const int firstSize = seats == 3 ? 1 : 2;
    std::vector<int> times(seats, 0);
    std::set<std::vector<int>> firstSides;
    for (int deal = 1; deal <= Rotations(seats); ++deal) {
      const std::vector<int> ours = SidesOf(seats, deal, 0), swapped = SidesOf(seats, deal, 1);
      int size = 0;
      for (int s = 0; s < seats; ++s) {
        EXPECT_NE(ours[s], swapped[s]) << seats << " seats, deal " << deal << ", seat " << s;
        size += ours[s] == 0;
        times[s] += ours[s] == 0;
      }
      EXPECT_EQ(size, firstSize) << seats << " seats, deal " << deal;
      firstSides.insert(ours);
      EXPECT_EQ(SidesOf(seats, deal + Rotations(seats), 0), ours) << seats << " seats: the rotation repeats";
    }
    for (int s = 0; s < seats && seats != 4; ++s)  // at four both sides have two seats
      EXPECT_EQ(times[s], firstSize * Rotations(seats) / seats) << seats << " seats, seat " << s;
    EXPECT_EQ(static_cast<int>(firstSides.size()), Rotations(seats)) << seats << " seats";
  }
}
