// The native built-ins of the rules scripts. Each receives its 16 parameter cells (argument k in
// cell k: intValue for an int, text for a char *, valid only during the call), reaches its game
// through CurrentGame and returns an int. The tables of the three programs list them.
#pragma once

struct ValueCell;

// Set-up, game values, chain break and trace (builtins_setup.cpp).
int Builtin_printDec(ValueCell* cells);  // int printDec(int var1)
int Builtin_printf(ValueCell* cells);  // int printf(char * format)
int Builtin_AddContainer(ValueCell* cells);  // int AddContainer(int type,int player,int x,int y,int z,int anglex,int angley,int anglez, int visible)
int Builtin_ShowContainerAs(ValueCell* cells);  // int ShowContainerAs(int container, int shownAs)
int Builtin_AddTeam(ValueCell* cells);  // int AddTeam(char * nom)
int Builtin_AddPlayer(ValueCell* cells);  // int AddPlayer(int team, char * nom, int eyex, int eyey, int eyez, int targetx, int targety, int targetz, int angle, int container)
int Builtin_InitCard(ValueCell* cells);  // int InitCard(int container, char * text, int visible, int group, int value)
int Builtin_CreateDialogBox(ValueCell* cells);  // int CreateDialogBox(int id, char * text)
int Builtin_AddDialogBoxText(ValueCell* cells);  // int AddDialogBoxText(int id, char * text)
int Builtin_AddDialogBoxOption(ValueCell* cells);  // int AddDialogBoxOption(int id, char * text)
int Builtin_SetCardTexture(ValueCell* cells);  // int SetCardTexture(char * name)
int Builtin_SetCardSize(ValueCell* cells);  // int SetCardSize(int w, int h)
int Builtin_getTurn(ValueCell* cells);  // int getTurn()
int Builtin_logMove(ValueCell* cells);  // int logMove(int player, int container, int position, int mode)
int Builtin_getMaxScore(ValueCell* cells);  // int getMaxScore()
int Builtin_setMaxScore(ValueCell* cells);  // int setMaxScore(int score)
int Builtin_getRand(ValueCell* cells);  // int getRand(int max)
int Builtin_message(ValueCell* cells);  // int message(char * msg)
int Builtin_break(ValueCell* cells);  // int break()

// Shuffles, cut, deals and card moves (builtins_moves.cpp).
int Builtin_mix(ValueCell* cells);  // int mix(int container)
int Builtin_deal(ValueCell* cells);  // int deal(int containerSrc, int nbCard, int containerDst, int nbContainer, int nbDeal, int visible, int containerStart)
int Builtin_dealNoSort(ValueCell* cells);  // int dealNoSort(int containerSrc, int nbCard, int containerDst, int nbContainer, int nbDeal, int visible, int containerStart)
int Builtin_coupe(ValueCell* cells);  // int coupe(int containerSrc)
int Builtin_moveCard(ValueCell* cells);  // int moveCard(int containerSrc, int firstCard, int lastCard, int containerDst, int position, int visible)
int Builtin_moveCardFast(ValueCell* cells);  // int moveCardFast(int containerSrc, int firstCard, int lastCard, int containerDst, int position, int visible)
int Builtin_moveSelectedCard(ValueCell* cells);  // int moveSelectedCard(int containerSrc, int containerDst, int visible)
int Builtin_moveSelectedCardSort(ValueCell* cells);  // int moveSelectedCardSort(int containerSrc, int containerDst, int visible)
int Builtin_moveCardSort(ValueCell* cells);  // int moveCardSort(int containerSrc, int firstCard, int lastCard, int containerDst, int visible)

// Card queries, selection and cut lists (builtins_queries.cpp).
int Builtin_resetPlayerCoupe(ValueCell* cells);  // int resetPlayerCoupe()
int Builtin_setPlayerCoupe(ValueCell* cells);  // int setPlayerCoupe(int player, int group)
int Builtin_getNbCard(ValueCell* cells);  // int getNbCard(int container)
int Builtin_getIdCard(ValueCell* cells);  // int getIdCard(int container, int position)
int Builtin_getCardGroup(ValueCell* cells);  // int getCardGroup(int container, int position)
int Builtin_getCardValue(ValueCell* cells);  // int getCardValue(int container, int position)
int Builtin_getNbCardGroup(ValueCell* cells);  // int getNbCardGroup(int container, int group)
int Builtin_getNbCardValue(ValueCell* cells);  // int getNbCardValue(int container, int value)
int Builtin_findCard(ValueCell* cells);  // int findCard(int container, int group, int value)
int Builtin_isCardVisible(ValueCell* cells);  // int isCardVisible(int container, int position)
int Builtin_findCardSuit(ValueCell* cells);  // int findCardSuit(int container, int nbcard, int start, int end, int group)
int Builtin_getPlayerTeam(ValueCell* cells);  // int getPlayerTeam(int player)
int Builtin_flipCardSelection(ValueCell* cells);  // int flipCardSelection(int player, int cnt, int pos)
int Builtin_isCardSelected(ValueCell* cells);  // int isCardSelected(int cnt, int pos)
int Builtin_getNbCardSelected(ValueCell* cells);  // int getNbCardSelected(int cnt)
int Builtin_unSelectAllCard(ValueCell* cells);  // int unSelectAllCard(int player, int cnt)
int Builtin_hasPlayerCoupe(ValueCell* cells);  // int hasPlayerCoupe(int player, int group)

// Scores, dialogs, table texts, containers and sound (builtins_scores.cpp).
int Builtin_playSound(ValueCell* cells);  // int playSound(char *name)
int Builtin_initBonusScore(ValueCell* cells);  // int initBonusScore()
int Builtin_addBonusScore(ValueCell* cells);  // int addBonusScore(int score)
int Builtin_setBonusScoreTeam(ValueCell* cells);  // int setBonusScoreTeam(int team)
int Builtin_initPlayerScore(ValueCell* cells);  // int initPlayerScore(int player)
int Builtin_initTeamScore(ValueCell* cells);  // int initTeamScore(int team)
int Builtin_addPlayerScore(ValueCell* cells);  // int addPlayerScore(int player, int score)
int Builtin_addTeamScore(ValueCell* cells);  // int addTeamScore(int team, int score)
int Builtin_getPlayerScore(ValueCell* cells);  // int getPlayerScore(int player)
int Builtin_getTeamScore(ValueCell* cells);  // int getTeamScore(int team)
int Builtin_setContainerPosition(ValueCell* cells);  // int setContainerPosition(int cnt, int x, int y, int z)
int Builtin_setContainerRotation(ValueCell* cells);  // int setContainerRotation(int cnt, int x, int y, int z)
int Builtin_clearText(ValueCell* cells);  // int clearText()
int Builtin_ShowDialogBeloteAnnonce(ValueCell* cells);  // int ShowDialogBeloteAnnonce(int mode, char * name, int player, int type, int card, int group)
int Builtin_createText(ValueCell* cells);  // int createText(int id, int x, int y, char * str)
int Builtin_setText(ValueCell* cells);  // int setText(int id, char * str)
int Builtin_setTextNum(ValueCell* cells);  // int setTextNum(int id, char * str, int v)
int Builtin_messageBox(ValueCell* cells);  // int messageBox(int id, char *title, char * msg, char * button)
int Builtin_ShowDialogBox(ValueCell* cells);  // int ShowDialogBox(int id)
int Builtin_SetDialogBoxItemVisible(ValueCell* cells);  // int SetDialogBoxItemVisible(int id, int opt, int v)
int Builtin_ShowDialogScore(ValueCell* cells);  // int ShowDialogScore(int id, char *title, char *msg)
int Builtin_addScoreLine(ValueCell* cells);  // int addScoreLine(char * text, int team, int points)
int Builtin_initTurn(ValueCell* cells);  // int initTurn()
int Builtin_nextTurn(ValueCell* cells);  // int nextTurn()
int Builtin_unsetTeamScore(ValueCell* cells);  // int unsetTeamScore(int team)

// Computer play by search (builtins_search.cpp).
int Builtin_searchCard(ValueCell* cells);  // int searchCard(int samples, int milliseconds, int seed)
// int searchAnswer(int samples, int milliseconds, int seed, int firstAnswer, int lastAnswer)
int Builtin_searchAnswer(ValueCell* cells);
// int searchMargin(int samples, int milliseconds, int seed, int answer, int against)
int Builtin_searchMargin(ValueCell* cells);
