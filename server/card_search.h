// The computer's search for the card to play: each legal card is tried on deals as the seat might
// find them, each played out by the game's own programs, and the card whose deals end best on
// average for the seat's team is chosen.
#pragma once

#include <cstdint>
#include <vector>

class Game;

struct SearchBudget {
  int samples = 0;       // deals drawn, at most
  int milliseconds = 0;  // time for the whole search, at most
  uint32_t seed = 0;     // the same seed, the same deals and the same choice
};

// Limits the budgets a script may ask for.
constexpr int MaxSearchSamples = 1000;
constexpr int MaxSearchMilliseconds = 10000;

// The ids of the cards of the seat's own container that the action program accepts from the seat
// now, each tried as the seat makes its move (a human's click, a computer's move) on a copy of the
// game; none when the seat is not the one to play or has no container. The game is left as it
// was, and each try runs with the search's small budget.
std::vector<int> LegalCards(const Game& game, int seat);

// The position in the seat's own container of the card the search prefers for the seat to play:
// a card the action program accepts. -1 when the game is a copy (its computers play by their own
// rules), when the seat is not the one to play or has no container, or when the action program
// accepts none of its cards. A budget spent before any deal was played out gives the first legal
// card. Only what the seat knows is read; the game is left as it was. Each run of the copies has
// a budget of its own, a small one, and the run under way is charged a part of what they spent.
int SearchCard(const Game& game, int seat, const SearchBudget& budget);
