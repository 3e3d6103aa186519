// The search built-in of the computer program: the card the search prefers for the seat it plays.
#include <algorithm>

#include "server/builtins.h"
#include "server/card_search.h"
#include "server/game.h"
#include "server/script/program.h"

int Builtin_searchCard(ValueCell* c) {
  if (!CurrentGame) return -1;
  SearchBudget budget;
  budget.samples = c[0].intValue;
  budget.milliseconds = c[1].intValue;
  budget.seed = static_cast<uint32_t>(c[2].intValue);
  budget.preferred = CurrentGame->GetRuleAI()->result;
  const int limit = SearchSampleLimit();
  if (limit == 0) return -1;
  if (limit > 0) {
    budget.samples = std::min(budget.samples, limit);
    budget.milliseconds = MaxSearchMilliseconds;  // the deals bind: a seed replays whatever the machine's speed
  }
  return SearchCard(*CurrentGame, CurrentGame->GetRuleAI()->player, budget);
}
