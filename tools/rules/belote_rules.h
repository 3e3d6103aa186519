// Belote as the headless player knows it: 4 seats in 2 teams (seats 0 and 2, seats 1 and 3),
// 32 cards. The table it expects: container 0 the deck, 1 to 4 the hands of seats 0 to 3, 5 the
// trick, 6 and 7 the trick piles of teams 0 and 1, 8 the turned card; the taker and the trump
// are read from the table text that names them.
#pragma once

#include <memory>

#include "tools/rules/game_rules.h"

std::unique_ptr<GameRules> MakeBeloteRules();
