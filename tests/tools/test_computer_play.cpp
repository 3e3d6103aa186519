// The computer seats' rules of thumb, held over seeded deals in process with every seat a
// computer: the shipped scripts with their computer programs wrapped in the counters of what a
// player would call a blunder, each game cut to one deal.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

#include "bench/bidding/computer_play_counters.h"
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
     [](int blunders) { return BeloteBlunders(blunders, 0, 1) + BeloteBlunders(blunders, 1, 1); }},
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
    for (uint32_t seed = 1; seed <= 400; ++seed) {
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
    EXPECT_GT(played, 150) << r.game;  // the rule is held over many played deals, not thrown-in ones
    EXPECT_EQ(broken, 0) << r.game << ": " << r.rule;
  }
}
