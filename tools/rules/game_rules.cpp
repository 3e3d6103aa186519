#include "tools/rules/game_rules.h"

#include "tools/rules/belote_rules.h"
#include "tools/rules/coinche_rules.h"
#include "tools/rules/tarot_rules.h"

std::unique_ptr<GameRules> MakeGameRules(const std::string& scriptName) {
  if (scriptName == "belote") return MakeBeloteRules();
  if (scriptName == "coinche") return MakeCoincheRules();
  if (scriptName == "tarot") return MakeTarotRules(4);
  if (scriptName == "tarot3") return MakeTarotRules(3);
  if (scriptName == "tarot5") return MakeTarotRules(5);
  return nullptr;
}
