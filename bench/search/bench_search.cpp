// The computer's time per decision with the search its scripts ask for, against the same seeded
// deals played by the rules alone in the same run: every seat a computer, one thread, the first
// deal of each game that is played to its score. Prints per game the searches, their median, 99th
// percentile and longest time, the deals each search played out, the searches that found no deal
// replaying the deal so far and the deals drawn in vain (in percent), the deals kept in which the
// other computers gave every answer heard again (of those judged by them), the tries refused
// because their replay showed the seat a card it did not see there (per deal drawn), and the whole
// deal's time against the rules' own. Then the answer search on the first bid of each seeded deal, every
// answer of the box tried (belote's take or pass and coinche's opening, a pass or 80 in a suit,
// from 16 deals; tarot's contract from 8): its median and longest time against the bidding
// program's own decision on the same deals, and how often it changed that decision (coinche's
// pass is the answer 80 without a suit).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/computer_deal.h"
#include "server/card_search.h"
#include "server/game.h"
#include "server/random.h"

namespace {

// Plays seeded deals of the game to their first score; false when one stalls.
bool PlayDeals(const std::string& folder, const char* game, int deals) {
  for (int seed = 1; seed <= deals; ++seed) {
    RandomSeed(static_cast<uint32_t>(seed));
    Game g(game, "fr", folder);
    if (!g.IsReady() || !PlayToFirstScore(g)) return false;
  }
  return true;
}

// The time in milliseconds under which that share of the searches ended.
int Percentile(const SearchTally& t, uint64_t searches, double share) {
  uint64_t seen = 0;
  for (int ms = 0; ms < SearchTimeCounts; ++ms) {
    seen += t.byMillisecond[ms];
    if (seen >= share * static_cast<double>(searches)) return ms;
  }
  return SearchTimeCounts - 1;
}

// The first bid of each seeded deal (the first computer turn of the bidding's action, after
// belote's and coinche's question of the game's length): its program's bid by the rules alone,
// then the search's over the answers first..last; false when a game cannot be made or no deal
// reaches a bid. Prints the times.
bool SearchFirstBids(const std::string& folder, const char* game, int deals, int samples, int first, int last,
                     int action) {
  std::vector<double> own, searched;
  int changed = 0;
  setenv("CARDTABLE_SEARCH_SAMPLES", "0", 1);  // the rules' own bid, and the rest of the deal at their speed
  for (int seed = 1; seed <= deals; ++seed) {
    RandomSeed(static_cast<uint32_t>(seed));
    Game g(game, "fr", folder);
    if (!g.IsReady()) return false;
    g.KeepDealHistory();  // its bids are searched here, not by its program
    bool asked = false;
    g.computerDecisionWatch = [&](int seat, bool done) {
      if (done || asked || g.GetRuleAction()->action != action) return;
      asked = true;
      const double ownStart = CpuSeconds();
      g.PlayAI();
      own.push_back(CpuSeconds() - ownStart);
      const int rulesBid = g.GetRuleAI()->variable5;
      const int bid = rulesBid >= first && rulesBid <= last ? rulesBid : first;
      const double searchStart = CpuSeconds();
      const int answer =
          SearchAnswer(g, seat, {samples, MaxSearchMilliseconds, static_cast<uint32_t>(seed), bid}, first, last);
      searched.push_back(CpuSeconds() - searchStart);
      changed += answer != bid;
    };
    PlayToFirstScore(g);
  }
  unsetenv("CARDTABLE_SEARCH_SAMPLES");
  if (own.empty()) return false;
  std::sort(own.begin(), own.end());
  std::sort(searched.begin(), searched.end());
  const double median = searched[searched.size() / 2], ownMedian = own[own.size() / 2];
  std::printf("%-8s %9d %6.0f ms %6.0f ms %9d %12.0fx\n", game, deals, median * 1000, searched.back() * 1000, changed,
              ownMedian > 0 ? median / ownMedian : 0.0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : GAME_FOLDER;
  const int deals = argc > 2 ? std::atoi(argv[2]) : 6;
  std::printf("%-8s %9s %9s %9s %9s %12s %10s %12s %14s %12s %14s\n", "game", "searches", "median", "p99", "longest",
              "deals/search", "no deal", "failed draws", "answers given", "shown other", "deal vs rules");
  for (const char* game : {"belote", "coinche", "tarot3", "tarot", "tarot5"}) {
    setenv("CARDTABLE_SEARCH_SAMPLES", "0", 1);
    const double rulesStart = CpuSeconds();
    if (!PlayDeals(folder, game, deals)) {
      std::fprintf(stderr, "%s: a deal stalled or the script is missing in %s\n", game, folder.c_str());
      return 1;
    }
    const double rules = CpuSeconds() - rulesStart;
    unsetenv("CARDTABLE_SEARCH_SAMPLES");
    ThreadSearchTally() = SearchTally();
    const double searchStart = CpuSeconds();
    if (!PlayDeals(folder, game, deals)) {
      std::fprintf(stderr, "%s: a searched deal stalled\n", game);
      return 1;
    }
    const double searched = CpuSeconds() - searchStart;
    const SearchTally& t = ThreadSearchTally();
    const uint64_t n = t.searches ? t.searches : 1;
    int longest = 0;
    for (int ms = 0; ms < SearchTimeCounts; ++ms)
      if (t.byMillisecond[ms]) longest = ms;
    std::printf("%-8s %9llu %6d ms %6d ms %6d ms %12.1f %9.1f%% %11.1f%% %13.1f%% %12.2f %13.0fx\n", game,
                static_cast<unsigned long long>(t.searches), Percentile(t, n, 0.5), Percentile(t, n, 0.99), longest,
                static_cast<double>(t.deals) / n, 100.0 * static_cast<double>(t.withoutDeal) / n,
                t.draws ? 100.0 * static_cast<double>(t.failedDraws) / static_cast<double>(t.draws) : 0.0,
                t.judgedDraws ? 100.0 * static_cast<double>(t.agreeingDraws) / static_cast<double>(t.judgedDraws) : 0.0,
                t.draws ? static_cast<double>(t.shownOtherwise) / static_cast<double>(t.draws) : 0.0,
                rules > 0 ? searched / rules : 0.0);
  }
  std::printf("\n%-8s %9s %9s %9s %9s %13s\n", "first bid", "deals", "median", "longest", "changed", "vs own bid");
  const struct {
    const char* game;
    int samples, first, last, action;
  } bids[] = {{"belote", 16, 1, 2, 2},
              {"coinche", 16, 80, 84, 4},
              {"tarot3", 8, 0, 4, 2},
              {"tarot", 8, 0, 4, 2},
              {"tarot5", 8, 0, 4, 2}};
  for (const auto& b : bids)
    if (!SearchFirstBids(folder, b.game, deals, b.samples, b.first, b.last, b.action)) {
      std::fprintf(stderr, "%s: the script is missing in %s or no deal reached a bid\n", b.game, folder.c_str());
      return 1;
    }
  return 0;
}
