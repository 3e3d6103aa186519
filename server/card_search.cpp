#include "server/card_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "server/game.h"
#include "server/script/program.h"
#include "server/server_frame.h"
#include "server/trace.h"

namespace {

// The way computer seats play a card.
constexpr int CardClic = 2;
// Draws tried for each deal before the deal is given up.
constexpr int DrawsPerSample = 50;
// Draws that replay the deal tried, on average over a search's deals, in search of one in which
// the other seats' computers give the answers they gave.
constexpr int AnswerDrawsPerSample = 8;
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

// The words of the action program's record that a move leaves as they were when the program
// refused it, the cards of every place, the teams' totals and the score rows: what a taken answer
// changes. The words the engine fills for each move (accept, the click, the seat of the run, the
// move's type and answer, the computer's variables) are left out.
std::vector<int> DealState(const Game& game) {
  RuleAction R = *game.GetRuleAction();
  R.accept = R.container = R.card = R.clic = R.currentPlayer = R.type = R.dialogAnswer = 0;
  R.variable1 = R.variable2 = R.variable3 = R.variable4 = R.variable5 = 0;
  std::vector<int> state(R.Words(), R.Words() + sizeof(RuleAction) / sizeof(int));
  for (int c = 0; c < game.GetNbContainers(); c++) {
    const Container* container = game.GetContainer(c);
    state.push_back(-1);
    for (int i = 0; i < container->GetSize(); i++) state.push_back(container->GetCard(i)->GetId());
  }
  for (int t = 0; t < game.GetNbTeams(); t++) state.push_back(game.GetTeam(t)->GetTotal());
  state.push_back(static_cast<int>(game.scoreRows.size()));
  return state;
}

// The seat to play on the copy makes the computer's move with that answer in variable5; the card
// of the move is found by its id. True when the action program took it.
bool GivesAnswer(Game& copy, const RuleAI& move, int cardId, int answer) {
  RuleAI& A = *copy.GetRuleAI();
  A = move;
  A.variable5 = answer;
  const Container* from = copy.GetContainer(move.container);
  const int at = from && cardId != -1 ? from->IndexOfId(cardId) : -1;
  if (cardId != -1 && at == -1) return false;
  const std::vector<int> before = DealState(copy);
  return copy.PlayMove(move.container, at, move.clic, 2) || DealState(copy) != before;
}

// Tries `count` candidate moves of the seat to play on each deal drawn for it: `play` makes
// candidate k on a copy of the deal, true when the copy took it. The index of the candidate whose
// deals end best for the seat's team on average; `preferred` (an index, or -1) stands unless
// another ends clearly better. -1 when deals were drawn and none replayed the deal so far; with
// none drawn, or none played out before the time ran out, `preferred`, or else 0. `means`, when
// given, receives each candidate's mean value over the deals played out (empty when none was).
int SearchCandidates(const Game& game, int seat, const SearchBudget& budget, size_t count, int preferred,
                     const std::function<bool(Game&, size_t)>& play, std::vector<double>* means = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(std::clamp(budget.milliseconds, 0, MaxSearchMilliseconds));
  const int samples = std::clamp(budget.samples, 0, MaxSearchSamples);
  RandomGenerator draw;
  draw.Seed(budget.seed);
  std::vector<double> total(count, 0.0);
  // What each candidate gained over the preferred one, deal by deal, and the squares.
  std::vector<double> gains(count, 0.0), squaredGains(count, 0.0);
  int played = 0, drawn = 0;
  bool cutByTime = false;  // a deal that replayed was not played out with every candidate in time
  const int team = game.GetPlayerTeam(seat);
  // Where the cards may lie, as the seat's searches of this deal learnt it so far.
  SampleLessons lessons = game.LessonsOfSeat(seat);
  lessons.StartSearch(samples * AnswerDrawsPerSample);
  const SampleLessons startedFrom = lessons;
  for (int n = 0; n < samples && std::chrono::steady_clock::now() < deadline; n++) {
    std::unique_ptr<Game> sample = game.SampleForSeat(seat, draw, DrawsPerSample, &lessons, &deadline);
    if (!sample && std::chrono::steady_clock::now() >= deadline) break;  // the time ran out among the draws
    drawn++;
    Tally.draws++;
    if (!sample) {
      Tally.failedDraws++;
      continue;
    }
    const uint32_t playSeed = static_cast<uint32_t>(draw.Next()) << 15 | static_cast<uint32_t>(draw.Next());
    std::vector<double> values(count, 0.0);
    bool whole = true;
    for (size_t k = 0; k < count && whole; k++) {
      std::unique_ptr<Game> playout = sample->Copy();
      playout->random.Seed(playSeed);
      if (!play(*playout, k)) {
        whole = false;  // the sample judges the seat's move otherwise than the table does
        break;
      }
      playout->PlayOutDeal();
      values[k] = DealValue(*sample, *playout, team);
      whole = std::chrono::steady_clock::now() < deadline || k + 1 == count;
      cutByTime |= !whole;
    }
    if (!whole) continue;
    for (size_t k = 0; k < count; k++) {
      total[k] += values[k];
      if (preferred == -1) continue;
      const double gain = values[k] - values[static_cast<size_t>(preferred)];
      gains[k] += gain;
      squaredGains[k] += gain * gain;
    }
    played++;
  }
  game.KeepLessons(seat, startedFrom, lessons);
  Tally.deals += static_cast<uint64_t>(played);
  Tally.judgedDraws += lessons.judgedDraws;
  Tally.agreeingDraws += lessons.agreeingDraws;
  Tally.shownOtherwise += lessons.shownOtherwise;
  if (!played) Tally.withoutDeal++;
  if (means) {
    means->clear();
    if (played)
      for (const double sum : total) means->push_back(sum / played);
  }
  if (!played && drawn && !cutByTime) return -1;  // no deal drawn replays the deal so far: nothing to judge by
  const size_t best = played ? static_cast<size_t>(std::max_element(total.begin(), total.end()) - total.begin()) : 0;
  if (preferred != -1 && !ClearlyBetter(gains[best], squaredGains[best], played)) return preferred;
  return static_cast<int>(best);
}

int Search(const Game& game, int seat, const SearchBudget& budget) {
  const Player* player = game.GetPlayer(seat);
  const Container* own = player ? game.GetContainer(player->GetContainer()) : nullptr;
  if (!own || game.GetRuleAction()->player != seat) return -1;
  Tally.searches++;
  const std::vector<int> legal = LegalCards(game, seat);
  if (legal.empty()) {
    Tally.noneAccepted++;
    Trace(1, "game %s: the action program accepts none of seat %d's cards, nothing to search", game.GetId(), seat);
    return -1;
  }
  if (legal.size() == 1) return own->IndexOfId(legal[0]);  // a forced card: no deal to play out
  const Card* preferredCard = own->GetCard(budget.preferred);
  const auto chosen = preferredCard ? std::find(legal.begin(), legal.end(), preferredCard->GetId()) : legal.end();
  const int preferred = chosen == legal.end() ? -1 : static_cast<int>(chosen - legal.begin());
  const int ownIndex = player->GetContainer();
  const int type = MoveType(*player);
  // A deal drawn was played again up to now, which leaves the computer program's record as the
  // last move replayed made it (a discard's, a question's): the card is played with the record of
  // the move being made, whose variables the action program takes with a computer's card and the
  // computers of the play-out take on from there.
  const RuleAI move = *game.GetRuleAI();
  const int best = SearchCandidates(game, seat, budget, legal.size(), preferred, [&](Game& copy, size_t k) {
    *copy.GetRuleAI() = move;
    return PlaysCard(copy, ownIndex, legal[k], type);
  });
  return best == -1 ? -1 : own->IndexOfId(legal[static_cast<size_t>(best)]);
}

// The id of the card of the computer's move being made (its container's card at ruleAI.result),
// -1 when none.
int MoveCardId(const Game& game, const RuleAI& move) {
  const Container* from = game.GetContainer(move.container);
  const Card* card = from ? from->GetCard(move.result) : nullptr;
  return card ? card->GetId() : -1;
}

// The answers of the list that the seat's move takes, each tried on a copy of the game.
std::vector<int> TakenAnswers(const Game& game, const RuleAI& move, int cardId, const std::vector<int>& answers) {
  std::vector<int> taken;
  for (const int answer : answers) {
    std::unique_ptr<Game> trial = game.Copy();
    if (GivesAnswer(*trial, move, cardId, answer)) taken.push_back(answer);
  }
  return taken;
}

// True when the seat is the one to play and the range from first to last (answers or plans, as
// `what` names them) holds from one to MaxSearchAnswers of them; the search is then counted.
bool StartsRangeSearch(const Game& game, int seat, int first, int last, const char* what) {
  if (game.GetRuleAction()->player != seat || !game.GetPlayer(seat)) return false;
  if (first > last || static_cast<int64_t>(last) - first >= MaxSearchAnswers) {
    Trace(1, "game %s: %s %d to %d are no range to search", game.GetId(), what, first, last);
    return false;
  }
  Tally.searches++;
  return true;
}

int SearchAnswers(const Game& game, int seat, const SearchBudget& budget, int firstAnswer, int lastAnswer) {
  if (!StartsRangeSearch(game, seat, firstAnswer, lastAnswer, "answers")) return -1;
  const RuleAI move = *game.GetRuleAI();
  const int cardId = MoveCardId(game, move);
  std::vector<int> range;
  for (int64_t answer = firstAnswer; answer <= lastAnswer; answer++) range.push_back(static_cast<int>(answer));
  const std::vector<int> taken = TakenAnswers(game, move, cardId, range);
  if (taken.empty()) {
    Tally.noneAccepted++;
    Trace(1, "game %s: the action program takes none of seat %d's answers, nothing to search", game.GetId(), seat);
    return -1;
  }
  const auto own = std::find(taken.begin(), taken.end(), budget.preferred);
  const int preferred = own == taken.end() ? -1 : static_cast<int>(own - taken.begin());
  const int best = SearchCandidates(game, seat, budget, taken.size(), preferred, [&](Game& copy, size_t k) {
    return GivesAnswer(copy, move, cardId, taken[k]);
  });
  return best == -1 ? -1 : taken[static_cast<size_t>(best)];
}

int SearchPlans(const Game& game, int seat, const SearchBudget& budget, int firstPlan, int lastPlan) {
  if (!StartsRangeSearch(game, seat, firstPlan, lastPlan, "plans")) return -1;
  const int count = lastPlan - firstPlan + 1;
  const int preferred =
      budget.preferred >= firstPlan && budget.preferred <= lastPlan ? budget.preferred - firstPlan : -1;
  // The program finds the plan where the computer's variables pass from one move to the next.
  const int best = SearchCandidates(game, seat, budget, static_cast<size_t>(count), preferred, [&](Game& copy, size_t k) {
    copy.GetRuleAction()->variable5 = firstPlan + static_cast<int>(k);
    return true;
  });
  return best == -1 ? -1 : firstPlan + best;
}

int AnswerMargin(const Game& game, int seat, const SearchBudget& budget, int answer, int against) {
  if (game.GetRuleAction()->player != seat || !game.GetPlayer(seat) || answer == against) return NoSearchMargin;
  Tally.searches++;
  const RuleAI move = *game.GetRuleAI();
  const int cardId = MoveCardId(game, move);
  const std::vector<int> both = {answer, against};
  if (TakenAnswers(game, move, cardId, both) != both) {
    Tally.noneAccepted++;
    Trace(1, "game %s: the action program refuses seat %d's answer %d or %d, no margin", game.GetId(), seat, answer,
          against);
    return NoSearchMargin;
  }
  std::vector<double> means;
  SearchCandidates(
      game, seat, budget, 2, -1, [&](Game& copy, size_t k) { return GivesAnswer(copy, move, cardId, both[k]); },
      &means);
  if (means.size() != 2) return NoSearchMargin;
  const double margin = std::clamp(std::floor(means[0] - means[1]), -MaxSearchMargin, MaxSearchMargin);
  return static_cast<int>(margin);
}

// Runs one search of a real game with its copies' budgets and time tally, and charges the run
// under way a part of what the copies spent.
int Searched(const Game& game, const std::function<int()>& search) {
  if (game.IsCopy()) return -1;
  // The players see whose turn it is while the seat searches.
  ServerFlushOpenBatch();
  const uint64_t spentBefore = SeparateRunInstructions();
  const uint64_t searchesBefore = Tally.searches;
  const auto start = std::chrono::steady_clock::now();
  int chosen;
  {
    const SeparateRuns separate(CopyRunBudget);
    chosen = search();
  }
  if (Tally.searches != searchesBefore) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    Tally.byMillisecond[std::min<int64_t>(spent.count(), SearchTimeCounts - 1)]++;
  }
  ChargeRunInstructions(static_cast<int64_t>((SeparateRunInstructions() - spentBefore) / CopyInstructionsPerCharge));
  return chosen;
}

}  // namespace

std::vector<int> LegalCards(const Game& game, int seat) {
  std::vector<int> legal;
  const Player* player = game.GetPlayer(seat);
  const Container* own = player ? game.GetContainer(player->GetContainer()) : nullptr;
  if (!own || game.GetRuleAction()->player != seat) return legal;
  const SeparateRuns separate(CopyRunBudget);
  for (int i = 0; i < own->GetSize(); i++)
    if (PlaysCard(game.TrialCopy(), player->GetContainer(), own->GetCard(i)->GetId(), MoveType(*player)))
      legal.push_back(own->GetCard(i)->GetId());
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
  return Searched(game, [&] { return Search(game, seat, budget); });
}

int SearchAnswer(const Game& game, int seat, const SearchBudget& budget, int firstAnswer, int lastAnswer) {
  return Searched(game, [&] { return SearchAnswers(game, seat, budget, firstAnswer, lastAnswer); });
}

int SearchPlan(const Game& game, int seat, const SearchBudget& budget, int firstPlan, int lastPlan) {
  return Searched(game, [&] { return SearchPlans(game, seat, budget, firstPlan, lastPlan); });
}

int SearchAnswerMargin(const Game& game, int seat, const SearchBudget& budget, int answer, int against) {
  const int margin = Searched(game, [&] { return AnswerMargin(game, seat, budget, answer, against); });
  return game.IsCopy() ? NoSearchMargin : margin;
}
