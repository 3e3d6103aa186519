#include "server/card_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "server/game.h"
#include "server/script/program.h"
#include "server/trace.h"

namespace {

// The way computer seats play a card.
constexpr int CardClic = 2;
// Draws tried for each deal before the deal is given up.
constexpr int DrawsPerSample = 50;
// Each run of the search's copies (one computer's choice, one judgement) has this budget.
constexpr int64_t CopyRunBudget = 1000000;
// The run that calls the search is charged one instruction for this many that its copies ran, so
// that a loop of searches ends with that run's budget.
constexpr uint64_t CopyInstructionsPerCharge = 16;

// What the deal brought the seat's team against the other teams' mean.
double DealValue(const Game& before, const Game& after, int team) {
  double own = 0, others = 0;
  const int teams = after.GetNbTeams();
  for (int t = 0; t < teams; t++) {
    const int gain = after.GetTeam(t)->GetTotal() - before.GetTeam(t)->GetTotal();
    if (t == team) own = gain;
    else others += gain;
  }
  return teams > 1 ? own - others / (teams - 1) : own;
}

// The move is judged as the seat makes it: a human's click or a computer's move.
int MoveType(const Player& player) { return player.GetKind() == PlayerHuman ? 1 : 2; }

thread_local SearchTally Tally;

// The seat to play on the copy plays the card of that id from its container: true when that
// card left it. The action program may take a card without accepting the move (the last card of
// a trick hands the turn to its winner) or play another card than a computer's refused one.
bool PlaysCard(Game& copy, int container, int id, int type) {
  const Container* from = copy.GetContainer(container);
  const int at = from->IndexOfId(id);
  copy.PlayMove(container, at, CardClic, type);
  return at != -1 && from->IndexOfId(id) == -1;
}

// True when a card's gains over the program's own card, summed over the deals with their squares,
// are above zero by more than twice their standard error: the search is sure enough of it to
// overrule the program's rules.
bool ClearlyBetter(double gains, double squaredGains, int deals) {
  if (deals < 2 || gains <= 0) return false;
  const double mean = gains / deals;
  const double variance = std::max(0.0, (squaredGains / deals - mean * mean) * deals / (deals - 1));
  return mean > 2 * std::sqrt(variance / deals);
}

int Search(const Game& game, int seat, const SearchBudget& budget) {
  const Player* player = game.GetPlayer(seat);
  const Container* own = player ? game.GetContainer(player->GetContainer()) : nullptr;
  if (!own || game.GetRuleAction()->player != seat) return -1;
  Tally.searches++;
  const int ownIndex = player->GetContainer();
  const int type = MoveType(*player);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(std::clamp(budget.milliseconds, 0, MaxSearchMilliseconds));
  const int samples = std::clamp(budget.samples, 0, MaxSearchSamples);

  const std::vector<int> legal = LegalCards(game, seat);
  if (legal.empty()) {
    Tally.noneAccepted++;
    Trace(1, "game %s: the action program accepts none of seat %d's cards, nothing to search", game.GetId(), seat);
    return -1;
  }
  RandomGenerator draw;
  draw.Seed(budget.seed);
  std::vector<double> total(legal.size(), 0.0);
  // What each card gained over the program's own card, deal by deal, and the squares.
  const Card* preferred = own->GetCard(budget.preferred);
  const auto chosen = preferred ? std::find(legal.begin(), legal.end(), preferred->GetId()) : legal.end();
  std::vector<double> gains(legal.size(), 0.0), squaredGains(legal.size(), 0.0);
  int played = 0, drawn = 0;
  const int team = game.GetPlayerTeam(seat);
  SampleLessons lessons;
  for (int n = 0; n < samples && std::chrono::steady_clock::now() < deadline; n++) {
    std::unique_ptr<Game> sample = game.SampleForSeat(seat, draw, DrawsPerSample, &lessons);
    drawn++;
    if (!sample) continue;
    const uint32_t playSeed = static_cast<uint32_t>(draw.Next()) << 15 | static_cast<uint32_t>(draw.Next());
    std::vector<double> values(legal.size(), 0.0);
    bool whole = true;
    for (size_t k = 0; k < legal.size() && whole; k++) {
      std::unique_ptr<Game> playout = sample->Copy();
      playout->random.Seed(playSeed);
      if (!PlaysCard(*playout, ownIndex, legal[k], type)) {
        whole = false;  // the sample judges the seat's move otherwise than the table does
        break;
      }
      playout->PlayOutDeal();
      values[k] = DealValue(*sample, *playout, team);
      whole = std::chrono::steady_clock::now() < deadline || k + 1 == legal.size();
    }
    if (!whole) continue;
    for (size_t k = 0; k < legal.size(); k++) {
      total[k] += values[k];
      if (chosen == legal.end()) continue;
      const double gain = values[k] - values[static_cast<size_t>(chosen - legal.begin())];
      gains[k] += gain;
      squaredGains[k] += gain * gain;
    }
    played++;
  }
  Tally.deals += static_cast<uint64_t>(played);
  if (!played) Tally.withoutDeal++;
  if (!played && drawn) return -1;  // no deal drawn replays the deal so far: nothing to judge by
  const size_t best = played ? static_cast<size_t>(std::max_element(total.begin(), total.end()) - total.begin()) : 0;
  if (chosen != legal.end() && !ClearlyBetter(gains[best], squaredGains[best], played)) return budget.preferred;
  return own->IndexOfId(legal[best]);
}

}  // namespace

std::vector<int> LegalCards(const Game& game, int seat) {
  std::vector<int> legal;
  const Player* player = game.GetPlayer(seat);
  const Container* own = player ? game.GetContainer(player->GetContainer()) : nullptr;
  if (!own || game.GetRuleAction()->player != seat) return legal;
  const SeparateRuns separate(CopyRunBudget);
  for (int i = 0; i < own->GetSize(); i++) {
    std::unique_ptr<Game> trial = game.Copy();
    if (PlaysCard(*trial, player->GetContainer(), own->GetCard(i)->GetId(), MoveType(*player)))
      legal.push_back(own->GetCard(i)->GetId());
  }
  return legal;
}

SearchTally& ThreadSearchTally() { return Tally; }

int SearchSampleLimit() {
  const char* text = std::getenv("CARDTABLE_SEARCH_SAMPLES");
  if (!text || !*text) return -1;
  char* end = nullptr;
  const long limit = std::strtol(text, &end, 10);
  if (*end != 0 || limit < 0 || limit > MaxSearchSamples) return -1;
  return static_cast<int>(limit);
}

int SearchCard(const Game& game, int seat, const SearchBudget& budget) {
  if (game.IsCopy()) return -1;
  const uint64_t spentBefore = SeparateRunInstructions();
  const uint64_t searchesBefore = Tally.searches;
  const auto start = std::chrono::steady_clock::now();
  int chosen;
  {
    const SeparateRuns separate(CopyRunBudget);
    chosen = Search(game, seat, budget);
  }
  if (Tally.searches != searchesBefore) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    Tally.byMillisecond[std::min<int64_t>(spent.count(), SearchTimeCounts - 1)]++;
  }
  ChargeRunInstructions(static_cast<int64_t>((SeparateRunInstructions() - spentBefore) / CopyInstructionsPerCharge));
  return chosen;
}
