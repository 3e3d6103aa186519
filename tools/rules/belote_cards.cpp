#include "tools/rules/belote_cards.h"

#include <algorithm>

namespace belote {

const char* const kRankNames[8] = {"7", "8", "9", "10", "j", "q", "k", "a"};
const char* const kSuitNames[4] = {"spades", "hearts", "diamonds", "clubs"};
const char* const kTeamNames[2] = {"North-South", "East-West"};
const char* const kSeatNames[4] = {"South", "East", "North", "West"};

namespace {

const char kSuitLetters[4] = {'s', 'h', 'd', 'c'};

// Strength and points by natural rank (7 8 9 10 J Q K A).
const int kTrumpStrength[8] = {0, 1, 6, 4, 7, 2, 3, 5};
const int kPlainStrength[8] = {0, 1, 2, 6, 3, 4, 5, 7};
const int kTrumpPoints[8] = {0, 0, 14, 10, 20, 3, 4, 11};
const int kPlainPoints[8] = {0, 0, 0, 10, 2, 3, 4, 11};

}  // namespace

Face FaceOf(const std::string& name) {
  Face f;
  if (name.size() < 2) return f;
  const char* s = std::find(kSuitLetters, kSuitLetters + 4, name.back());
  if (s == kSuitLetters + 4) return f;
  std::string rank = name.substr(0, name.size() - 1);
  for (int r = 0; r < 8; ++r) {
    if (rank == kRankNames[r]) {
      f.suit = static_cast<int>(s - kSuitLetters);
      f.rank = r;
    }
  }
  return f;
}

int Strength(const Face& f, int trump) {
  return f.suit == trump ? 100 + kTrumpStrength[f.rank] : kPlainStrength[f.rank];
}

int Points(const Face& f, int trump) { return f.suit == trump ? kTrumpPoints[f.rank] : kPlainPoints[f.rank]; }

int SuitOfWord(const std::string& w) {
  static const char* const words[8] = {"pique", "coeur",  "carreau",  "tr\xe8"
                                                                      "fle",
                                       "spades", "hearts", "diamonds", "clubs"};
  for (int i = 0; i < 8; ++i)
    if (w == words[i]) return i % 4;
  if (w == "trefle") return 3;
  return -1;
}

int SeatOfWord(const std::string& w) {
  static const char* const words[8] = {"sud", "est", "nord", "ouest", "south", "east", "north", "west"};
  for (int i = 0; i < 8; ++i)
    if (w == words[i]) return i % 4;
  return -1;
}

std::vector<Meld> Melds(const std::vector<Face>& hand) {
  std::vector<Meld> melds;
  static const int squareRanks[6] = {kJack, kNine, kAce, kTen, kKing, kQueen};
  for (int r : squareRanks) {
    int n = 0;
    for (const Face& f : hand) n += f.rank == r;
    if (n == 4) melds.push_back({r == kJack ? 200 : r == kNine ? 150 : 100, r, -1, std::string("four ") + kRankNames[r]});
  }
  for (int s = 0; s < 4; ++s) {
    bool has[8] = {};
    for (const Face& f : hand)
      if (f.suit == s) has[f.rank] = true;
    int run = 0;
    for (int r = 0; r < 8; ++r) {
      run = has[r] ? run + 1 : 0;
      bool runEnds = run > 0 && (r == 7 || !has[r + 1]);
      if (runEnds && run >= 3)
        melds.push_back({run >= 5 ? 100 : run == 4 ? 50 : 20, r, s,
                         std::to_string(run) + " to the " + kRankNames[r] + " of " + kSuitNames[s]});
    }
  }
  return melds;
}

int TrickWinner(const std::vector<Played>& trick, int trump) {
  int best = 0;
  for (size_t i = 1; i < trick.size(); ++i) {
    const Face& f = trick[i].face;
    const Face& b = trick[best].face;
    bool beats = f.suit == b.suit ? Strength(f, trump) > Strength(b, trump) : f.suit == trump;
    if (beats) best = static_cast<int>(i);
  }
  return best;
}

std::vector<int> LegalCards(const Table& table, const std::vector<int>& hand, int seat,
                            const std::vector<Played>& trick, int trump, bool mustUndertrump) {
  if (trick.empty() || trump < 0) return hand;
  int lead = trick[0].face.suit;
  const Played& master = trick[TrickWinner(trick, trump)];
  int bestTrump = master.face.suit == trump ? Strength(master.face, trump) : -1;
  std::vector<int> follow, trumps, over;
  for (int id : hand) {
    Face f = FaceOf(table.cards[id].name);
    if (f.suit == lead) follow.push_back(id);
    if (f.suit == trump) {
      trumps.push_back(id);
      if (Strength(f, trump) > bestTrump) over.push_back(id);
    }
  }
  if (lead == trump) {
    if (!over.empty()) return over;
    return follow.empty() ? hand : follow;
  }
  if (!follow.empty()) return follow;
  if (Team(master.seat) == Team(seat)) return hand;
  if (!over.empty()) return over;
  return trumps.empty() || !mustUndertrump ? hand : trumps;
}

ClosedTrick CloseTrick(const std::vector<Played>& trick, int trump, int number, const char* const seatNames[4]) {
  ClosedTrick closed;
  closed.winner = trick[TrickWinner(trick, trump)].seat;
  closed.line = "Trick " + std::to_string(number) + ":";
  for (const Played& p : trick) {
    closed.points += Points(p.face, trump);
    closed.line += std::string(" ") + seatNames[p.seat] + " " + p.name;
  }
  if (number == 8) closed.points += 10;
  closed.line += std::string(" -> ") + seatNames[closed.winner] + " (" + std::to_string(closed.points) + ")\n";
  return closed;
}

std::string HandSizeFault(const Table& table, int firstHand, int number, const char* const seatNames[4]) {
  for (int s = 0; s < 4; ++s)
    if (table.Size(firstHand + s) != 9 - number)
      return std::string(seatNames[s]) + " holds " + std::to_string(table.Size(firstHand + s)) + " cards at trick " +
             std::to_string(number);
  return "";
}

std::string TeamScoreFaults(const ScoreTable& s, const int* expected, std::string& transcript) {
  std::string wrong;
  if (s.teams != 2 || s.totals.size() != 2) return "the score box does not hold 2 teams";
  for (int t = 0; t < 2; ++t) {
    int sum = 0;
    for (const std::vector<int>& row : s.turnScores) sum += row[t];
    if (sum != s.totals[t])
      wrong += "total of " + std::string(kTeamNames[t]) + " " + std::to_string(s.totals[t]) +
               " is not the sum of its deals " + std::to_string(sum) + "; ";
  }
  if (!expected) return wrong;
  if (s.turnScores.empty()) return wrong + "the score box holds no deal";
  const std::vector<int>& last = s.turnScores.back();
  if (last[0] != expected[0] || last[1] != expected[1])
    wrong += "deal scored " + std::to_string(last[0]) + "/" + std::to_string(last[1]) + ", the rules give " +
             std::to_string(expected[0]) + "/" + std::to_string(expected[1]) + "; ";
  transcript += "Totals: " + std::string(kTeamNames[0]) + " " + std::to_string(s.totals[0]) + ", " + kTeamNames[1] +
                " " + std::to_string(s.totals[1]) + "\n";
  return wrong;
}

std::string BeloteFamilyRules::OnScores(const Table&, const ScoreTable& scores, std::string& transcript) {
  const bool dealScored = expectReady_;
  expectReady_ = false;
  return TeamScoreFaults(scores, dealScored ? expected_ : nullptr, transcript);
}

std::vector<int> BeloteFamilyRules::LegalCards(const Table& table, int seat) const {
  if (seat < 0 || seat > 3 || trick_.size() >= 4 || !ContractReady()) return {};
  const std::vector<int>& hand = table.containers.size() > static_cast<size_t>(kHands + seat)
                                     ? table.containers[kHands + seat]
                                     : std::vector<int>();
  return belote::LegalCards(table, hand, seat, trick_, trump_, mustUndertrump_);
}

void BeloteFamilyRules::NewPlay() {
  trump_ = -1;
  trick_.clear();
  trickNo_ = 0;
  lastWinner_ = -1;
  points_[0] = points_[1] = 0;
  tricks_[0] = tricks_[1] = 0;
  belote_ = -1;
  announced_[0] = announced_[1] = 0;
}

std::string BeloteFamilyRules::Play(const Table& table, int card, int seat, int seatToPlay, std::string& transcript) {
  const std::string& name = table.cards[card].name;
  Face face = FaceOf(name);
  if (face.suit < 0) return "card " + name + " is no belote card";
  if (seat != seatToPlay)
    return std::string(kSeatNames[seat]) + " plays " + name + " while " +
           (seatToPlay >= 0 && seatToPlay < 4 ? kSeatNames[seatToPlay] : "nobody") + " is to play";
  if (!ContractReady()) return name + " is played before the contract is on the table";
  if (trick_.size() >= 4) return name + " is played on a full trick";
  if (trickNo_ == 0 && trick_.empty()) {
    std::string wrong = FirstCard(table, seat, transcript);
    if (!wrong.empty()) return wrong;
  }
  if (trick_.empty()) {
    std::string wrong = HandSizeFault(table, kHands, trickNo_ + 1, kSeatNames);
    if (!wrong.empty()) return wrong;
  }
  std::vector<int> legal = LegalCards(table, seat);
  if (std::find(legal.begin(), legal.end(), card) == legal.end())
    return std::string(kSeatNames[seat]) + " plays " + name + ", which the rules forbid";
  trick_.push_back({seat, face, name});
  if (trick_.size() < 4) return "";
  ClosedTrick closed = CloseTrick(trick_, trump_, ++trickNo_, kSeatNames);
  lastWinner_ = closed.winner;
  points_[Team(closed.winner)] += closed.points;
  tricks_[Team(closed.winner)] += 1;
  transcript += closed.line;
  trick_.clear();
  if (trickNo_ == 8) Score(transcript);
  return "";
}

std::string BeloteFamilyRules::ToPile(const TableCard& card, int to) const {
  if (lastWinner_ < 0 || to - kFirstPile != Team(lastWinner_))
    return "trick card " + card.name + " goes to the pile of the team that did not win it";
  return "";
}

std::vector<std::vector<Face>> BeloteFamilyRules::ReadHands(const Table& table, std::string& transcript) {
  std::vector<std::vector<Face>> hands(4);
  for (int s = 0; s < 4; ++s) {
    transcript += std::string(kSeatNames[s]) + ":";
    for (int id : table.containers[kHands + s]) {
      transcript += " " + table.cards[id].name;
      hands[s].push_back(FaceOf(table.cards[id].name));
    }
    transcript += "\n";
    bool king = false, queen = false;
    for (const Face& f : hands[s]) {
      king = king || (f.suit == trump_ && f.rank == kKing);
      queen = queen || (f.suit == trump_ && f.rank == kQueen);
    }
    if (king && queen) belote_ = Team(s);
  }
  return hands;
}

namespace {

// One combination of a hand: a sequence of three or more cards of a suit, or four of a rank.
struct Combination {
  int seat = 0;
  int points = 0;
  int key = 0;  // orders combinations: points, a square before a sequence, height, trump
  std::string what;
};

// Every combination of a seat's hand, ordered by points, a four before a run, then height (fours:
// jacks, nines, aces, tens, kings, queens), then a run in trumps before another.
std::vector<Combination> Combinations(int seat, const std::vector<Face>& hand, int trump) {
  static const int squareHeight[8] = {0, 0, 5, 3, 6, 1, 2, 4};  // by natural rank
  std::vector<Combination> all;
  for (const Meld& m : Melds(hand)) {
    int order = m.suit < 0 ? 500 + squareHeight[m.top] * 10 : m.top * 10 + (m.suit == trump ? 1 : 0);
    all.push_back({seat, m.points, m.points * 1000 + order, m.what});
  }
  return all;
}

}  // namespace

void BeloteFamilyRules::ScoreAnnouncements(const std::vector<std::vector<Face>>& hands, int dealer,
                                           std::string& transcript) {
  std::vector<Combination> all;
  for (int s = 0; s < 4; ++s) {
    std::vector<Combination> own = Combinations(s, hands[s], trump_);
    all.insert(all.end(), own.begin(), own.end());
  }
  const Combination* best = nullptr;
  auto order = [dealer](int seat) { return (seat - dealer + 3) % 4; };
  for (const Combination& c : all)
    if (!best || c.key > best->key || (c.key == best->key && order(c.seat) < order(best->seat))) best = &c;
  if (!best) return;
  const int team = Team(best->seat);
  for (const Combination& c : all) {
    if (Team(c.seat) != team) continue;
    announced_[team] += c.points;
    transcript += std::string(kSeatNames[c.seat]) + " announces " + c.what + " (" + std::to_string(c.points) + ")\n";
  }
}

}  // namespace belote
