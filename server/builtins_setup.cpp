// Built-ins that build the table in the init program, read and set the game's values, draw
// random numbers and break chains, and the trace built-ins that do nothing visible.
#include "server/builtins.h"
#include "server/game.h"
#include "server/random.h"
#include "server/script/program.h"

namespace {

int Int(const ValueCell* cells, int k) { return cells[k].intValue; }
const char* Text(const ValueCell* cells, int k) { return cells[k].text ? cells[k].text : ""; }

}  // namespace

int Builtin_AddContainer(ValueCell* c) {
  if (!CurrentGame) return 0;
  return CurrentGame->AddContainer(Int(c, 0), Int(c, 1), Int(c, 2), Int(c, 3), Int(c, 4), Int(c, 5), Int(c, 6),
                                   Int(c, 7), Int(c, 8));
}

int Builtin_ShowContainerAs(ValueCell* c) {
  if (!CurrentGame) return 0;
  return CurrentGame->ShowContainerAs(Int(c, 0), Int(c, 1));
}

int Builtin_AddTeam(ValueCell* c) {
  if (!CurrentGame) return 0;
  return CurrentGame->AddTeam(Text(c, 0));
}

int Builtin_AddPlayer(ValueCell* c) {
  if (!CurrentGame) return 0;
  return CurrentGame->AddPlayer(Int(c, 0), Text(c, 1), Int(c, 2), Int(c, 3), Int(c, 4), Int(c, 5), Int(c, 6),
                                Int(c, 7), Int(c, 8), Int(c, 9));
}

int Builtin_InitCard(ValueCell* c) {
  if (!CurrentGame) return 0;
  CurrentGame->AddCard(Int(c, 0), Text(c, 1), Int(c, 2), Int(c, 3), Int(c, 4));
  return 0;
}

int Builtin_SetCardTexture(ValueCell* c) {
  if (!CurrentGame) return 0;
  CurrentGame->SetCardTextureSet(Text(c, 0));
  return 1;
}

int Builtin_SetCardSize(ValueCell* c) {
  if (!CurrentGame) return 0;
  CurrentGame->cardWidth = Int(c, 0);
  CurrentGame->cardHeight = Int(c, 1);
  return 1;
}

int Builtin_CreateDialogBox(ValueCell* c) {
  if (!CurrentGame) return 0;
  CurrentGame->CreateDialog(Int(c, 0), Text(c, 1));
  return 1;
}

int Builtin_AddDialogBoxText(ValueCell* c) {
  Dialog* d = CurrentGame ? CurrentGame->FindDialog(Int(c, 0)) : nullptr;
  if (!d) return 0;
  d->AddText(Text(c, 1));
  return 1;
}

int Builtin_AddDialogBoxOption(ValueCell* c) {
  Dialog* d = CurrentGame ? CurrentGame->FindDialog(Int(c, 0)) : nullptr;
  if (!d) return 0;
  d->AddOption(Text(c, 1));
  return 1;
}

int Builtin_getTurn(ValueCell*) { return CurrentGame ? CurrentGame->turnCount : 0; }

int Builtin_getMaxScore(ValueCell*) { return CurrentGame ? CurrentGame->maxScore : 0; }

int Builtin_setMaxScore(ValueCell* c) {
  if (!CurrentGame) return 0;
  CurrentGame->maxScore = Int(c, 0);
  return 1;
}

int Builtin_getRand(ValueCell* c) {
  const int max = Int(c, 0);
  const int r = CurrentGame ? CurrentGame->random.Next() : RandomNext();
  return max == 0 ? 0 : r % max;
}

int Builtin_break(ValueCell*) {
  if (CurrentGame) CurrentGame->SubtractBreak(1);
  return 0;
}

int Builtin_printDec(ValueCell*) { return 0; }

int Builtin_printf(ValueCell*) { return 0; }

int Builtin_message(ValueCell*) { return 0; }

int Builtin_logMove(ValueCell* c) {
  const int mode = Int(c, 3);
  if (mode == 3 || mode == 4) return 1;
  const Container* container = CurrentGame ? CurrentGame->GetContainer(Int(c, 1)) : nullptr;
  return container && container->GetCard(Int(c, 2)) ? 1 : 0;
}
