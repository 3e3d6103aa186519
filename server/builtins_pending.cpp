// Stand-ins for the built-ins of builtins_moves.cpp, builtins_queries.cpp and builtins_scores.cpp,
// so that every script links before they exist. Whoever writes one of those files deletes the
// matching stubs here (and this file when it is empty). Each stub returns 0 and does nothing.
#include "server/builtins.h"


int Builtin_mix(ValueCell*) { return 0; }
int Builtin_deal(ValueCell*) { return 0; }
int Builtin_dealNoSort(ValueCell*) { return 0; }
int Builtin_coupe(ValueCell*) { return 0; }
int Builtin_moveCard(ValueCell*) { return 0; }
int Builtin_moveCardFast(ValueCell*) { return 0; }
int Builtin_moveSelectedCard(ValueCell*) { return 0; }
int Builtin_moveSelectedCardSort(ValueCell*) { return 0; }
int Builtin_moveCardSort(ValueCell*) { return 0; }

int Builtin_resetPlayerCoupe(ValueCell*) { return 0; }
int Builtin_setPlayerCoupe(ValueCell*) { return 0; }
int Builtin_getNbCard(ValueCell*) { return 0; }
int Builtin_getIdCard(ValueCell*) { return 0; }
int Builtin_getCardGroup(ValueCell*) { return 0; }
int Builtin_getCardValue(ValueCell*) { return 0; }
int Builtin_getNbCardGroup(ValueCell*) { return 0; }
int Builtin_getNbCardValue(ValueCell*) { return 0; }
int Builtin_findCard(ValueCell*) { return 0; }
int Builtin_isCardVisible(ValueCell*) { return 0; }
int Builtin_findCardSuit(ValueCell*) { return 0; }
int Builtin_getPlayerTeam(ValueCell*) { return 0; }
int Builtin_flipCardSelection(ValueCell*) { return 0; }
int Builtin_isCardSelected(ValueCell*) { return 0; }
int Builtin_getNbCardSelected(ValueCell*) { return 0; }
int Builtin_unSelectAllCard(ValueCell*) { return 0; }
int Builtin_hasPlayerCoupe(ValueCell*) { return 0; }

int Builtin_playSound(ValueCell*) { return 0; }
int Builtin_initBonusScore(ValueCell*) { return 0; }
int Builtin_addBonusScore(ValueCell*) { return 0; }
int Builtin_setBonusScoreTeam(ValueCell*) { return 0; }
int Builtin_initPlayerScore(ValueCell*) { return 0; }
int Builtin_initTeamScore(ValueCell*) { return 0; }
int Builtin_addPlayerScore(ValueCell*) { return 0; }
int Builtin_addTeamScore(ValueCell*) { return 0; }
int Builtin_getPlayerScore(ValueCell*) { return 0; }
int Builtin_getTeamScore(ValueCell*) { return 0; }
int Builtin_setContainerPosition(ValueCell*) { return 0; }
int Builtin_setContainerRotation(ValueCell*) { return 0; }
int Builtin_clearText(ValueCell*) { return 0; }
int Builtin_ShowDialogBeloteAnnonce(ValueCell*) { return 0; }
int Builtin_createText(ValueCell*) { return 0; }
int Builtin_setText(ValueCell*) { return 0; }
int Builtin_setTextNum(ValueCell*) { return 0; }
int Builtin_messageBox(ValueCell*) { return 0; }
int Builtin_ShowDialogBox(ValueCell*) { return 0; }
int Builtin_SetDialogBoxItemVisible(ValueCell*) { return 0; }
int Builtin_ShowDialogScore(ValueCell*) { return 0; }
int Builtin_initTurn(ValueCell*) { return 0; }
int Builtin_nextTurn(ValueCell*) { return 0; }
int Builtin_unsetTeamScore(ValueCell*) { return 0; }
