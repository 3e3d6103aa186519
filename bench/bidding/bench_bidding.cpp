// The computer's bidding and its rules of thumb, today's computer programs against the reference
// ones kept beside this benchmark (the programs as they were before the bidding was reworked),
// over the same seeded deals in the same run, every seat a computer: per game the thrown-in
// deals, the contracts taken and made, the taker's points per deal and the blunders a player sees.
//   bench_bidding [game folder] [deals]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "server/card.h"
#include "bench/bidding/computer_play_counters.h"
#include "bench/computer_deal.h"
#include "bench/bidding/mixed_programs.h"
#include "bench/script_text.h"
#include "server/game.h"
#include "server/random.h"
#include "server/rules.h"

namespace {

// Plays the deal of each seed in the script; false when a deal stalls.
bool PlayDeals(const std::string& folder, const char* name, bool belote, int deals, Tally& t) {
  for (int seed = 1; seed <= deals; ++seed) {
    RandomSeed(static_cast<uint32_t>(seed));
    Game g(name, "fr", folder);
    g.Init();
    StartTheFirstDeal(g);
    RuleAction& R = *g.GetRuleAction();
    int turnedSuit = 0;
    if (belote) {
      const Card* turned = g.GetContainer(8) ? g.GetContainer(8)->GetCard(0) : nullptr;
      turnedSuit = turned ? turned->GetGroup() : 0;
    }
    for (int calls = 0; R.endGame != 2; ++calls) {
      if (calls == 1000) {
        std::fprintf(stderr, "%s: deal %d stalled\n", name, seed);
        return false;
      }
      R.type = 2;
      g.Go(nullptr, -1);
    }
    ++t.deals;
    const int blunders = R.variable4;
    if (belote) {
      t.chances += R.variable3 % 1000;
      t.chancesTaken += R.variable3 / 1000;
    }
    if (belote) {
      for (int kind = 0; kind < 3; ++kind)
        t.blunders[kind] += BeloteBlunders(blunders, 0, kind) + BeloteBlunders(blunders, 1, kind);
    } else {
      t.blunders[0] += blunders;
    }
    if (g.scoreRows.empty()) {
      ++t.thrownIn;
      continue;
    }
    const ScoreRow& row = g.scoreRows[0];
    ++t.taken;
    if (belote) {
      const int takerTeam = g.GetPlayerTeam(R.contrat);
      const int points = row.teamScores[static_cast<size_t>(takerTeam)];
      if (R.atout == turnedSuit) ++t.firstRound;
      if (points > row.teamScores[static_cast<size_t>(1 - takerTeam)]) ++t.made;
      t.takerPoints += points;
    } else {
      const int taker = R.mainPlayer;
      const int points = row.teamScores[static_cast<size_t>(taker)];
      if (R.contrat >= 1 && R.contrat <= 4) {
        ++t.byContract[R.contrat];
        if (points > 0) ++t.madeByContract[R.contrat];
      }
      if (points > 0) ++t.made;
      t.takerPoints += points;
      // The Petit caught: it ends in the pile of the side that did not hold it.
      const int petitOwner = R.variable3 % 10 - 1;
      for (int seat = 0; seat < 4; ++seat) {
        if (!(TarotCounts(R.variable3).handfulSeats >> seat & 1)) continue;
        ++t.handfuls;
        if ((seat == taker) != (points > 0)) ++t.handfulsLost;
      }
      const int ownerSide = petitOwner < 0 || petitOwner == taker ? 8 : 9;
      for (int pile : {8, 9}) {
        const Container* c = g.GetContainer(pile);
        for (int k = 0; c && k < c->GetSize(); ++k)
          if (c->GetCard(k)->GetGroup() == 5 && c->GetCard(k)->GetValue() == 1 && pile != ownerSide) ++t.petitCaught;
      }
    }
  }
  return true;
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0; }

void Report(const char* game, const char* who, const Tally& t, bool belote) {
  std::printf("%s, %s: %d deals, %d thrown in (%.1f %%), %d taken", game, who, t.deals, t.thrownIn,
              Percent(t.thrownIn, t.deals), t.taken);
  if (belote) std::printf(" (%d in the first round, %d of its %d chances)", t.firstRound, t.chancesTaken, t.chances);
  std::printf(", %d made (%.1f %%), taker %+.1f points per deal taken\n", t.made, Percent(t.made, t.taken),
              t.taken ? static_cast<double>(t.takerPoints) / t.taken : 0.0);
  if (belote) {
    std::printf("  blunders: %d master aces thrown on the partner's trick, %d tens under the partner's ace,"
                " %d aces or tens given to the opponents\n",
                t.blunders[0], t.blunders[1], t.blunders[2]);
  } else {
    std::printf("  contracts made of taken: petite %d of %d, garde %d of %d, garde sans %d of %d, garde contre %d of"
                " %d; %d kings led into the taker's void, %d Petits caught, %d handfuls shown (%d by the side that"
                " lost)\n",
                t.madeByContract[1], t.byContract[1], t.madeByContract[2], t.byContract[2], t.madeByContract[3],
                t.byContract[3], t.madeByContract[4], t.byContract[4], t.blunders[0], t.petitCaught, t.handfuls,
                t.handfulsLost);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The computer seats by their rules alone, unless the environment sets the search's deals.
  setenv("CARDTABLE_SEARCH_SAMPLES", "0", 0);
  const std::string gameFolder = argc > 1 ? argv[1] : GAME_FOLDER;
  const int deals = argc > 2 ? std::atoi(argv[2]) : 2000;
  char name[] = "/tmp/bench_bidding_XXXXXX";
  const std::string folder = mkdtemp(name) ? name : "";
  mkdir((folder + "/games").c_str(), 0755);
  mkdir((folder + "/games/fr").c_str(), 0755);
  bool ok = true;
  for (const char* game : {"belote", "tarot"}) {
    const bool belote = std::string(game) == "belote";
    std::string ours = ReadText(gameFolder + "/games/fr/" + game + ".pl");
    std::string reference = ours;
    if (!WithReferenceAI(reference, std::string(REFERENCE_FOLDER) + "/" + game + "_ai_reference.txt") ||
        !OneCountedDeal(ours, game) || !OneCountedDeal(reference, game)) {
      std::fprintf(stderr, "%s: the script or its reference has another shape\n", game);
      ok = false;
      continue;
    }
    std::ofstream(folder + "/games/fr/ours.pl", std::ios::binary) << ours;
    std::ofstream(folder + "/games/fr/reference.pl", std::ios::binary) << reference;
    Tally now, before;
    if (!PlayDeals(folder, "reference", belote, deals, before) || !PlayDeals(folder, "ours", belote, deals, now)) {
      ok = false;
      continue;
    }
    Report(game, "reference", before, belote);
    Report(game, "ours", now, belote);
  }
  std::system(("rm -rf '" + folder + "'").c_str());
  return ok ? 0 : 1;
}
