// The search built-ins of the computer program: the card, or the answer, the search prefers for
// the seat it plays, the plan its program follows over several moves, and what one answer brings
// over another on average.
#include <algorithm>

#include "server/builtins.h"
#include "server/card_search.h"
#include "server/game.h"
#include "server/script/program.h"

namespace {

// The budget the script asks for, its seed and the program's own choice, under the game's limit
// of deals; false when that limit turns the search off.
bool ScriptBudget(const ValueCell* c, int preferred, SearchBudget* budget) {
  budget->samples = c[0].intValue;
  budget->milliseconds = c[1].intValue;
  budget->seed = static_cast<uint32_t>(c[2].intValue);
  budget->preferred = preferred;
  const int limit = CurrentGame->GetSearchSampleLimit();
  if (limit == 0) return false;
  if (limit > 0) {
    budget->samples = std::min(budget->samples, limit);
    budget->milliseconds = MaxSearchMilliseconds;  // the deals bind: a seed replays whatever the machine's speed
  }
  return true;
}

}  // namespace

int Builtin_searchCard(ValueCell* c) {
  SearchBudget budget;
  if (!CurrentGame || !ScriptBudget(c, CurrentGame->GetRuleAI()->result, &budget)) return -1;
  const int seat = CurrentGame->GetRuleAI()->player;
  const int searched = SearchCard(*CurrentGame, seat, budget);
  if (CurrentGame->cardSearchWatch) CurrentGame->cardSearchWatch(seat, budget.preferred, searched);
  return searched;
}

int Builtin_searchAnswer(ValueCell* c) {
  SearchBudget budget;
  if (!CurrentGame || !ScriptBudget(c, CurrentGame->GetRuleAI()->variable5, &budget)) return -1;
  return SearchAnswer(*CurrentGame, CurrentGame->GetRuleAI()->player, budget, c[3].intValue, c[4].intValue);
}

int Builtin_searchMargin(ValueCell* c) {
  SearchBudget budget;
  if (!CurrentGame || !ScriptBudget(c, -1, &budget)) return NoSearchMargin;
  return SearchAnswerMargin(*CurrentGame, CurrentGame->GetRuleAI()->player, budget, c[3].intValue, c[4].intValue);
}

int Builtin_searchPlan(ValueCell* c) {
  SearchBudget budget;
  if (!CurrentGame || !ScriptBudget(c, CurrentGame->GetRuleAI()->variable5, &budget)) return -1;
  return SearchPlan(*CurrentGame, CurrentGame->GetRuleAI()->player, budget, c[3].intValue, c[4].intValue);
}
