// Deals as a seat might find them: the cards it does not know dealt again where the deal's history
// lets them lie, kept only when the moves of the deal so far stay the moves the action program
// accepts.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <map>
#include <numeric>

#include "server/game.h"
#include "server/script/program.h"

namespace {

// The card ids at each spot of the table, sorted, with the ids read through faceOf. A seat sees
// where a card lies, not which container holds it: containers on one spot (a pile whose owner is
// hidden, laid on the pile it looks like) are one place, so that a drawn deal is not kept or
// thrown out by what the seat could not tell apart.
std::map<std::array<int, 3>, std::vector<int>> PlacesOf(const Game& game, const std::vector<int>& faceOf) {
  std::map<std::array<int, 3>, std::vector<int>> places;
  for (int c = 0; c < game.GetNbContainers(); c++) {
    const Container* container = game.GetContainer(c);
    const Vec3i at = container->GetPosition();
    std::vector<int>& place = places[{at.x, at.y, at.z}];
    for (int i = 0; i < container->GetSize(); i++) {
      const int id = container->GetCard(i)->GetId();
      place.push_back(id >= 0 && id < static_cast<int>(faceOf.size()) ? faceOf[id] : id);
    }
  }
  for (auto& [at, ids] : places) std::sort(ids.begin(), ids.end());
  return places;
}

// Gives each unseen card a slot (drawn[k] for slots[k]) where the lessons do not keep it out:
// the cards start in the order of their ids, so that where they really lie plays no part, and are
// shuffled; the cards with the fewest slots open to them come first, each to a free slot drawn
// among those open to it. A card left without one takes the slot of a placed card that can move
// to a free slot open to it, or else any free slot, and the replay judges.
std::vector<int> PlaceCards(const std::vector<int>& slots, const SampleLessons* lessons, RandomGenerator& draw) {
  std::vector<int> cards = slots;
  std::sort(cards.begin(), cards.end());
  for (int i = static_cast<int>(cards.size()) - 1; i > 0; i--) std::swap(cards[i], cards[draw.Below(i + 1)]);
  if (!lessons || lessons->excluded.empty()) return cards;
  const size_t n = slots.size();
  const auto open = [&](int card, size_t k) { return !lessons->Excludes(card, slots[k]); };
  std::vector<size_t> openCount(n, 0);
  for (size_t i = 0; i < n; i++)
    for (size_t k = 0; k < n; k++) openCount[i] += open(cards[i], k);
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return openCount[a] < openCount[b]; });
  std::vector<int> drawn(n, -1);
  std::vector<size_t> choices;
  const auto drawFrom = [&](const std::vector<size_t>& from) {
    return from[static_cast<size_t>(draw.Below(static_cast<int>(from.size())))];
  };
  for (size_t i : order) {
    const int card = cards[i];
    choices.clear();
    for (size_t k = 0; k < n; k++)
      if (drawn[k] == -1 && open(card, k)) choices.push_back(k);
    if (!choices.empty()) {
      drawn[drawFrom(choices)] = card;
      continue;
    }
    bool placed = false;
    for (size_t t = 0; t < n && !placed; t++) {
      if (drawn[t] == -1 || !open(card, t)) continue;
      for (size_t k = 0; k < n && !placed; k++)
        if (drawn[k] == -1 && open(drawn[t], k)) {
          drawn[k] = drawn[t];
          drawn[t] = card;
          placed = true;
        }
    }
    if (placed) continue;
    for (size_t k = 0; k < n; k++)
      if (drawn[k] == -1) choices.push_back(k);
    drawn[drawFrom(choices)] = card;
  }
  return drawn;
}

// A copy of the deal's start on which each card id lies where faceOf puts it: the card that lies
// where card id lies now is faceOf[id].
std::unique_ptr<Game> DealtThrough(const Game& start, const std::vector<int>& faceOf,
                                   const std::vector<const Card*>& cardOf) {
  std::unique_ptr<Game> copy = start.Copy();
  for (int c = 0; c < copy->GetNbContainers(); c++) {
    const Container* container = copy->GetContainer(c);
    for (int i = 0; i < container->GetSize(); i++) {
      Card* card = container->GetCard(i);
      const int id = card->GetId();
      if (id >= 0 && id < static_cast<int>(faceOf.size()) && faceOf[id] != id && cardOf[faceOf[id]])
        card->TakeFaceOf(*cardOf[faceOf[id]]);
    }
  }
  return copy;
}

bool InPool(const std::vector<int>& pool, int id) { return std::binary_search(pool.begin(), pool.end(), id); }

}  // namespace

void ToldOf(const RuleAction& R, int (&told)[ToldWords]) {
  const int words[ToldWords] = {R.atout,         R.contrat,      R.mainHasPlay,   R.firstPlayer,
                                R.startPlayer,   R.mainPlayer,   R.bestPlayer,    R.bestCardGroup,
                                R.bestCardValue, R.playGroup,    R.playValue};
  std::copy(words, words + ToldWords, told);
}

bool SampleLessons::Excludes(int card, int slot) const {
  return card >= 0 && slot >= 0 && card < cards && slot < cards && !excluded.empty() &&
         excluded[static_cast<size_t>(card) * static_cast<size_t>(cards) + static_cast<size_t>(slot)];
}

void SampleLessons::Exclude(int card, int slot) {
  if (card < 0 || slot < 0 || card >= cards || slot >= cards) return;
  if (excluded.empty()) excluded.assign(static_cast<size_t>(cards) * static_cast<size_t>(cards), 0);
  char& out = excluded[static_cast<size_t>(card) * static_cast<size_t>(cards) + static_cast<size_t>(slot)];
  if (!out && !steps.empty()) steps.back().excluded.emplace_back(card, slot);
  out = 1;
}

bool SampleLessons::Asked(size_t step) const {
  return std::any_of(steps.begin(), steps.end(), [step](const StepLessons& s) { return s.step == step; });
}

std::vector<size_t> SampleLessons::AskedSteps() const {
  std::vector<size_t> asked;
  for (const StepLessons& s : steps) asked.push_back(s.step);
  return asked;
}

void SampleLessons::KeepLasting() {
  steps.erase(std::remove_if(steps.begin(), steps.end(), [](const StepLessons& s) { return !s.whole || !s.lasting; }),
              steps.end());
  excluded.clear();
  if (steps.empty()) return;
  excluded.assign(static_cast<size_t>(cards) * static_cast<size_t>(cards), 0);
  for (const StepLessons& s : steps)
    for (const auto& [card, slot] : s.excluded)
      excluded[static_cast<size_t>(card) * static_cast<size_t>(cards) + static_cast<size_t>(slot)] = 1;
}

std::vector<int> Game::UnseenBy(int seat) const {
  std::vector<int> pool;
  if (seat < 0 || seat >= 64) return pool;
  const uint64_t bit = uint64_t{1} << seat;
  std::vector<char> met(static_cast<size_t>(std::max(nextCardId, 0)), 0);
  for (int c = 0; c < GetNbContainers(); c++)
    for (int i = 0; i < containers[c]->GetSize(); i++) {
      const Card* card = containers[c]->GetCard(i);
      const int id = card->GetId();
      if (id < 0 || id >= nextCardId || met[id]) continue;
      met[id] = 1;
      if (!((card->GetKnownTo() | card->GetSeenBy()) & bit)) pool.push_back(id);
    }
  std::sort(pool.begin(), pool.end());
  return pool;
}

SampleLessons Game::LessonsOfSeat(int seat) const {
  SampleLessons none;
  none.cards = nextCardId;
  if (playsOneDeal || !dealStart || seat < 0 || seat >= GetNbPlayers() || static_cast<size_t>(seat) >= seatLessons.size())
    return none;
  const SeatLessons& kept = seatLessons[static_cast<size_t>(seat)];
  const std::vector<int> pool = UnseenBy(seat);
  // A card the seat saw and has lost sight of since (a pack shuffled out of its sight) may lie
  // anywhere again, which nothing learnt beside it allowed for.
  if (kept.deal != dealsStarted || kept.steps > dealSteps.size() || kept.learnt.cards != nextCardId ||
      !std::includes(kept.pool.begin(), kept.pool.end(), pool.begin(), pool.end()))
    return none;
  if (kept.steps == dealSteps.size() && kept.pool == pool) return kept.startedFrom;
  SampleLessons carried = kept.learnt;
  carried.KeepLasting();
  return carried;
}

void Game::KeepLessons(int seat, const SampleLessons& startedFrom, const SampleLessons& learnt) const {
  if (playsOneDeal || !dealStart || seat < 0 || seat >= GetNbPlayers()) return;
  if (seatLessons.size() <= static_cast<size_t>(seat)) seatLessons.resize(static_cast<size_t>(seat) + 1);
  SeatLessons& kept = seatLessons[static_cast<size_t>(seat)];
  kept.deal = dealsStarted;
  kept.steps = dealSteps.size();
  kept.pool = UnseenBy(seat);
  kept.startedFrom = startedFrom;
  kept.learnt = learnt;
}

void Game::NoteShown(int card, uint64_t seats, int from) {
  if (!playsOneDeal) {
    if (!dealStart || !seats) return;
    // A deal that shows cards past this many times keeps no history, as one with too many steps.
    constexpr size_t MaxDealShown = 1000000;
    if (dealShown.size() == MaxDealShown) {
      dealStart.reset();
      dealSteps.clear();
      dealShown.clear();
      return;
    }
    dealShown.push_back({dealSteps.size(), card, seats});
    return;
  }
  ShownToSeat* check = shownCheck;
  if (!check || !(seats & check->seat) || check->differs) return;
  const bool asSeen = check->next < check->expected.size() && check->expected[check->next].first == check->step &&
                      (check->expected[check->next].second == -1 ? InPool(*check->unseen, card)
                                                                 : check->expected[check->next].second == card);
  if (asSeen) {
    check->next++;
    return;
  }
  check->differs = true;
  check->from = from;
}

std::unique_ptr<Game> Game::SampleForSeat(int seat, RandomGenerator& draw, int tries, SampleLessons* lessons,
                                          const std::chrono::steady_clock::time_point* deadline) const {
  if (!dealStart || seat < 0 || seat >= GetNbPlayers() || seat >= 64) return nullptr;
  const uint64_t bit = uint64_t{1} << seat;
  // The cards by id, and the ids the seat does not know: it has not seen them this deal.
  std::vector<const Card*> cardOf(static_cast<size_t>(std::max(nextCardId, 0)), nullptr);
  std::vector<int> slots;
  for (int c = 0; c < GetNbContainers(); c++)
    for (int i = 0; i < containers[c]->GetSize(); i++) {
      const Card* card = containers[c]->GetCard(i);
      const int id = card->GetId();
      if (id < 0 || id >= nextCardId || cardOf[id]) continue;  // such a card stays where it is
      cardOf[id] = card;
      if (!((card->GetKnownTo() | card->GetSeenBy()) & bit)) slots.push_back(id);
    }
  std::vector<int> pool = slots;
  std::sort(pool.begin(), pool.end());
  // What the deal showed the seat, which every replay must show it again.
  ShownToSeat shown;
  shown.seat = bit;
  shown.unseen = &pool;
  for (const CardShown& s : dealShown)
    if (s.seats & bit) shown.expected.emplace_back(s.step, InPool(pool, s.card) ? -1 : s.card);
  if (lessons && lessons->cards != nextCardId) {
    lessons->steps.clear();
    lessons->excluded.clear();
    lessons->cards = nextCardId;
  }

  Game* const outer = CurrentGame;
  std::unique_ptr<Game> sample;
  // The fewest answers heard that a draw replaying the deal gave otherwise, and whether the
  // search for a draw that gives them all is over.
  int fewestMissed = std::numeric_limits<int>::max();
  int64_t nearest = 0;
  bool kept = false, sampleJudged = false;
  for (int t = 0; t < tries && !kept && !(deadline && std::chrono::steady_clock::now() >= *deadline); t++) {
    if (sample && lessons->answerDraws <= 0) break;  // the best draw so far stands
    const std::vector<int> drawn = PlaceCards(slots, lessons, draw);
    std::vector<int> faceOf(cardOf.size()), slotOf(cardOf.size());
    std::iota(faceOf.begin(), faceOf.end(), 0);
    std::iota(slotOf.begin(), slotOf.end(), 0);
    for (size_t k = 0; k < slots.size(); k++) {
      faceOf[slots[k]] = drawn[k];
      slotOf[drawn[k]] = slots[k];
    }
    std::unique_ptr<Game> replay = DealtThrough(*dealStart, faceOf, cardOf);
    const bool judged = lessons && lessons->answerDraws > 0;
    HeardAnswers heard{seat, sample ? fewestMissed : std::numeric_limits<int>::max()};
    const size_t reached =
        replay->ReplayDeal(dealSteps, faceOf, dealSteps.size(), judged ? &heard : nullptr, &shown);
    if (lessons && shown.refused) lessons->shownOtherwise++;
    const bool fartherThanKept =
        sample && (heard.missed > fewestMissed || (heard.missed == fewestMissed && heard.distance >= nearest));
    if (judged && fartherThanKept) {  // gives the answers heard no better than a draw kept
      lessons->answerDraws--;
      continue;
    }
    if (reached == dealSteps.size()) {
      if (PlacesOf(*replay, {}) != PlacesOf(*this, faceOf)) continue;
      sample = std::move(replay);
      nearest = heard.distance;
      fewestMissed = heard.missed;
      sampleJudged = judged;
      kept = !judged || heard.missed == 0;
      if (judged) lessons->answerDraws--;
      continue;
    }
    // A replay cut short by the answers heard was not refused by the action program: its step
    // teaches nothing of where cards may lie.
    if (!lessons || heard.missed > heard.missLimit) continue;
    if (lessons->Asked(reached)) continue;
    LearnStep(reached, pool, faceOf, slotOf, cardOf, *lessons, deadline, shown, shown.refused ? shown.from : -1);
  }
  CurrentGame = outer;
  if (sample && sampleJudged) {
    lessons->judgedDraws++;
    lessons->agreeingDraws += fewestMissed == 0;
  }
  return sample;
}

void Game::LearnStep(size_t at, const std::vector<int>& pool, const std::vector<int>& faceOf,
                     const std::vector<int>& slotOf, const std::vector<const Card*>& cardOf,
                     SampleLessons& lessons, const std::chrono::steady_clock::time_point* deadline,
                     ShownToSeat& shown, int shownFrom) const {
  const SeparateRuns separate;
  const auto late = [deadline] { return deadline && std::chrono::steady_clock::now() >= *deadline; };
  lessons.steps.push_back({at, false, {}, false});
  StepLessons& learnt = lessons.steps.back();
  std::unique_ptr<Game> before = DealtThrough(*dealStart, faceOf, cardOf);
  if (before->ReplayDeal(dealSteps, faceOf, at, nullptr, &shown) != at || shown.differs) return;
  const size_t shownBefore = shown.next;
  const DealStep& step = dealSteps[at];
  // The step on a probe as the action program judges it and as the seat saw it, leaving the
  // record words every computer is handed as the table had them.
  const auto takes = [&](Game& probe, const std::vector<int>& faces) {
    shown.next = shownBefore;
    shown.step = at;
    shown.differs = false;
    probe.shownCheck = &shown;
    bool taken = probe.ReplayStep(step, faces, true) && shown.AsSeenThrough(at);
    probe.shownCheck = nullptr;
    if (!taken) return false;
    int told[ToldWords];
    ToldOf(*probe.ruleAction, told);
    return std::equal(told, told + ToldWords, step.told);
  };
  // The place asked about: the one a card was shown from otherwise than the seat saw it, else the
  // one the move came from.
  const int asked = shownFrom != -1 ? shownFrom : step.container;
  const Container* from = before->GetContainer(asked);
  if (!from) return;
  const bool movesCard = step.cardId >= 0 && step.cardId < static_cast<int>(faceOf.size());
  const int moved = movesCard ? faceOf[step.cardId] : -1;
  if (movesCard && InPool(pool, moved) && asked == step.container) {
    // The moved card was not seen: each unseen card is tried in its stead, trading places with it.
    for (int card : pool) {
      if (late()) return;
      if (card == moved || lessons.Excludes(card, slotOf[moved])) continue;
      std::unique_ptr<Game> probe = before->Copy();
      Card* movedCard = probe->GetContainer(step.container)->CardById(moved);
      Card* other = nullptr;
      for (int c = 0; c < probe->GetNbContainers() && !other; c++) other = probe->GetContainer(c)->CardById(card);
      if (!movedCard || !other) continue;
      movedCard->TakeFaceOf(*cardOf[card]);
      other->TakeFaceOf(*cardOf[moved]);
      std::vector<int> traded = faceOf;
      traded[step.cardId] = card;
      if (!takes(*probe, traded)) lessons.Exclude(card, slotOf[moved]);
    }
    learnt.lasting = learnt.whole = true;
    return;
  }
  // Each unseen card alone beside the seen cards of the place asked about.
  std::vector<int> unseenThere;
  for (int i = 0; i < from->GetSize(); i++) {
    const int id = from->GetCard(i)->GetId();
    if (id != moved && InPool(pool, id)) unseenThere.push_back(id);
  }
  if (unseenThere.empty()) {
    learnt.lasting = learnt.whole = true;  // nothing to ask
    return;
  }
  // A place kept in order (a sorted hand) takes a card at its place in the order, so that a
  // program reading it there sees it where it would lie.
  bool ordered = true;
  for (int i = 1; i < from->GetSize() && ordered; i++) ordered = CompareCards(from->GetCard(i - 1), from->GetCard(i)) >= 0;
  // The step on the place that holds its seen cards and those unseen ones.
  const auto acceptedWithCards = [&](const std::vector<int>& cards) {
    std::unique_ptr<Game> probe = before->Copy();
    Container* place = probe->GetContainer(asked);
    int visible = 0;
    for (int i = place->GetSize() - 1; i >= 0; i--) {
      Card* c = place->GetCard(i);
      if (c->GetId() == moved || !InPool(pool, c->GetId())) continue;
      visible = c->GetVisible();
      place->RemoveAt(i);
      delete c;
    }
    for (int card : cards) {
      const Card& face = *cardOf[card];
      place->AddCard(face.GetName(), card, visible, face.GetGroup(), face.GetValue());
      if (ordered) {
        Card* added = place->GetCard(place->GetSize() - 1);
        place->RemoveAt(place->GetSize() - 1);
        place->InsertCard(place->SortedPosition(added), added);
      }
    }
    return takes(*probe, faceOf);
  };
  const auto acceptedWith = [&](int card) {
    return acceptedWithCards(card == -1 ? std::vector<int>{} : std::vector<int>{card});
  };
  // A step refused on the seen cards alone asks for cards the place held (a run it announced, a
  // count it showed, the four kings of a taker who called a queen): no card is refused there for
  // itself, and one card at a time teaches nothing. When the place holding every unseen card
  // takes the step, a card without which it refuses it is one the place holds.
  if (!acceptedWith(-1)) {
    std::vector<int> movable;  // every unseen card but the one moved
    for (int id : pool)
      if (id != moved) movable.push_back(id);
    if (!acceptedWithCards(movable)) {
      learnt.whole = true;
      return;
    }
    std::vector<int> elsewhere;  // the slots of the unseen cards of the other places
    for (int id : movable)
      if (std::find(unseenThere.begin(), unseenThere.end(), id) == unseenThere.end()) elsewhere.push_back(slotOf[id]);
    std::vector<int> others;
    for (int card : movable) {
      if (late()) return;
      others.clear();
      for (int id : movable)
        if (id != card) others.push_back(id);
      if (acceptedWithCards(others)) continue;
      for (int slot : elsewhere) lessons.Exclude(card, slot);
    }
    learnt.lasting = learnt.whole = true;
    return;
  }
  for (int card : pool) {
    if (late()) return;
    bool open = false;
    for (int id : unseenThere) open = open || !lessons.Excludes(card, slotOf[id]);
    if (!open) continue;
    if (!acceptedWith(card))
      for (int id : unseenThere) lessons.Exclude(card, slotOf[id]);
  }
  learnt.lasting = learnt.whole = true;
}

size_t Game::ReplayDeal(const std::vector<DealStep>& steps, const std::vector<int>& faceOf, size_t upTo,
                        HeardAnswers* heard, ShownToSeat* shown) {
  const SeparateRuns separate;
  if (shown) {
    shown->next = shown->step = 0;
    shown->differs = shown->refused = false;
  }
  shownCheck = shown;
  StartDeal();
  size_t replayed = 0;
  while (replayed < std::min(upTo, steps.size()) && ReplayStep(steps[replayed], faceOf, false, heard)) {
    int told[ToldWords];
    ToldOf(*ruleAction, told);
    if (shown && (!shown->AsSeenThrough(replayed) || !std::equal(told, told + ToldWords, steps[replayed].told))) {
      shown->refused = true;
      break;
    }
    replayed++;
    if (shown) shown->step = replayed;
  }
  shownCheck = nullptr;
  return replayed;
}

bool Game::ReplayStep(const DealStep& step, const std::vector<int>& faceOf, bool judgeOnly, HeardAnswers* heard) {
  RuleAction& R = *ruleAction;
  if (R.endGame != 0 || R.player != step.seat) return false;
  MakeCurrent();
  R.currentPlayer = step.seat;
  // The computer program sees the deal go by as it did, though its move is the one made. An
  // answer (a move without a card) of another seat is heard: the program on this table may give
  // it otherwise.
  if (step.computer && !judgeOnly) {
    PlayAI();
    if (heard && step.cardId == -1 && step.seat != heard->listener &&
        (R.card != -1 || R.variable5 != step.variables[4])) {
      heard->distance += std::abs(static_cast<int64_t>(R.variable5) - step.variables[4]);
      if (++heard->missed > heard->missLimit) return false;
    }
  }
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
