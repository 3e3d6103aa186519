// Coinche (belote contrée) as the headless player knows it: 4 seats in 2 teams (seats 0 and 2,
// seats 1 and 3), 32 cards, all dealt before the bidding, play to the right (seat 0, 1, 2, 3 in
// turn; seat 1 sits on seat 0's right). The table it expects: container 0 the deck, 1 to 4 the
// hands of seats 0 to 3, 5 the trick, 6 and 7 the trick piles of teams 0 and 1. The dealer and
// each bid are read from table text 1 ("Est distribue", "Nord, Coeur : 90", "West: Coinche"),
// the contract from table text 3 and its coinche from table text 4 ("Contr�", "Surcoinched"); bids, play and scores are checked against the federation's
// rules of the contrée as the rules text gives them.
#pragma once

#include <memory>

#include "tools/rules/game_rules.h"

std::unique_ptr<GameRules> MakeCoincheRules();
