// The computer seats' rules of thumb, held over seeded deals in process with every seat a
// computer: the shipped scripts with their computer programs wrapped in the counters of what a
// player would call a blunder, each game cut to one deal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "bench/bidding/computer_play_counters.h"
#include "bench/computer_deal.h"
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

const RuleOfThumb Rules[] = {
    // A ten that would be master once the partner's ace falls stays for a trick of its own.
    {"belote", "no ten under the partner's ace while holding another card of its suit",
     [](int blunders) { return blunders / 100 % 100; }},
    // The taker trumps it: the king's points go to him.
    {"tarot", "no king led into a suit the taker has shown void in while he may trump it",
     [](int blunders) { return blunders; }},
};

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
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      RandomSeed(seed);
      Game g("counted", "fr", folder.Path());
      ASSERT_TRUE(g.IsReady()) << r.game;
      g.Init();
      g.StartDeal();
      RuleAction& R = *g.GetRuleAction();
      for (int calls = 0; R.endGame != 2 && calls < 1000; ++calls) {
        R.type = 2;
        g.Go(nullptr, -1);
      }
      ASSERT_EQ(R.endGame, 2) << r.game << " deal " << seed << " stalled";
      played += g.scoreRows.empty() ? 0 : 1;
      broken += r.count(R.variable4);
    }
    EXPECT_GT(played, 100) << r.game;  // most deals are played, not thrown in
    EXPECT_EQ(broken, 0) << r.game << ": " << r.rule;
  }
}

struct SearchedGame {
  const char* game;
  uint64_t maxWithoutDeal;  // searches that found no deal to judge by (tarot's voids are many)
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
  EXPECT_LE(after.withoutDeal - before.withoutDeal, c.maxWithoutDeal) << "of " << searches << " searches";
  EXPECT_GT(after.deals - before.deals, searches) << "deals played out";
}

INSTANTIATE_TEST_SUITE_P(Games, ShippedSearch,
                         ::testing::Values(SearchedGame{"belote", 2}, SearchedGame{"coinche", 2},
                                           SearchedGame{"tarot", 20}),
                         [](const ::testing::TestParamInfo<SearchedGame>& info) { return std::string(info.param.game); });
