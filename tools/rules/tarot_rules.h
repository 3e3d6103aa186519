// Tarot for three, four or five players as the headless player knows it: 78 cards, bidding, at
// five the king the taker calls and his partner who holds it, the chien and the discard, trick
// play with its obligations, the Excuse, petit au bout, handfuls and the count against the
// number of oudlers. The table it expects at n seats, played to the right:
// container 0 the deck, 1 to n the hands of seats 0 to n-1, then the chien, the cards shown to
// every seat, the trick, the taker's tricks, the defence's tricks and the discard (or the chien
// set aside): 5 to 10 at four seats. Bids and handfuls are read from the table texts that name
// them ("Est : Garde", "West: Guard", "Sud : poignée simple").
#pragma once

#include <memory>

#include "tools/rules/game_rules.h"

// The rules at that number of seats; null at a number tarot is not played at here.
std::unique_ptr<GameRules> MakeTarotRules(int seats);
