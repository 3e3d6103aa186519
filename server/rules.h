// The host records through which a game's three programs see the table. Each record's words are
// addressed by the scripts in the order of its host-variable list, so the int fields stand in that
// order with nothing between them.
#pragma once

#include <string>
#include <vector>

#include "server/owned_copies.h"

// Record of the init program: the one script-visible word, and the card names by card id.
struct RuleInit {
  int test = 0;
  std::vector<std::string> cardNames;  // own copies: script texts live in a reused pool

  void AddCardName(const char* name) { cardNames.emplace_back(name ? name : ""); }
  // The record becomes a copy of the other in its own room.
  void CopyFrom(const RuleInit& other) {
    test = other.test;
    CopyTexts(cardNames, other.cardNames);
  }
};

// Record of the action program.
struct RuleAction {
  int action = 0;         // mode set by the scripts: 8 at a deal, clicks ignored at 10, hints at 1
  int accept = 0;         // 1 when a move is accepted (or a dialog answered)
  int count = 0;          // seats that have played since the scripts last reset it
  int container = 0;      // container of the click, -1 for none
  int card = 0;           // position of the clicked card in it, -1 for none
  int clic = 0;           // kind of click (2 left, 4 right), -1 for none
  int player = 0;         // the seat to play
  int currentPlayer = 0;  // the seat on whose behalf the engine runs
  int endGame = 0;        // 1 starts a new deal, any other non-zero value ends the game
  int type = 0;           // 1 a human's message, 2 a computer's turn
  int dialogAnswer = 0;   // 1-based option of the last answer, -1 none, 0 after a computer move
  int dialogOn = 0;       // id of the box waiting for an answer, 0 for none
  int scoreOn = 0;
  int atout = 0;
  int contrat = 0;
  int mainHasPlay = 0;
  int firstPlayer = 0;
  int startPlayer = 0;
  int mainPlayer = 0;
  int bestPlayer = 0;
  int bestCardGroup = 0;
  int bestCardValue = 0;
  int playGroup = 0;
  int playValue = 0;
  int variable1 = 0;
  int variable2 = 0;
  int variable3 = 0;
  int variable4 = 0;
  int variable5 = 0;

  int* Words() { return &action; }
};
static_assert(sizeof(RuleAction) == 29 * sizeof(int), "ruleAction words must be contiguous");

// Record of the computer-play program.
struct RuleAI {
  int mode = 0;
  int player = 0;
  int firstPlayer = 0;
  int startPlayer = 0;
  int mainPlayer = 0;
  int result = 0;     // the chosen card's position in the seat's own container, -1 none
  int container = 0;
  int clic = 0;
  int resultdialog = 0;
  int atout = 0;
  int contrat = 0;
  int count = 0;
  int mainHasPlay = 0;
  int bestPlayer = 0;
  int bestCardGroup = 0;
  int bestCardValue = 0;
  int playGroup = 0;
  int playValue = 0;
  int variable1 = 0;
  int variable2 = 0;
  int variable3 = 0;
  int variable4 = 0;
  int variable5 = 0;

  int* Words() { return &mode; }
};
static_assert(sizeof(RuleAI) == 23 * sizeof(int), "ruleAI words must be contiguous");
