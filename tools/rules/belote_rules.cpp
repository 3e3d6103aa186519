#include "tools/rules/belote_rules.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tools/rules/text_words.h"

namespace {

// Ranks in their natural order, as card names spell them.
const char* const kRankNames[8] = {"7", "8", "9", "10", "j", "q", "k", "a"};
const char kSuitLetters[4] = {'s', 'h', 'd', 'c'};
const char* const kSuitNames[4] = {"spades", "hearts", "diamonds", "clubs"};
const char* const kSeatNames[4] = {"South", "West", "North", "East"};
const char* const kTeamNames[2] = {"North-South", "East-West"};

// Strength and points by natural rank (7 8 9 10 J Q K A).
const int kTrumpStrength[8] = {0, 1, 6, 4, 7, 2, 3, 5};
const int kPlainStrength[8] = {0, 1, 2, 6, 3, 4, 5, 7};
const int kTrumpPoints[8] = {0, 0, 14, 10, 20, 3, 4, 11};
const int kPlainPoints[8] = {0, 0, 0, 10, 2, 3, 4, 11};

const int kJack = 4, kQueen = 5, kKing = 6;
const int kHands = 1, kTrick = 5, kFirstPile = 6, kTurned = 8;

struct Face {
  int suit = -1;
  int rank = -1;
};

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

int Team(int seat) { return seat % 2; }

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
  static const char* const words[8] = {"sud", "ouest", "nord", "est", "south", "west", "north", "east"};
  for (int i = 0; i < 8; ++i)
    if (w == words[i]) return i % 4;
  return -1;
}

// One seat's best announcement: points and a key that orders announcements.
struct Announcement {
  int points = 0;
  int key = 0;
  std::string what;
};

Announcement BestAnnouncement(const std::vector<Face>& hand) {
  Announcement best;
  auto offer = [&best](int points, int top, const std::string& what) {
    int key = points * 16 + top + 1;
    if (key > best.key) best = {points, key, what};
  };
  static const int carreRanks[6] = {kJack, 2, 7, 3, kKing, kQueen};
  for (int r : carreRanks) {
    int n = 0;
    for (const Face& f : hand) n += f.rank == r;
    if (n == 4) offer(r == kJack ? 200 : r == 2 ? 150 : 100, r, std::string("four ") + kRankNames[r]);
  }
  for (int s = 0; s < 4; ++s) {
    bool has[8] = {};
    for (const Face& f : hand)
      if (f.suit == s) has[f.rank] = true;
    int run = 0;
    for (int r = 0; r < 8; ++r) {
      run = has[r] ? run + 1 : 0;
      bool runEnds = run > 0 && (r == 7 || !has[r + 1]);
      if (runEnds && run >= 3) {
        int points = run >= 5 ? 100 : run == 4 ? 50 : 20;
        offer(points, r, std::to_string(run) + " to the " + kRankNames[r] + " of " + kSuitNames[s]);
      }
    }
  }
  return best;
}

class BeloteRules : public GameRules {
 public:
  void OnTable(const Table&) override { NewDeal(); }

  std::string OnMove(const Table& table, int card, int to, int seatToPlay,
                     std::string& transcript) override {
    const TableCard& c = table.cards[card];
    int from = c.container;
    if (to == 0) {
      if (trickNo_ > 0 || !trick_.empty()) NewDeal();
      return "";
    }
    if (from == 0 && to == kTurned) {
      transcript += "Turned card: " + c.name + "\n";
      return "";
    }
    bool toHand = to >= kHands && to < kHands + 4;
    if (toHand && from != 0 && from != kTurned)
      return "card " + c.name + " moves into a hand from container " + std::to_string(from);
    if (from == kTurned && toHand) {
      if (taker_ >= 0 && taker_ != to - kHands) return "the turned card goes to another seat than the taker";
      taker_ = to - kHands;
      return "";
    }
    if (from >= kHands && from < kHands + 4 && to == kTrick) return Play(table, card, from - kHands, seatToPlay, transcript);
    if (from == kTrick && (to == kFirstPile || to == kFirstPile + 1)) {
      if (lastWinner_ < 0 || to - kFirstPile != Team(lastWinner_))
        return "trick card " + c.name + " goes to the pile of the team that did not win it";
      return "";
    }
    return "";
  }

  void OnText(int, const std::string& text, std::string&) override {
    int suit = -1, seat = -1;
    for (const std::string& w : TextWords(text)) {
      if (suit < 0) suit = SuitOfWord(w);
      if (seat < 0) seat = SeatOfWord(w);
    }
    if (suit >= 0 && seat >= 0) {
      trump_ = suit;
      taker_ = seat;
    }
  }

  std::string OnScores(const Table&, const ScoreTable& s, std::string& transcript) override {
    std::string wrong;
    if (s.teams != 2 || s.totals.size() != 2) return "the score box does not hold 2 teams";
    for (int t = 0; t < 2; ++t) {
      int sum = 0;
      for (const std::vector<int>& row : s.turnScores) sum += row[t];
      if (sum != s.totals[t])
        wrong += "total of " + std::string(kTeamNames[t]) + " " + std::to_string(s.totals[t]) +
                 " is not the sum of its deals " + std::to_string(sum) + "; ";
    }
    if (expectReady_) {
      expectReady_ = false;
      if (s.turnScores.empty()) return wrong + "the score box holds no deal";
      const std::vector<int>& last = s.turnScores.back();
      if (last[0] != expected_[0] || last[1] != expected_[1])
        wrong += "deal scored " + std::to_string(last[0]) + "/" + std::to_string(last[1]) +
                 ", the rules give " + std::to_string(expected_[0]) + "/" + std::to_string(expected_[1]) + "; ";
      transcript += "Totals: " + std::string(kTeamNames[0]) + " " + std::to_string(s.totals[0]) + ", " +
                    kTeamNames[1] + " " + std::to_string(s.totals[1]) + "\n";
    }
    return wrong;
  }

  std::vector<int> LegalCards(const Table& table, int seat) const override {
    if (seat < 0 || seat > 3 || trick_.size() >= 4) return {};
    const std::vector<int>& hand = table.containers.size() > static_cast<size_t>(kHands + seat)
                                       ? table.containers[kHands + seat]
                                       : std::vector<int>();
    return Legal(table, hand, seat);
  }

 private:
  struct Played {
    int seat;
    Face face;
    std::string name;
  };

  void NewDeal() {
    trump_ = -1;
    taker_ = -1;
    trick_.clear();
    trickNo_ = 0;
    lastWinner_ = -1;
    points_[0] = points_[1] = 0;
    tricks_[0] = tricks_[1] = 0;
    belote_ = -1;
    announced_[0] = announced_[1] = 0;
  }

  int Strength(const Face& f) const {
    return f.suit == trump_ ? 100 + kTrumpStrength[f.rank] : kPlainStrength[f.rank];
  }
  int Points(const Face& f) const { return f.suit == trump_ ? kTrumpPoints[f.rank] : kPlainPoints[f.rank]; }

  // Index in trick_ of the card that wins the trick so far.
  int Winner() const {
    int best = 0;
    for (size_t i = 1; i < trick_.size(); ++i) {
      const Face& f = trick_[i].face;
      const Face& b = trick_[best].face;
      bool beats = f.suit == b.suit ? Strength(f) > Strength(b) : f.suit == trump_;
      if (beats) best = static_cast<int>(i);
    }
    return best;
  }

  // The cards of `hand` that `seat` may play on the trick so far: follow suit; on a trump lead,
  // overtrump when able; void, trump unless the partner is master, overtrumping when able.
  std::vector<int> Legal(const Table& table, const std::vector<int>& hand, int seat) const {
    if (trick_.empty() || trump_ < 0) return hand;
    int lead = trick_[0].face.suit;
    const Played& master = trick_[Winner()];
    int bestTrump = master.face.suit == trump_ ? Strength(master.face) : -1;
    std::vector<int> follow, trumps, over;
    for (int id : hand) {
      Face f = FaceOf(table.cards[id].name);
      if (f.suit == lead) follow.push_back(id);
      if (f.suit == trump_) {
        trumps.push_back(id);
        if (Strength(f) > bestTrump) over.push_back(id);
      }
    }
    if (lead == trump_) {
      if (!over.empty()) return over;
      return follow.empty() ? hand : follow;
    }
    if (!follow.empty()) return follow;
    if (Team(master.seat) == Team(seat)) return hand;
    if (!over.empty()) return over;
    return trumps.empty() ? hand : trumps;
  }

  void StartPlay(const Table& table, std::string& transcript) {
    std::vector<Face> hands[4];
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
    Announcement best[4];
    int teamKey[2] = {0, 0};
    for (int s = 0; s < 4; ++s) {
      best[s] = BestAnnouncement(hands[s]);
      teamKey[Team(s)] = std::max(teamKey[Team(s)], best[s].key);
    }
    int winner = teamKey[0] > teamKey[1] ? 0 : teamKey[1] > teamKey[0] ? 1 : Team(taker_);
    if (teamKey[winner] > 0) {
      for (int s = 0; s < 4; ++s) {
        if (Team(s) != winner || best[s].points == 0) continue;
        announced_[winner] += best[s].points;
        transcript += std::string(kSeatNames[s]) + " announces " + best[s].what + " (" +
                      std::to_string(best[s].points) + ")\n";
      }
    }
    if (belote_ >= 0) transcript += std::string("Belote for ") + kTeamNames[belote_] + "\n";
  }

  std::string Play(const Table& table, int card, int seat, int seatToPlay, std::string& transcript) {
    const std::string& name = table.cards[card].name;
    Face face = FaceOf(name);
    if (face.suit < 0) return "card " + name + " is no belote card";
    if (seat != seatToPlay)
      return std::string(kSeatNames[seat]) + " plays " + name + " while " +
             (seatToPlay >= 0 && seatToPlay < 4 ? kSeatNames[seatToPlay] : "nobody") + " is to play";
    if (trump_ < 0 || taker_ < 0) return name + " is played before the contract is on the table";
    if (trick_.size() >= 4) return name + " is played on a full trick";
    if (trickNo_ == 0 && trick_.empty()) {
      transcript += std::string("Contract: ") + kSeatNames[taker_] + " takes, trump " + kSuitNames[trump_] + "\n";
      StartPlay(table, transcript);
    }
    if (trick_.empty()) {
      for (int s = 0; s < 4; ++s)
        if (table.Size(kHands + s) != 8 - trickNo_)
          return std::string(kSeatNames[s]) + " holds " + std::to_string(table.Size(kHands + s)) +
                 " cards at trick " + std::to_string(trickNo_ + 1);
    }
    std::vector<int> legal = Legal(table, table.containers[kHands + seat], seat);
    if (std::find(legal.begin(), legal.end(), card) == legal.end())
      return std::string(kSeatNames[seat]) + " plays " + name + ", which the rules forbid";
    trick_.push_back({seat, face, name});
    if (trick_.size() < 4) return "";
    const Played& w = trick_[Winner()];
    lastWinner_ = w.seat;
    int points = 0;
    std::string line = "Trick " + std::to_string(trickNo_ + 1) + ":";
    for (const Played& p : trick_) {
      points += Points(p.face);
      line += std::string(" ") + kSeatNames[p.seat] + " " + p.name;
    }
    ++trickNo_;
    if (trickNo_ == 8) points += 10;
    points_[Team(w.seat)] += points;
    tricks_[Team(w.seat)] += 1;
    transcript += line + " -> " + kSeatNames[w.seat] + " (" + std::to_string(points) + ")\n";
    trick_.clear();
    if (trickNo_ == 8) Score(transcript);
    return "";
  }

  void Score(std::string& transcript) {
    int t = Team(taker_), d = 1 - t;
    int bel[2] = {belote_ == 0 ? 20 : 0, belote_ == 1 ? 20 : 0};
    bool made = points_[t] + bel[t] + announced_[t] > points_[d] + bel[d] + announced_[d];
    int base[2];
    for (int k = 0; k < 2; ++k) base[k] = tricks_[k] == 8 ? 252 : points_[k];
    if (made) {
      expected_[t] = base[t] + announced_[t] + bel[t];
      expected_[d] = base[d] + announced_[d] + bel[d];
    } else {
      expected_[t] = bel[t];
      expected_[d] = (tricks_[d] == 8 ? 252 : 162) + announced_[t] + announced_[d] + bel[d];
    }
    expectReady_ = true;
    transcript += std::string("Points: ") + kTeamNames[0] + " " + std::to_string(points_[0]) + ", " + kTeamNames[1] +
                  " " + std::to_string(points_[1]) + "; contract " + (made ? "made" : "failed (dedans)") +
                  (tricks_[0] == 8 || tricks_[1] == 8 ? ", capot" : "") + "; deal scores " +
                  std::to_string(expected_[0]) + "/" + std::to_string(expected_[1]) + "\n";
  }

  int trump_ = -1;
  int taker_ = -1;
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

}  // namespace

std::unique_ptr<GameRules> MakeBeloteRules() { return std::make_unique<BeloteRules>(); }
