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
  // The position in the seat's container of the card its program has chosen by its own rules, or
  // -1: that card stands unless another does better over the deals played out, clearly enough
  // (its mean gain above twice its standard error).
  int preferred = -1;
};

// What the calling thread's searches did, for the tests and benchmarks: the searches of a real
// game's seat to play, those in which the action program accepted none of its moves, those that
// played out no deal, the deals played out, the deals drawn and those of them for which no draw
// replayed the deal so far, the deals drawn that were judged by the answers heard and those of
// them in which every answer was given again, and the searches by their time in whole
// milliseconds (the last count holds the longer ones).
constexpr int SearchTimeCounts = 1001;
struct SearchTally {
  uint64_t searches = 0;
  uint64_t noneAccepted = 0;
  uint64_t withoutDeal = 0;
  uint64_t deals = 0;
  uint64_t draws = 0;
  uint64_t failedDraws = 0;
  uint64_t judgedDraws = 0;
  uint64_t agreeingDraws = 0;
  uint32_t byMillisecond[SearchTimeCounts] = {};
};
SearchTally& ThreadSearchTally();

// Limits the budgets a script may ask for, and the answers one search tries.
constexpr int MaxSearchSamples = 1000;
constexpr int MaxSearchMilliseconds = 10000;
constexpr int MaxSearchAnswers = 64;

// The ids of the cards of the seat's own container that the action program accepts from the seat
// now, each tried as the seat makes its move (a human's click, a computer's move) on a copy of the
// game; none when the seat is not the one to play or has no container. The game is left as it
// was, and each try runs with the search's small budget.
std::vector<int> LegalCards(const Game& game, int seat);

// The position in the seat's own container of the card the search prefers for the seat to play:
// a card the action program plays. -1 when the game is a copy (its computers play by their own
// rules), when the seat is not the one to play or has no container, when the action program plays
// none of its cards, or when no deal drawn replays the deal so far as it went (the search cannot
// judge it). The only card the action program plays is given at once, with no deal drawn. A budget spent before any deal was drawn, or before a deal that replayed was played
// out, gives the program's own card when it is legal, else the first legal card. Only what the seat knows is read; the game is left as it was.
// Each run of the copies has a budget of its own, a small one, and the run under way is charged a
// part of what they spent.
int SearchCard(const Game& game, int seat, const SearchBudget& budget);

// The answer from firstAnswer to lastAnswer that the search prefers for the seat to give to the
// question it is asked now (a bid, a contract, a slam, a handful): each answer the action program
// takes is tried as the seat's move on the deals drawn, each deal played out by the game's own
// programs. The move is the one the seat's computer program is making (ruleAI: its card, container,
// click and variables) with the answer in variable5, where a computer's answer goes; budget.preferred
// is the program's own answer, which stands unless another ends clearly better. An answer is taken
// when the action program accepts it or when it changes the deal (the seat to play, the phase, a
// card, a box, a score); one that changes nothing is refused. -1 when the game is a copy, when the
// seat is not the one to play, when the range is empty or holds more than MaxSearchAnswers
// answers, when the action program takes none of them, or when no deal drawn replays the deal so
// far. A budget spent before any deal was drawn, or before a deal that replayed was played out,
// gives the program's answer when it is taken, else the first answer taken. Only what the seat knows is read; the game is left as it was.
int SearchAnswer(const Game& game, int seat, const SearchBudget& budget, int firstAnswer, int lastAnswer);

// What `answer` brings the seat's team over `against` on average, in the game's points rounded
// down, over the deals drawn for the seat and played out with each (the same deals and the same
// play-out seed for both), the seat's move made as SearchAnswer makes it; within
// +-MaxSearchMargin. NoSearchMargin when the game is a copy, when the seat is not the one to play,
// when the two answers are the same or the action program does not take both, or when no deal
// was played out with both (none drawn, none replayed the deal so far, or the time ran out).
// Only what the seat knows is read; the game is left as it was.
constexpr double MaxSearchMargin = 1000000;
constexpr int NoSearchMargin = -2000000;
int SearchAnswerMargin(const Game& game, int seat, const SearchBudget& budget, int answer, int against);

// The most deals the computer programs' searches may draw, whatever their scripts ask, from the
// environment variable CARDTABLE_SEARCH_SAMPLES when it holds a number from 0 (no search: the
// programs play by their own rules) to MaxSearchSamples; -1 (no limit) otherwise. Under a limit
// the scripts' time limits give way to MaxSearchMilliseconds, so that the deals bind and a seed
// gives the same choice on any machine. A test aid, like CARDTABLE_PORT, that keeps the
// playthroughs and sweeps at the speed of the rules. Each game reads it once, when it is made
// (Game::GetSearchSampleLimit).
int SearchSampleLimit();
