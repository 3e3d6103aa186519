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

// Tries to move a drawn card out of a place it is kept out of.
constexpr int SwapsPerExcludedCard = 8;

// The unseen cards as they lie now, each with its place, and the card drawn for each.
struct Draw {
  std::vector<int> slots;   // the ids of the unseen cards, in the order of the containers
  std::vector<int> places;  // the container of each slot
  std::vector<int> drawn;   // the card drawn for each slot

  bool Allowed(const SampleLessons* lessons, size_t slot, int id) const {
    return !lessons || !lessons->Excludes(id, places[slot]);
  }
  // Swaps the cards of two slots when neither lands where it is kept out.
  bool SwapIfAllowed(const SampleLessons* lessons, size_t a, size_t b) {
    if (places[a] == places[b] || !Allowed(lessons, a, drawn[b]) || !Allowed(lessons, b, drawn[a])) return false;
    std::swap(drawn[a], drawn[b]);
    return true;
  }
  // Moves the cards drawn into a place they are kept out of to other places, as far as swaps allow.
  void Respect(const SampleLessons* lessons, RandomGenerator& draw) {
    if (!lessons || lessons->excluded.empty() || slots.size() < 2) return;
    const int n = static_cast<int>(slots.size());
    for (size_t k = 0; k < slots.size(); k++)
      for (int t = 0; t < SwapsPerExcludedCard && !Allowed(lessons, k, drawn[k]); t++)
        SwapIfAllowed(lessons, k, static_cast<size_t>(draw.Below(n)));
  }
  std::vector<int> FaceOf(size_t cards) const {
    std::vector<int> faceOf(cards);
    std::iota(faceOf.begin(), faceOf.end(), 0);
    for (size_t k = 0; k < slots.size(); k++) faceOf[slots[k]] = drawn[k];
    return faceOf;
  }
};

}  // namespace

bool SampleLessons::Excludes(int id, int container) const {
  return std::find(excluded.begin(), excluded.end(), std::make_pair(id, container)) != excluded.end();
}

std::unique_ptr<Game> Game::SampleForSeat(int seat, RandomGenerator& draw, int tries, SampleLessons* lessons) const {
  if (!dealStart || seat < 0 || seat >= GetNbPlayers() || seat >= 64) return nullptr;
  const uint64_t bit = uint64_t{1} << seat;
  // The cards by id, and the ids the seat does not know: it has not seen them this deal.
  std::vector<const Card*> cardOf(static_cast<size_t>(std::max(nextCardId, 0)), nullptr);
  Draw d;
  for (int c = 0; c < GetNbContainers(); c++)
    for (int i = 0; i < containers[c]->GetSize(); i++) {
      const Card* card = containers[c]->GetCard(i);
      const int id = card->GetId();
      if (id < 0 || id >= nextCardId || cardOf[id]) continue;  // such a card stays where it is
      cardOf[id] = card;
      if (!((card->GetKnownTo() | card->GetSeenBy()) & bit)) {
        d.slots.push_back(id);
        d.places.push_back(c);
      }
    }

  Game* const outer = CurrentGame;
  std::unique_ptr<Game> sample;
  bool fresh = true;  // the next try draws anew, else it tries the draw moved after a failure
  size_t reachedBefore = 0;  // the furthest step the draw reached
  int movedSlot = -1, movedCard = -1;
  for (int t = 0; t < tries && !sample; t++) {
    if (fresh) {
      // The draw starts from the unknown cards in the order of their ids, so that where they
      // really lie plays no part in it.
      d.drawn = d.slots;
      std::sort(d.drawn.begin(), d.drawn.end());
      for (int i = static_cast<int>(d.drawn.size()) - 1; i > 0; i--) std::swap(d.drawn[i], d.drawn[draw.Below(i + 1)]);
      d.Respect(lessons, draw);
      reachedBefore = 0;
      movedSlot = -1;
    }
    // The card that lies where card id lies now is faceOf[id].
    const std::vector<int> faceOf = d.FaceOf(cardOf.size());
    std::unique_ptr<Game> replay = dealStart->Copy();
    for (const auto& c : replay->containers)
      for (int i = 0; i < c->GetSize(); i++) {
        Card* card = c->GetCard(i);
        const int id = card->GetId();
        if (id >= 0 && id < static_cast<int>(faceOf.size()) && faceOf[id] != id && cardOf[faceOf[id]])
          card->TakeFaceOf(*cardOf[faceOf[id]]);
      }
    const size_t reached = replay->ReplayDeal(dealSteps, faceOf);
    if (reached == dealSteps.size() && PlacesOf(*replay, {}) == PlacesOf(*this, faceOf)) {
      sample = std::move(replay);
      break;
    }
    // The card moved out of its place last time let the history go further: it is kept out.
    if (lessons && movedSlot != -1 && reached > reachedBefore && !lessons->Excludes(movedCard, d.places[movedSlot]))
      lessons->excluded.emplace_back(movedCard, d.places[movedSlot]);
    reachedBefore = std::max(reachedBefore, reached);
    fresh = true;
    if (!lessons || reached == dealSteps.size()) continue;
    // Next, the unseen card the failing step moved goes to another place, or else one unseen card
    // of the hand of the seat whose step failed.
    const DealStep& step = dealSteps[reached];
    const auto moved = std::find(d.slots.begin(), d.slots.end(), step.cardId);
    const Player* failing = GetPlayer(step.seat);
    const int hand = failing ? failing->GetContainer() : -1;
    std::vector<size_t> inHand;
    for (size_t k = 0; k < d.slots.size(); k++)
      if (d.places[k] == hand) inHand.push_back(k);
    if (moved == d.slots.end() && inHand.empty()) continue;
    const size_t from = moved != d.slots.end() ? static_cast<size_t>(moved - d.slots.begin())
                                               : inHand[static_cast<size_t>(draw.Below(static_cast<int>(inHand.size())))];
    std::vector<size_t> elsewhere;
    for (size_t k = 0; k < d.slots.size(); k++)
      if (d.places[k] != d.places[from]) elsewhere.push_back(k);
    if (elsewhere.empty()) continue;
    const int card = d.drawn[from];
    for (int s = 0; s < SwapsPerExcludedCard && fresh; s++)
      fresh = !d.SwapIfAllowed(lessons, from, elsewhere[static_cast<size_t>(draw.Below(static_cast<int>(elsewhere.size())))]);
    movedSlot = fresh ? -1 : static_cast<int>(from);
    movedCard = card;
  }
  CurrentGame = outer;
  return sample;
}

size_t Game::ReplayDeal(const std::vector<DealStep>& steps, const std::vector<int>& faceOf) {
  const SeparateRuns separate;
  StartDeal();
  size_t replayed = 0;
  while (replayed < steps.size() && ReplayStep(steps[replayed], faceOf)) replayed++;
  return replayed;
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
  const Container* from = GetContainer(step.container);
  int id = -1;
  if (step.cardId != -1) {
    id = step.cardId >= 0 && step.cardId < static_cast<int>(faceOf.size()) ? faceOf[step.cardId] : step.cardId;
    R.card = from ? from->IndexOfId(id) : -1;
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
  // A computer's card that the action program replaced by another is a different move.
  if (step.cardId != -1 && (from->IndexOfId(id) == -1) != step.cardLeft) return false;
  PassTurn();
  return true;
}
