// Four-seat tarot's contracts broken down, and the chance of making a petite fitted on them.
//
//   fit_bids [--fit] CONTRACTS_FILE...
//
// The files hold the lines bench_strength --contracts-out writes (lines of another shape are
// counted and passed over). It prints the contracts made by level and by the taker's place in the
// bidding, then the petites made by hand points, oudlers, trumps, kings, voids, singletons and the
// Petit kept short, and within 64-83 hand points by each of these. With --fit it fits the
// logistic regression of the petites made on the hand's counts (bid_fit.h) on the deals of even
// seeds, tells how well it and the hand points rank the petites of odd seeds (the share of made
// and failed pairs put in the right order), and prints the weights fitted on every deal, times
// 100 and rounded, as script arithmetic would read them, with the steps of that logit that take
// as many of the files' hands as the hand points' steps of a petite (68) and of the last to speak
// after three passes (56): the same files give the same output.
//
// On the 7,016 petites that the first to speak took whatever his hand over 10,000 deals (from
// 100001) played with the cards by the rules alone (bench_strength --rules-only-play
// --first-speaker-takes), the fitted chance put 70.4 % of the made and failed pairs from 56 to
// 87 hand points in the right order, the hand points 68.8 %. Bidding by it, with steps by the
// seat's place in the bidding, only moved along the hand points' line of thrown-in deals
// against contracts made, with the search as by the rules alone: the hand's own cards tell
// little more of a petite's fate than its points.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bidding/bid_fit.h"

namespace {

struct Tally {
  int taken = 0, made = 0;
  void Add(int m) {
    ++taken;
    made += m;
  }
};

void PrintTally(const std::string& label, const Tally& t) {
  std::printf("  %-28s %6d taken, %6d made (%5.1f %%)\n", label.c_str(), t.taken, t.made,
              t.taken ? 100.0 * t.made / t.taken : 0.0);
}

// The petites made by each value of one count of the hand.
void ByCount(const char* title, const std::vector<PlayedContract>& petites, int (*count)(const HandCounts&)) {
  std::map<int, Tally> tallies;
  for (const PlayedContract& c : petites) tallies[count(CountHand(c.hand))].Add(c.made);
  std::printf(" %s\n", title);
  for (const auto& [value, tally] : tallies) PrintTally(std::to_string(value), tally);
}

const char* PlaceName(const PlayedContract& c) {
  static const char* names[4] = {"first to speak", "second", "third", "fourth"};
  if (c.order == 3 && c.bestBefore == 0) return "fourth after three passes";
  return names[c.order];
}

}  // namespace

int main(int argc, char** argv) {
  bool fit = false;
  std::vector<PlayedContract> contracts;
  int refused = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--fit") {
      fit = true;
      continue;
    }
    std::ifstream in(argument);
    if (!in) {
      std::fprintf(stderr, "fit_bids: cannot read %s\n", argument.c_str());
      return 1;
    }
    for (std::string line; std::getline(in, line);) {
      PlayedContract c;
      if (ReadContract(line, c)) contracts.push_back(c);
      else ++refused;
    }
  }
  if (contracts.empty()) {
    std::fprintf(stderr, "usage: fit_bids [--fit] CONTRACTS_FILE... (no contract read, %d lines refused)\n", refused);
    return 2;
  }
  std::printf("%zu contracts (%d lines of another shape passed over)\n", contracts.size(), refused);
  static const char* levels[5] = {"", "petite", "garde", "garde sans", "garde contre"};
  std::map<int, Tally> byLevel;
  std::map<std::string, Tally> byPlace;
  std::vector<PlayedContract> petites;
  for (const PlayedContract& c : contracts) {
    byLevel[c.contract].Add(c.made);
    byPlace[std::string(levels[c.contract]) + ", " + PlaceName(c)].Add(c.made);
    if (c.contract == 1) petites.push_back(c);
  }
  std::printf(" by contract\n");
  for (const auto& [level, tally] : byLevel) PrintTally(levels[level], tally);
  std::printf(" by contract and the taker's place in the bidding\n");
  for (const auto& [place, tally] : byPlace) PrintTally(place, tally);
  ByCount("petites by hand points, in steps of 8", petites, [](const HandCounts& h) { return h.handPoints / 8 * 8; });
  ByCount("petites by oudlers", petites, [](const HandCounts& h) { return h.oudlers(); });
  ByCount("petites by trumps", petites, [](const HandCounts& h) { return h.trumps; });
  ByCount("petites by kings", petites, [](const HandCounts& h) { return h.kings; });
  ByCount("petites by voids", petites, [](const HandCounts& h) { return h.voids; });
  ByCount("petites by singletons", petites, [](const HandCounts& h) { return h.singletons; });
  ByCount("petites by the Petit kept short (held with fewer than five other trumps)", petites,
          [](const HandCounts& h) { return h.petitShort(); });
  std::vector<PlayedContract> middle;
  for (const PlayedContract& c : petites) {
    const int points = CountHand(c.hand).handPoints;
    if (points >= 64 && points < 84) middle.push_back(c);
  }
  std::printf(" petites of 64-83 hand points: %zu\n", middle.size());
  ByCount(" by oudlers", middle, [](const HandCounts& h) { return h.oudlers(); });
  ByCount(" by trumps", middle, [](const HandCounts& h) { return h.trumps; });
  ByCount(" by kings", middle, [](const HandCounts& h) { return h.kings; });
  ByCount(" by voids", middle, [](const HandCounts& h) { return h.voids; });
  ByCount(" by singletons", middle, [](const HandCounts& h) { return h.singletons; });
  ByCount(" by the Petit kept short", middle, [](const HandCounts& h) { return h.petitShort(); });
  if (!fit) return 0;

  std::vector<std::vector<double>> rows[2], all;
  std::vector<int> outcomes[2], allOutcomes;
  std::vector<double> points[2];
  std::vector<bool> middling;  // a petite of odd seeds from 56 to 87 hand points
  for (const PlayedContract& c : petites) {
    const HandCounts h = CountHand(c.hand);
    const int half = static_cast<int>(c.seed % 2);
    rows[half].push_back(Features(h));
    outcomes[half].push_back(c.made);
    points[half].push_back(h.handPoints);
    if (half == 1) middling.push_back(h.handPoints >= 56 && h.handPoints < 88);
    all.push_back(Features(h));
    allOutcomes.push_back(c.made);
  }
  const std::vector<double> even = FitLogistic(rows[0], outcomes[0]);
  const std::vector<double> weights = FitLogistic(all, allOutcomes);
  if (even.empty() || weights.empty()) {
    std::fprintf(stderr, "fit_bids: the petites cannot be fitted\n");
    return 1;
  }
  std::vector<double> fitted;
  for (const std::vector<double>& row : rows[1]) fitted.push_back(Chance(even, row));
  std::printf(" petites of odd seeds (%zu) put in order, made above failed: hand points %.4f, fitted on even seeds"
              " %.4f\n",
              rows[1].size(), RankingArea(points[1], outcomes[1]), RankingArea(fitted, outcomes[1]));
  std::vector<double> middlePoints, middleFitted;
  std::vector<int> middleOutcomes;
  for (size_t i = 0; i < middling.size(); ++i) {
    if (!middling[i]) continue;
    middlePoints.push_back(points[1][i]);
    middleFitted.push_back(fitted[i]);
    middleOutcomes.push_back(outcomes[1][i]);
  }
  std::printf("  of them from 56 to 87 hand points (%zu): hand points %.4f, fitted %.4f\n", middleOutcomes.size(),
              RankingArea(middlePoints, middleOutcomes), RankingArea(middleFitted, middleOutcomes));
  std::printf(" weights times 100 of the chance's logit, fitted on %zu petites:\n", all.size());
  std::vector<int> rounded;
  for (size_t k = 0; k < weights.size(); ++k) {
    rounded.push_back(static_cast<int>(std::lround(100 * weights[k])));
    std::printf("  %-12s %+d\n", FeatureNames()[k].c_str(), rounded.back());
  }
  // The rounded logit of every hand, and the hands from each step of hand points up.
  std::vector<int> logits;
  for (const PlayedContract& c : contracts) {
    const std::vector<double> row = Features(CountHand(c.hand));
    int z = 0;
    for (size_t k = 0; k < rounded.size(); ++k) z += rounded[k] * static_cast<int>(row[k]);
    logits.push_back(z);
  }
  std::sort(logits.begin(), logits.end());
  for (int step : {68, 56}) {
    size_t from = 0;
    for (const PlayedContract& c : contracts) from += CountHand(c.hand).handPoints >= step;
    const int logitStep = from == 0 ? logits.back() + 1 : logits[logits.size() - from];
    std::printf(" the logit from %+d takes as many of the %zu hands (%zu) as %d hand points\n", logitStep,
                contracts.size(), from, step);
  }
  return 0;
}
