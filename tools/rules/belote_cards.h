// The 32 cards of belote and its variants as the headless player reads them: names, strength and
// points with or without trump, the winner of a trick and the cards a seat may play on it
// (follow suit; on a trump lead go over when able; void, trump unless the partner is master,
// going over when able; unable to go over an opponent's trump, trump lower where the game makes
// that a duty, else play any card). Seats 0 and 2 are one team, seats 1 and 3 the other.
#pragma once

#include <string>
#include <vector>

#include "common/box_messages.h"
#include "tools/rules/game_rules.h"
#include "tools/rules/table.h"

namespace belote {

extern const char* const kRankNames[8];  // natural order: 7 8 9 10 j q k a
extern const char* const kSuitNames[4];  // spades hearts diamonds clubs
extern const char* const kTeamNames[2];  // North-South (seats 0 and 2), East-West
// In the order of play, to the right: South, East (on South's right), North, West.
extern const char* const kSeatNames[4];
constexpr int kNine = 2, kTen = 3, kJack = 4, kQueen = 5, kKing = 6, kAce = 7;

struct Face {
  int suit = -1;
  int rank = -1;
};

struct Played {
  int seat;
  Face face;
  std::string name;
};

// The face of a card name ("10h", "jd"); suit -1 when it is no belote card.
Face FaceOf(const std::string& name);
inline int Team(int seat) { return seat % 2; }

int Strength(const Face& f, int trump);
int Points(const Face& f, int trump);

// The suit a table text names ("Coeur", "hearts"), or -1.
int SuitOfWord(const std::string& word);
// The seat a table text's word names ("Est", "east"), or -1.
int SeatOfWord(const std::string& word);

// A combination a hand may announce: four of a rank (suit -1; jacks 200, nines 150, aces, tens,
// kings and queens 100), or a longest run of three or more cards of a suit (tierce 20,
// cinquante 50, cent 100 for five and more). `top` is the natural rank of the four or of the
// run's highest card.
struct Meld {
  int points = 0;
  int top = 0;
  int suit = -1;
  std::string what;
};
std::vector<Meld> Melds(const std::vector<Face>& hand);

// Index in `trick` of the card that wins it so far.
int TrickWinner(const std::vector<Played>& trick, int trump);

// The cards of `hand` that `seat` may play on `trick`.
std::vector<int> LegalCards(const Table& table, const std::vector<int>& hand, int seat,
                            const std::vector<Played>& trick, int trump, bool mustUndertrump);

// A full trick closed: who wins it, its points (the last trick's ten included) and its line for the
// transcript ("Trick 3: South 7s East 10s ... -> East (21)"). `number` counts from 1 to 8.
struct ClosedTrick {
  int winner = -1;
  int points = 0;
  std::string line;
};
ClosedTrick CloseTrick(const std::vector<Played>& trick, int trump, int number, const char* const seatNames[4]);

// What is wrong with the sizes of the four hands (containers firstHand to firstHand + 3) before
// trick `number`: each holds 9 - number cards.
std::string HandSizeFault(const Table& table, int firstHand, int number, const char* const seatNames[4]);

// What is wrong with a score box of the two teams: totals that are not the sums of their deals,
// and, when `expected` is given, a last deal scored otherwise. The totals go to `transcript`.
std::string TeamScoreFaults(const ScoreTable& scores, const int* expected, std::string& transcript);

// What belote and its variants share once the contract is known: the trick play checked card by
// card, the tricks' points, the hands read at the first card and the score box checked against
// the deal's expected scores. The table: container 0 the deck, 1 to 4 the hands of seats 0 to 3,
// 5 the trick, 6 and 7 the trick piles of teams 0 and 1.
class BeloteFamilyRules : public GameRules {
 public:
  std::string OnScores(const Table& table, const ScoreTable& scores, std::string& transcript) override;
  std::vector<int> LegalCards(const Table& table, int seat) const override;

 protected:
  static constexpr int kHands = 1, kTrick = 5, kFirstPile = 6;

  explicit BeloteFamilyRules(bool mustUndertrump) : mustUndertrump_(mustUndertrump) {}

  // The contract is on the table: trump_ is set and cards may be played.
  virtual bool ContractReady() const = 0;
  // The first card of the deal comes from `seat`: what is wrong with that, or an empty text.
  virtual std::string FirstCard(const Table& table, int seat, std::string& transcript) = 0;
  // The eighth trick is closed: sets expected_ and expectReady_.
  virtual void Score(std::string& transcript) = 0;

  void NewPlay();
  // A card moved from a hand to the trick, or from the trick to a pile.
  std::string Play(const Table& table, int card, int seat, int seatToPlay, std::string& transcript);
  std::string ToPile(const TableCard& card, int to) const;
  // The four hands, listed in the transcript; belote_ is the team holding king and queen of trump.
  std::vector<std::vector<Face>> ReadHands(const Table& table, std::string& transcript);
  // Every combination of each hand is announced; the team holding the best one (between equal
  // ones, the one in trumps, else the player nearest the dealer's right) scores all of its
  // combinations, both players', in announced_, each listed in the transcript.
  void ScoreAnnouncements(const std::vector<std::vector<Face>>& hands, int dealer, std::string& transcript);

  const bool mustUndertrump_;
  int trump_ = -1;
  std::vector<Played> trick_;
  int trickNo_ = 0;
  int lastWinner_ = -1;
  int points_[2] = {0, 0};
  int tricks_[2] = {0, 0};
  int belote_ = -1;
  int announced_[2] = {0, 0};
  int expected_[2] = {0, 0};
  bool expectReady_ = false;
};

}  // namespace belote
