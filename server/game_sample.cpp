// Deals as a seat might find them: the cards it does not know dealt again, kept only when the
// moves of the deal so far stay the moves the action program accepts.
#include <algorithm>
#include <numeric>

#include "server/game.h"
#include "server/script/program.h"

namespace {

// Each container's card ids, sorted, with the ids read through faceOf.
std::vector<std::vector<int>> PlacesOf(const Game& game, const std::vector<int>& faceOf) {
  std::vector<std::vector<int>> places(static_cast<size_t>(game.GetNbContainers()));
  for (int c = 0; c < game.GetNbContainers(); c++) {
    const Container* container = game.GetContainer(c);
    for (int i = 0; i < container->GetSize(); i++) {
      const int id = container->GetCard(i)->GetId();
      places[c].push_back(id >= 0 && id < static_cast<int>(faceOf.size()) ? faceOf[id] : id);
    }
    std::sort(places[c].begin(), places[c].end());
  }
  return places;
}

}  // namespace

std::unique_ptr<Game> Game::SampleForSeat(int seat, RandomGenerator& draw, int tries) const {
  if (!dealStart || seat < 0 || seat >= GetNbPlayers() || seat >= 64) return nullptr;
  const uint64_t bit = uint64_t{1} << seat;
  // The cards by id, and the ids the seat does not know.
  std::vector<const Card*> cardOf(static_cast<size_t>(std::max(nextCardId, 0)), nullptr);
  std::vector<int> unknown;
  for (const auto& c : containers)
    for (int i = 0; i < c->GetSize(); i++) {
      const Card* card = c->GetCard(i);
      const int id = card->GetId();
      if (id < 0 || id >= nextCardId || cardOf[id]) continue;  // such a card stays where it is
      cardOf[id] = card;
      if (!(card->GetKnownTo() & bit)) unknown.push_back(id);
    }

  Game* const outer = CurrentGame;
  std::unique_ptr<Game> sample;
  for (int t = 0; t < tries && !sample; t++) {
    // The card that lies where card id lies now is faceOf[id]. The draw starts from the unknown
    // cards in the order of their ids, so that where they really lie plays no part in it.
    std::vector<int> drawn = unknown;
    std::sort(drawn.begin(), drawn.end());
    for (int i = static_cast<int>(drawn.size()) - 1; i > 0; i--) std::swap(drawn[i], drawn[draw.Below(i + 1)]);
    std::vector<int> faceOf(cardOf.size());
    std::iota(faceOf.begin(), faceOf.end(), 0);
    for (size_t k = 0; k < unknown.size(); k++) faceOf[unknown[k]] = drawn[k];

    std::unique_ptr<Game> replay = dealStart->Copy();
    for (const auto& c : replay->containers)
      for (int i = 0; i < c->GetSize(); i++) {
        Card* card = c->GetCard(i);
        const int id = card->GetId();
        if (id >= 0 && id < static_cast<int>(faceOf.size()) && faceOf[id] != id && cardOf[faceOf[id]])
          card->TakeFaceOf(*cardOf[faceOf[id]]);
      }
    if (replay->ReplayDeal(dealSteps, faceOf) && PlacesOf(*replay, {}) == PlacesOf(*this, faceOf))
      sample = std::move(replay);
  }
  CurrentGame = outer;
  return sample;
}

bool Game::ReplayDeal(const std::vector<DealStep>& steps, const std::vector<int>& faceOf) {
  const SeparateRuns separate;
  StartDeal();
  for (const DealStep& step : steps)
    if (!ReplayStep(step, faceOf)) return false;
  return true;
}

bool Game::ReplayStep(const DealStep& step, const std::vector<int>& faceOf) {
  RuleAction& R = *ruleAction;
  if (R.endGame != 0 || R.player != step.seat) return false;
  MakeCurrent();
  R.currentPlayer = step.seat;
  // The computer program sees the deal go by as it did, though its move is the one made.
  if (step.computer) PlayAI();
  R.type = step.type;
  R.container = step.container;
  R.card = -1;
  if (step.cardId != -1) {
    const Container* c = GetContainer(step.container);
    const int id = step.cardId >= 0 && step.cardId < static_cast<int>(faceOf.size()) ? faceOf[step.cardId] : step.cardId;
    R.card = c ? c->IndexOfId(id) : -1;
    if (R.card == -1) return false;
  }
  R.clic = step.clic;
  R.dialogAnswer = step.dialogAnswer;
  R.accept = step.accept;
  R.variable1 = step.variables[0];
  R.variable2 = step.variables[1];
  R.variable3 = step.variables[2];
  R.variable4 = step.variables[3];
  R.variable5 = step.variables[4];
  Play();
  if (R.accept != step.accepted) return false;
  PassTurn();
  return true;
}
