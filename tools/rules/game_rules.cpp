#include "tools/rules/game_rules.h"

#include "tools/rules/belote_rules.h"

std::unique_ptr<GameRules> MakeGameRules(const std::string& scriptName) {
  if (scriptName == "belote") return MakeBeloteRules();
  return nullptr;
}
