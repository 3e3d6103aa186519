#include "server/card_search.h"

#include <algorithm>
#include <chrono>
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

int Search(const Game& game, int seat, const SearchBudget& budget) {
  const std::vector<int> legal = LegalCards(game, seat);
  if (legal.empty()) {
    Trace(1, "game %s: the action program accepts none of seat %d's cards, nothing to search", game.GetId(), seat);
    return -1;
  }
  const Player* player = game.GetPlayer(seat);
  const int ownIndex = player->GetContainer();
  const Container* own = game.GetContainer(ownIndex);
  const int type = MoveType(*player);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(std::clamp(budget.milliseconds, 0, MaxSearchMilliseconds));
  const int samples = std::clamp(budget.samples, 0, MaxSearchSamples);

  RandomGenerator draw;
  draw.Seed(budget.seed);
  std::vector<double> total(legal.size(), 0.0);
  int played = 0;
  const int team = game.GetPlayerTeam(seat);
  for (int n = 0; n < samples && std::chrono::steady_clock::now() < deadline; n++) {
    std::unique_ptr<Game> sample = game.SampleForSeat(seat, draw, DrawsPerSample);
    if (!sample) continue;
    const uint32_t playSeed = static_cast<uint32_t>(draw.Next()) << 15 | static_cast<uint32_t>(draw.Next());
    std::vector<double> values(legal.size(), 0.0);
    bool whole = true;
    for (size_t k = 0; k < legal.size() && whole; k++) {
      std::unique_ptr<Game> playout = sample->Copy();
      playout->random.Seed(playSeed);
      const int at = playout->GetContainer(ownIndex)->IndexOfId(legal[k]);
      if (!playout->PlayMove(ownIndex, at, CardClic, type)) {
        whole = false;  // the sample judges the seat's move otherwise than the table does
        break;
      }
      playout->PlayOutDeal();
      values[k] = DealValue(*sample, *playout, team);
      whole = std::chrono::steady_clock::now() < deadline || k + 1 == legal.size();
    }
    if (!whole) continue;
    for (size_t k = 0; k < legal.size(); k++) total[k] += values[k];
    played++;
  }
  const size_t best = played ? static_cast<size_t>(std::max_element(total.begin(), total.end()) - total.begin()) : 0;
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
    if (trial->PlayMove(player->GetContainer(), i, CardClic, MoveType(*player))) legal.push_back(own->GetCard(i)->GetId());
  }
  return legal;
}

int SearchCard(const Game& game, int seat, const SearchBudget& budget) {
  if (game.IsCopy()) return -1;
  const uint64_t spentBefore = SeparateRunInstructions();
  int chosen;
  {
    const SeparateRuns separate(CopyRunBudget);
    chosen = Search(game, seat, budget);
  }
  ChargeRunInstructions(static_cast<int64_t>((SeparateRunInstructions() - spentBefore) / CopyInstructionsPerCharge));
  return chosen;
}
