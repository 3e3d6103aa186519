// Tarot for four players as the headless player knows it: 78 cards, bidding, the chien and the
// discard, trick play with its obligations, the Excuse, petit au bout, handfuls and the count
// against the number of oudlers. The table it expects: container 0 the deck, 1 to 4 the hands of
// seats 0 to 3, 5 the chien, 6 the chien shown, 7 the trick, 8 the taker's tricks, 9 the defence's
// tricks, 10 the discard (or the chien set aside). Bids and handfuls are read from the table
// texts that name them ("Ouest : Garde", "West: Guard", "Sud : poignée simple").
#pragma once

#include <memory>

#include "tools/rules/game_rules.h"

std::unique_ptr<GameRules> MakeTarotRules();
