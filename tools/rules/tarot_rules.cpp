#include "tools/rules/tarot_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/rules/text_words.h"

namespace {

const int kDeck = 0, kHands = 1, kDeckSize = 78, kMostSeats = 5;

// Suits 0 to 3 as card names spell them (s h d c), then the trumps and the Excuse.
const int kTrump = 4, kExcuse = 5;
const int kQueen = 13, kKing = 14;
const char kSuitLetters[4] = {'s', 'h', 'd', 'c'};
const char* const kSuitNames[4] = {"spades", "hearts", "diamonds", "clubs"};
const char* const kContractNames[5] = {"pass", "take", "guard", "guard without", "guard against"};
const int kMultiplier[5] = {0, 1, 2, 4, 6};
// Half points the taker needs with 0, 1, 2 or 3 oudlers (56, 51, 41, 36).
const int kNeeded[4] = {112, 102, 82, 72};

struct Face {
  int suit = -1;
  int rank = 0;  // 1 to 14 in a suit (11 jack, 12 knight, 13 queen, 14 king), 1 to 21 for trumps
};

Face FaceOf(const std::string& name) {
  Face f;
  if (name == "excuse") {
    f.suit = kExcuse;
    return f;
  }
  if (name.size() == 3 && name[0] == 't' && std::isdigit(static_cast<unsigned char>(name[1])) &&
      std::isdigit(static_cast<unsigned char>(name[2]))) {
    int r = (name[1] - '0') * 10 + (name[2] - '0');
    if (r >= 1 && r <= 21) f = {kTrump, r};
    return f;
  }
  if (name.size() < 2) return f;
  const char* s = std::find(kSuitLetters, kSuitLetters + 4, name.back());
  if (s == kSuitLetters + 4) return f;
  std::string rank = name.substr(0, name.size() - 1);
  static const char* const kRanks[14] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "j", "c", "q", "k"};
  for (int r = 0; r < 14; ++r)
    if (rank == kRanks[r]) f = {static_cast<int>(s - kSuitLetters), r + 1};
  return f;
}

bool IsOudler(const Face& f) { return f.suit == kExcuse || (f.suit == kTrump && (f.rank == 1 || f.rank == 21)); }

// Card points in half points: oudlers and kings 4.5, queens 3.5, knights 2.5, jacks 1.5, others 0.5.
int HalfPoints(const Face& f) {
  if (IsOudler(f)) return 9;
  if (f.suit == kTrump) return 1;
  static const int kHonours[4] = {3, 5, 7, 9};  // jack, knight, queen, king
  return f.rank >= 11 ? kHonours[f.rank - 11] : 1;
}

// The table of tarot at a number of seats: the seats in the order of play (to the right), at
// five the king the taker calls, the
// containers after the hands (the chien, the cards shown to every seat, the trick, the taker's
// and the defence's tricks, the discard or the chien set aside, the tricks the called king's
// holder takes before his king falls), the chien's size, the tricks
// of a deal and the trumps of the single, double and triple handfuls.
struct Seating {
  int seats;
  bool callsKing;  // the taker calls a king, whose holder plays with him
  const char* names[kMostSeats];
  int discardSize;
  int handfuls[3];
  int chien, shown, trick, takerPile, defencePile, aside, hiddenPile, tricks;

  Seating(int n, std::initializer_list<const char*> seatNames, int chienSize, int single, int twice, int triple)
      : seats(n), callsKing(n == 5), names{}, discardSize(chienSize), handfuls{single, twice, triple}, chien(n + 1), shown(n + 2),
        trick(n + 3), takerPile(n + 4), defencePile(n + 5), aside(n + 6), hiddenPile(n + 7), tricks((kDeckSize - chienSize) / n) {
    int k = 0;
    for (const char* name : seatNames) names[k++] = name;
  }
};

bool Has(const std::vector<std::string>& words, const char* a, const char* b) {
  return std::find(words.begin(), words.end(), a) != words.end() ||
         std::find(words.begin(), words.end(), b) != words.end();
}

// The compass point a text names first, as the seat names spell it: 0 south, 1 east, 2 north,
// 3 west, 4 north-east, 5 north-west ("Nord-Est", "North-West"); -1 none.
int PointOfWords(const std::vector<std::string>& words) {
  static const char* const kWords[8] = {"sud", "est", "nord", "ouest", "south", "east", "north", "west"};
  for (size_t k = 0; k < words.size(); ++k)
    for (int i = 0; i < 8; ++i) {
      if (words[k] != kWords[i]) continue;
      const int point = i % 4;
      if (point == 2 && k + 1 < words.size()) {
        if (words[k + 1] == kWords[1] || words[k + 1] == kWords[5]) return 4;
        if (words[k + 1] == kWords[3] || words[k + 1] == kWords[7]) return 5;
      }
      return point;
    }
  return -1;
}

// The card a text says is called: a king ("Roi de Coeur appel\xe9", "King of hearts called") or,
// by a taker holding the four kings, a queen ("Dame de Coeur appel\xe9e", "Queen of hearts
// called"). Its suit is 0 spades to 3 clubs, -1 when the text calls none.
struct CalledCard {
  int suit = -1;
  int rank = kKing;
};

CalledCard CalledCardOfWords(const std::vector<std::string>& words) {
  CalledCard called;
  const bool king = Has(words, "appel\xe9", "called") && Has(words, "roi", "king");
  const bool queen = Has(words, "appel\xe9" "e", "called") && Has(words, "dame", "queen");
  if (!king && !queen) return called;
  called.rank = king ? kKing : kQueen;
  static const char* const kSuits[4][2] = {{"pique", "spades"}, {"coeur", "hearts"}, {"carreau", "diamonds"},
                                           {"tr\xe8" "fle", "clubs"}};
  for (int s = 0; s < 4; ++s)
    if (Has(words, kSuits[s][0], kSuits[s][1])) called.suit = s;
  return called;
}

// The bid a text names: 0 pass to 4 guard against, -1 none.
int BidOfWords(const std::vector<std::string>& words) {
  if (Has(words, "sans", "without")) return 3;
  if (Has(words, "contre", "against")) return 4;
  if (Has(words, "garde", "guard")) return 2;
  if (Has(words, "prise", "take")) return 1;
  if (Has(words, "passe", "pass")) return 0;
  return -1;
}

// The handful bonus a text names (20 single, 30 double, 40 triple), 0 none.
int HandfulOfWords(const std::vector<std::string>& words) {
  if (!Has(words, "poign\xe9" "e", "handful")) return 0;
  if (Has(words, "simple", "single")) return 20;
  if (Has(words, "double", "double")) return 30;
  if (Has(words, "triple", "triple")) return 40;
  return 0;
}

class TarotRules : public GameRules {
 public:
  explicit TarotRules(const Seating& seating) : s_(seating) {}

  void OnTable(const Table&) override {
    for (int& t : totals_) t = 0;
    NewDeal();
  }

  std::string OnMove(const Table& table, int card, int to, int seatToPlay, std::string& transcript) override {
    const TableCard& c = table.cards[card];
    const Face face = FaceOf(c.name);
    const int from = c.container;
    if (!IsTarotTable(table)) return NoTarotTable();
    if (face.suit < 0) return "card " + c.name + " is no tarot card";
    if (to == kDeck) {
      if (phase_ != Phase::kBidding || table.Size(s_.aside) > 0 || dealt_ > 0) NewDeal();
      return "";
    }
    if (from == kDeck) return Dealt(table, c.name, to, transcript);
    if (s_.callsKing && taker_ >= 0 && phase_ == Phase::kBidding && (from == s_.chien || from == s_.shown)) {
      if (calledSuit_ < 0) return "the chien moves before " + std::string(s_.names[taker_]) + " calls a king";
      if (partner_ == kPartnerUnknown) {
        const std::string refused = FindPartner(table, transcript);
        if (!refused.empty()) return refused;
      }
    }
    if (from != kDeck && dealt_ < kDeckSize) return "card " + c.name + " moves before the deal is over";
    if (phase_ == Phase::kCancelled) return "card " + c.name + " moves in a deal cancelled for a petit sec";
    if (petitSec_ >= 0 && !(IsHand(from) && to == s_.shown && from - kHands == petitSec_))
      return std::string(s_.names[petitSec_]) + " holds the petit sec, and the deal goes on";
    if (IsHand(from) && to == s_.shown) return Show(table, c.name, from - kHands, seatToPlay, transcript);
    if (from == s_.shown && IsHand(to) && phase_ == Phase::kPlay) return TakeBackHandful(table, c.name, to - kHands);
    if (from == s_.chien && to == s_.shown) {
      if (contract_ != 1 && contract_ != 2) return "the chien is shown without a prise or a garde";
      return "";
    }
    if (from == s_.shown && IsHand(to)) {
      if (to - kHands != taker_) return "the chien goes to another seat than the taker";
      if (phase_ == Phase::kBidding) {
        transcript += Contract() + "\n";
        phase_ = Phase::kDiscard;
      }
      return "";
    }
    if (from == s_.chien && to == s_.aside) {
      if (contract_ < 3) return "the chien is set aside without a garde sans or a garde contre";
      if (table.Size(s_.aside) == 0) transcript += Contract() + "\n";
      if (table.Size(s_.aside) + 1 == s_.discardSize) phase_ = Phase::kPlay;
      return "";
    }
    if (IsHand(from) && to == s_.aside) return Discard(table, card, from - kHands, transcript);
    if (IsHand(from) && to == s_.trick) return Play(table, card, from - kHands, seatToPlay, transcript);
    if (from == s_.trick && IsPile(to)) return Collect(table, card, to);
    if (from == s_.defencePile && to == s_.takerPile && calledFallen_ && hidden_.erase(card) > 0) return "";
    if (IsPile(from) && from == to) return "card " + c.name + " moves within its own trick pile";
    if (IsPile(from) && IsPile(to)) return Exchange(face, c.name, from, to);
    return "card " + c.name + " moves from container " + std::to_string(from) + " to " + std::to_string(to) +
           ", which no rule of tarot does";
  }

  void OnText(int, const std::string& text, std::string& transcript) override {
    std::vector<std::string> words = TextWords(text);
    const CalledCard called = CalledCardOfWords(words);
    if (called.suit >= 0 && s_.callsKing && calledSuit_ < 0 && taker_ >= 0) {
      calledSuit_ = called.suit;
      calledRank_ = called.rank;
      transcript += std::string(s_.names[taker_]) + " calls the " + (called.rank == kKing ? "king" : "queen") + " of " +
                    kSuitNames[called.suit] + "\n";
      return;
    }
    int seat = SeatOfWords(words);
    if (seat < 0) return;
    if (Has(words, "chelem", "slam")) {
      // After the bids and the discard, before the first card.
      const bool settled = phase_ == Phase::kPlay || (phase_ == Phase::kBidding && contract_ >= 3);
      if (settled && trickNo_ == 0 && trick_.empty() && seat == taker_ && !slamAnnounced_) {
        slamAnnounced_ = true;
        transcript += std::string(s_.names[seat]) + " announces a slam\n";
      }
      return;
    }
    int handful = HandfulOfWords(words);
    if (handful > 0) {
      if (phase_ == Phase::kPlay && trickNo_ == 0 && handful_[seat] == 0) {
        handful_[seat] = handful;
        transcript += std::string(s_.names[seat]) + " shows a handful (" + std::to_string(handful) + ")\n";
      }
      return;
    }
    int bid = BidOfWords(words);
    if (phase_ != Phase::kBidding || bid < 0) return;
    if (bid > contract_) {
      contract_ = bid;
      taker_ = seat;
      transcript += std::string(s_.names[seat]) + " bids " + kContractNames[bid] + "\n";
    } else if (bid == 0) {
      transcript += std::string(s_.names[seat]) + " passes\n";
    }
  }

  std::string OnScores(const Table& table, const ScoreTable& s, std::string& transcript) override {
    if (s.teams != s_.seats || static_cast<int>(s.totals.size()) != s_.seats)
      return "the score box does not hold one team per seat";
    if (!IsTarotTable(table)) return NoTarotTable();
    std::string wrong;
    int sum = 0;
    for (int t : s.totals) sum += t;
    if (sum != 0) wrong += "the totals sum to " + std::to_string(sum) + ", not 0; ";
    if (phase_ != Phase::kDone) return wrong;
    phase_ = Phase::kScored;
    int deal[kMostSeats];
    Score(table, deal, transcript);
    for (int t = 0; t < s_.seats; ++t) {
      totals_[t] += deal[t];
      if (s.totals[t] != totals_[t])
        wrong += std::string("total of ") + s_.names[t] + " " + std::to_string(s.totals[t]) + ", the rules give " +
                 std::to_string(totals_[t]) + "; ";
    }
    if (!s.turnScores.empty()) {
      const std::vector<int>& last = s.turnScores.back();
      for (int t = 0; t < s_.seats && t < static_cast<int>(last.size()); ++t)
        if (last[t] != deal[t])
          wrong += std::string("deal score of ") + s_.names[t] + " " + std::to_string(last[t]) +
                   ", the rules give " + std::to_string(deal[t]) + "; ";
    }
    return wrong;
  }

  std::vector<int> LegalCards(const Table& table, int seat) const override {
    if (!IsTarotTable(table) || seat < 0 || seat >= s_.seats || table.Size(kHands + seat) == 0) return {};
    const std::vector<int>& hand = table.containers[kHands + seat];
    std::vector<int> legal;
    if (phase_ == Phase::kDiscard) {
      if (seat != taker_) return {};
      for (int id : hand)
        if (DiscardFault(table, FaceOf(table.cards[id].name), seat).empty()) legal.push_back(id);
      return legal;
    }
    if (phase_ != Phase::kPlay || static_cast<int>(trick_.size()) >= s_.seats) return {};
    for (int id : hand)
      if (PlayAllowed(table, hand, FaceOf(table.cards[id].name))) legal.push_back(id);
    return legal;
  }

  bool Discarding() const override { return phase_ == Phase::kDiscard; }

 private:
  enum class Phase { kBidding, kDiscard, kPlay, kDone, kScored, kCancelled };

  struct Played {
    int seat;
    int id;
    Face face;
    std::string name;
  };

  void NewDeal() {
    phase_ = Phase::kBidding;
    taker_ = -1;
    contract_ = 0;
    calledSuit_ = -1;
    calledRank_ = kKing;
    partner_ = kPartnerUnknown;
    trick_.clear();
    destination_.clear();
    trickNo_ = 0;
    owedBy_ = owedTo_ = -1;
    calledFallen_ = false;
    hidden_.clear();
    petitAuBout_ = -1;
    for (int& h : handful_) h = 0;
    for (bool& h : handfulLaid_) h = false;
    dealt_ = 0;
    lastToChien_ = false;
    petitSec_ = -1;
    shownBy_ = -1;
    shown_ = 0;
    slamAnnounced_ = false;
    for (int& t : tricksOf_) t = 0;
    penultimatePetit_ = -1;
  }

  // The deal: hands of 18 cards and a chien of 6 set aside one card at a time, neither the first
  // nor the last card of the deck, and never two cards in a row. A hand whose only trump is the
  // petit, without the Excuse, cancels the deal.
  std::string Dealt(const Table& table, const std::string& name, int to, std::string& transcript) {
    ++dealt_;
    if (!IsHand(to) && to != s_.chien) return "card " + name + " leaves the deck for container " + std::to_string(to);
    if (to == s_.chien) {
      if (dealt_ == 1 || dealt_ == kDeckSize) return "the chien receives the " + std::string(dealt_ == 1 ? "first" : "last") + " card of the deck (" + name + ")";
      if (lastToChien_) return "the chien receives two cards in a row (" + name + ")";
      if (table.Size(s_.chien) >= s_.discardSize) return "the chien receives more than its " + std::to_string(s_.discardSize) + " cards (" + name + ")";
    } else if (table.Size(to) >= s_.tricks) {
      return std::string(s_.names[to - kHands]) + " receives more than its " + std::to_string(s_.tricks) + " cards (" +
             name + ")";
    }
    lastToChien_ = to == s_.chien;
    if (dealt_ < kDeckSize) return "";
    // The last card is still in the deck in `table`: count the hands as they will stand.
    for (int s = 0; s < s_.seats; ++s) {
      int trumps = 0, excuse = 0;
      bool petit = false;
      for (int id : table.containers[kHands + s]) {
        Face f = FaceOf(table.cards[id].name);
        trumps += f.suit == kTrump;
        excuse += f.suit == kExcuse;
        petit = petit || (f.suit == kTrump && f.rank == 1);
      }
      if (to == kHands + s) {
        Face f = FaceOf(name);
        trumps += f.suit == kTrump;
        excuse += f.suit == kExcuse;
        petit = petit || (f.suit == kTrump && f.rank == 1);
      }
      if (trumps == 1 && petit && excuse == 0) {
        petitSec_ = s;
        transcript += std::string(s_.names[s]) + " holds the petit sec: the deal is cancelled\n";
      }
    }
    return "";
  }

  // Cards laid face up before every seat: the hand of a petit sec, or a handful, the trumps of
  // the seat to play before its first card, the Excuse only in place of a trump it lacks.
  std::string Show(const Table& table, const std::string& name, int seat, int seatToPlay, std::string& transcript) {
    if (petitSec_ == seat) {
      if (phase_ != Phase::kBidding || contract_ > 0) return "the petit sec is shown after the bids";
      if (table.Size(kHands + seat) == 1) {
        phase_ = Phase::kCancelled;
        petitSec_ = -1;
      }
      return "";
    }
    const bool played = std::any_of(trick_.begin(), trick_.end(), [seat](const Played& p) { return p.seat == seat; });
    if (phase_ != Phase::kPlay || trickNo_ > 0 || played)
      return std::string(s_.names[seat]) + " shows " + name + " outside the time of the handfuls";
    if (seat != seatToPlay) return std::string(s_.names[seat]) + " shows a handful while another seat is to play";
    if (shownBy_ >= 0 && shownBy_ != seat) return "two handfuls are shown at once";
    const Face f = FaceOf(name);
    int trumps = 0;
    for (int id : table.containers[kHands + seat]) trumps += FaceOf(table.cards[id].name).suit == kTrump;
    const int size = HandfulSize(handful_[seat]);
    if (size == 0) return std::string(s_.names[seat]) + " shows " + name + " without announcing a handful";
    if (f.suit != kTrump && f.suit != kExcuse) return "the handful of " + std::string(s_.names[seat]) + " shows " + name + ", no trump";
    if (f.suit == kExcuse && shown_ + trumps >= size) return "the handful shows the Excuse while trumps could stand in it";
    if (++shown_ > size) return "the handful of " + std::string(s_.names[seat]) + " shows more than " + std::to_string(size) + " trumps";
    if (shownBy_ < 0) transcript += std::string(s_.names[seat]) + " lays its handful face up\n";
    shownBy_ = seat;
    return "";
  }

  std::string TakeBackHandful(const Table& table, const std::string& name, int seat) {
    if (seat != shownBy_) return "card " + name + " of the handful goes to another seat than the one that showed it";
    if (shown_ != HandfulSize(handful_[seat]))
      return "the handful of " + std::string(s_.names[seat]) + " shows " + std::to_string(shown_) + " trumps, not " +
             std::to_string(HandfulSize(handful_[seat]));
    if (table.Size(s_.shown) == 1) {
      handfulLaid_[seat] = true;
      shownBy_ = -1;
      shown_ = 0;
    }
    return "";
  }

  std::string Contract() const {
    return std::string("Contract: ") + s_.names[taker_] + ", " + kContractNames[contract_];
  }

  int SideOf(int seat) const { return seat == taker_ || seat == partner_ ? s_.takerPile : s_.defencePile; }
  // The pile a seat's tricks go to: its side's, but the partner's own until his king falls, so
  // that no seat learns from the piles who he is.
  int PileOf(int seat) const { return seat == partner_ && !calledFallen_ ? s_.hiddenPile : SideOf(seat); }
  // The clients see the hidden pile as the defence's: its cards lie there for them, and a card
  // passing between the two does not move.
  int Shown(int pile) const { return pile == s_.hiddenPile ? s_.defencePile : pile; }
  // The holder of the called card plays with the taker; none when the taker holds it or it lies
  // in the chien. A queen is called only by a taker who holds the four kings: else the refusal.
  std::string FindPartner(const Table& table, std::string& transcript) {
    int takerKings = 0;
    partner_ = -1;
    for (int s = 0; s < s_.seats; ++s)
      for (int id : table.containers[kHands + s]) {
        const Face f = FaceOf(table.cards[id].name);
        if (s != taker_ && f.suit == calledSuit_ && f.rank == calledRank_) partner_ = s;
        takerKings += s == taker_ && f.suit < kTrump && f.rank == kKing;
      }
    if (calledRank_ == kQueen && takerKings < 4)
      return std::string(s_.names[taker_]) + " calls a queen without the four kings";
    transcript += partner_ < 0 ? "The taker plays alone\n" : std::string("Partner: ") + s_.names[partner_] + "\n";
    return "";
  }

  // The discard holds six cards of the taker's hand, no king and no oudler; trumps only as many
  // as the plain cards fall short of six.
  std::string DiscardFault(const Table& table, const Face& face, int seat) const {
    if (seat != taker_) return std::string(s_.names[seat]) + " discards, but is not the taker";
    if (phase_ != Phase::kDiscard) return "a discard outside the time of the discard";
    if (IsOudler(face)) return "an oudler goes to the discard";
    if (face.suit < kTrump && face.rank == kKing) return "a king goes to the discard";
    if (table.Size(s_.aside) >= s_.discardSize)
      return "more than " + std::to_string(s_.discardSize) + " cards go to the discard";
    if (face.suit == kTrump) {
      int plain = 0, trumps = 0;
      for (int id : table.containers[kHands + seat]) {
        Face f = FaceOf(table.cards[id].name);
        plain += f.suit < kTrump && f.rank != kKing;
      }
      for (int id : table.containers[s_.aside]) {
        Face f = FaceOf(table.cards[id].name);
        plain += f.suit < kTrump;
        trumps += f.suit == kTrump;
      }
      if (trumps >= s_.discardSize - plain) return "a trump goes to the discard while plain cards could";
    }
    return "";
  }

  std::string Discard(const Table& table, int card, int seat, std::string& transcript) {
    const std::string& name = table.cards[card].name;
    std::string wrong = DiscardFault(table, FaceOf(name), seat);
    if (!wrong.empty()) return wrong + " (" + name + ")";
    discard_ += (discard_.empty() ? "" : " ") + name;
    if (table.Size(s_.aside) + 1 == s_.discardSize) {
      transcript += "Discard: " + discard_ + "\n";
      discard_.clear();
      phase_ = Phase::kPlay;
    }
    return "";
  }

  // The suit led: the first card of the trick that is not the Excuse; -1 while there is none.
  int LeadSuit() const {
    for (const Played& p : trick_)
      if (p.face.suit != kExcuse) return p.face.suit;
    return -1;
  }

  int TopTrump() const {
    int top = 0;
    for (const Played& p : trick_)
      if (p.face.suit == kTrump) top = std::max(top, p.face.rank);
    return top;
  }

  // Follow the suit led; void, trump; on trumps, go over the highest trump of the trick when
  // able; with neither, any card. The Excuse is always allowed.
  bool PlayAllowed(const Table& table, const std::vector<int>& hand, const Face& f) const {
    if (f.suit == kExcuse) return true;
    int lead = LeadSuit();
    if (lead < 0) return true;
    bool hasLead = false, hasTrump = false, hasOver = false;
    int top = TopTrump();
    for (int id : hand) {
      Face h = FaceOf(table.cards[id].name);
      hasLead = hasLead || h.suit == lead;
      hasTrump = hasTrump || h.suit == kTrump;
      hasOver = hasOver || (h.suit == kTrump && h.rank > top);
    }
    if (lead != kTrump && hasLead) return f.suit == lead;
    if (!hasTrump) return true;
    if (f.suit != kTrump) return false;
    return !hasOver || f.rank > top;
  }

  // Index in trick_ of the card that takes the trick: the highest trump, else the highest card of
  // the suit led. The Excuse never takes it.
  int Winner() const {
    int lead = LeadSuit(), best = -1, bestStrength = -1;
    for (size_t i = 0; i < trick_.size(); ++i) {
      const Face& f = trick_[i].face;
      if (f.suit == kExcuse) continue;
      int strength = f.suit == kTrump ? 100 + f.rank : f.suit == lead ? f.rank : 0;
      if (strength > bestStrength) {
        best = static_cast<int>(i);
        bestStrength = strength;
      }
    }
    return best;
  }

  std::string Play(const Table& table, int card, int seat, int seatToPlay, std::string& transcript) {
    const std::string& name = table.cards[card].name;
    if (seat != seatToPlay)
      return std::string(s_.names[seat]) + " plays " + name + " while " +
             (seatToPlay >= 0 && seatToPlay < s_.seats ? s_.names[seatToPlay] : "nobody") + " is to play";
    if (phase_ != Phase::kPlay) return name + " is played before the contract and the discard are settled";
    if (static_cast<int>(trick_.size()) >= s_.seats) return name + " is played on a full trick";
    if (table.Size(s_.shown) > 0) return name + " is played while a handful lies on the table";
    if (trickNo_ == 0 && handful_[seat] > 0 && !handfulLaid_[seat])
      return std::string(s_.names[seat]) + " announces a handful and plays without showing it";
    if (trick_.empty() && trickNo_ == 0 && slamAnnounced_ && seat != taker_)
      return std::string(s_.names[seat]) + " leads the first trick, but " + s_.names[taker_] + " announced a slam";
    if (trick_.empty()) {
      for (int s = 0; s < s_.seats; ++s)
        if (table.Size(kHands + s) != s_.tricks - trickNo_)
          return std::string(s_.names[s]) + " holds " + std::to_string(table.Size(kHands + s)) + " cards at trick " +
                 std::to_string(trickNo_ + 1);
      if (trickNo_ == 0) Hands(table, transcript);
    }
    const Face face = FaceOf(name);
    if (!PlayAllowed(table, table.containers[kHands + seat], face))
      return std::string(s_.names[seat]) + " plays " + name + ", which the rules forbid";
    trick_.push_back({seat, card, face, name});
    if (s_.callsKing && face.suit == calledSuit_ && face.rank == calledRank_) CalledCardFalls();
    if (static_cast<int>(trick_.size()) == s_.seats) EndTrick(transcript);
    return "";
  }

  void Hands(const Table& table, std::string& transcript) const {
    for (int s = 0; s < s_.seats; ++s) {
      transcript += std::string(s_.names[s]) + ":";
      for (int id : table.containers[kHands + s]) transcript += " " + table.cards[id].name;
      transcript += "\n";
    }
  }

  // The called king or queen falls, the taker's own or his partner's: the partner's tricks join the
  // taker's, an Excuse owed between the two piles is owed no more, and one owed between the sides
  // may now be paid.
  void CalledCardFalls() {
    calledFallen_ = true;
    if (owedBy_ == s_.hiddenPile) owedBy_ = s_.takerPile;
    if (owedTo_ == s_.hiddenPile) owedTo_ = s_.takerPile;
    if (owedBy_ == owedTo_) owedBy_ = owedTo_ = -1;
  }

  // Where each card of the full trick goes: the winner's pile, except the Excuse, which stays with
  // its pile (its owner then owes a half-point card) unless it was played to the last trick; the
  // taker and his hidden partner exchange so too, which scores as if they had not.
  // A side that has taken every trick and plays the Excuse to the last one takes that trick with
  // it; its petit is then at the end when played to the trick before.
  void EndTrick(std::string& transcript) {
    bool last = trickNo_ == s_.tricks - 1;
    int winner = Winner();
    bool excuseTakes = false;
    for (size_t i = 0; i < trick_.size() && last; ++i)
      if (trick_[i].face.suit == kExcuse && tricksOf_[SideOf(trick_[i].seat) - s_.takerPile] == s_.tricks - 1) {
        winner = static_cast<int>(i);
        excuseTakes = true;
      }
    const Played& w = trick_[winner];
    int side = SideOf(w.seat), pile = PileOf(w.seat);
    ++tricksOf_[side - s_.takerPile];
    int points = 0;
    std::string line = "Trick " + std::to_string(trickNo_ + 1) + ":";
    for (const Played& p : trick_) {
      int to = pile;
      if (p.face.suit == kExcuse && !last && PileOf(p.seat) != pile) {
        to = PileOf(p.seat);
        owedBy_ = to;
        owedTo_ = pile;
      }
      if (p.face.suit != kExcuse || last || SideOf(p.seat) == side) points += HalfPoints(p.face);
      if (last && p.face.suit == kTrump && p.face.rank == 1) petitAuBout_ = side;
      if (trickNo_ == s_.tricks - 2 && p.face.suit == kTrump && p.face.rank == 1) penultimatePetit_ = side;
      if (to == s_.hiddenPile) hidden_.insert(p.id);
      destination_.push_back({p.id, Shown(to)});
      line += std::string(" ") + s_.names[p.seat] + " " + p.name;
    }
    if (excuseTakes && penultimatePetit_ == side) petitAuBout_ = side;
    transcript += line + " -> " + s_.names[w.seat] + " (" + std::to_string(points) + " half points)\n";
  }

  std::string Collect(const Table& table, int card, int to) {
    const std::string& name = table.cards[card].name;
    auto it = std::find_if(destination_.begin(), destination_.end(),
                           [card](const std::pair<int, int>& d) { return d.first == card; });
    if (it == destination_.end()) return "card " + name + " leaves the trick before the trick is complete";
    if (it->second != to)
      return "trick card " + name + " goes to the pile of the side that " +
             (FaceOf(name).suit == kExcuse ? "does not own it" : "did not win it");
    destination_.erase(it);
    if (destination_.empty()) {
      // Whatever the hidden pile held has joined the taker's by the end of the trick its
      // card fell in.
      if (calledFallen_) hidden_.clear();
      trick_.clear();
      if (++trickNo_ == s_.tricks) phase_ = Phase::kDone;
    }
    return "";
  }

  // The Excuse's exchange: a half-point card from the pile that owes it to the pile it is owed to.
  // At five it waits for the called card to fall, as the defence's spot looks one pile to the
  // players whichever of its two piles owes.
  std::string Exchange(const Face& face, const std::string& name, int from, int to) {
    if (s_.callsKing && !calledFallen_ && owedBy_ >= 0)
      return "the Excuse is paid for with " + name + " before the called card has fallen";
    if (owedBy_ != from || owedTo_ != to)
      return "card " + name + " passes between the trick piles with no Excuse to pay for";
    if (HalfPoints(face) != 1 || face.suit == kExcuse)
      return "the Excuse is paid for with " + name + ", not a half-point card";
    owedBy_ = owedTo_ = -1;
    return "";
  }

  // The deal's scores by seat: (25 + the points over or under the need, rounded up, + petit au
  // bout) times the contract, plus the handfuls for the winning side; the taker takes or pays
  // three times what each defender pays or takes.
  void Score(const Table& table, int deal[kMostSeats], std::string& transcript) const {
    int half = 0, oudlers = 0;
    auto count = [&](int container) {
      for (int id : table.containers[container]) {
        Face f = FaceOf(table.cards[id].name);
        half += HalfPoints(f);
        oudlers += IsOudler(f);
      }
    };
    count(s_.takerPile);
    if (contract_ < 4) count(s_.aside);
    if (owedBy_ == s_.takerPile) half -= 1;
    if (owedBy_ == s_.defencePile) half += 1;
    int margin = half - kNeeded[oudlers];
    bool made = margin >= 0;
    int base = 25 + (std::abs(margin) + 1) / 2;
    int total = made ? base : -base;
    if (petitAuBout_ == s_.takerPile) total += 10;
    if (petitAuBout_ == s_.defencePile) total -= 10;
    total *= kMultiplier[contract_];
    for (int h : handful_) total += made ? h : -h;
    // The slam: announced and made 400, announced and failed -200, made unannounced 200 (also by
    // the defence), whatever the contract.
    const bool slam = tricksOf_[0] == s_.tricks, defenceSlam = tricksOf_[1] == s_.tricks;
    total += slam ? (slamAnnounced_ ? 400 : 200) : slamAnnounced_ ? -200 : 0;
    if (defenceSlam) total -= 200;
    // Alone, the taker takes or pays what all the defenders pay or take; with a partner at five,
    // two shares to him and one to the partner.
    for (int s = 0; s < s_.seats; ++s) deal[s] = s == taker_ ? (s_.seats - 1) * total : -total;
    if (partner_ >= 0) {
      deal[taker_] = (s_.seats - 3) * total;
      deal[partner_] = total;
    }
    transcript += std::string("Taker ") + s_.names[taker_] + ": " + std::to_string(half / 2) +
                  (half % 2 ? ".5" : "") + " points with " + std::to_string(oudlers) + " oudlers, contract " +
                  (made ? "made" : "failed") + (petitAuBout_ >= 0 ? ", petit au bout" : "") +
                  (slam ? (slamAnnounced_ ? ", slam announced and made" : ", slam made") : slamAnnounced_ ? ", slam announced and failed" : "") +
                  (defenceSlam ? ", slam of the defence" : "") + "; deal scores";
    for (int s = 0; s < s_.seats; ++s) transcript += " " + std::to_string(deal[s]);
    transcript += "\n";
  }

  bool IsHand(int c) const { return c >= kHands && c < kHands + s_.seats; }
  // The rules read the containers of a tarot table; another table gets faults, not reads.
  bool IsTarotTable(const Table& table) const { return static_cast<int>(table.containers.size()) >= s_.aside + 1; }
  std::string NoTarotTable() const {
    return "the table has fewer than the " + std::to_string(s_.aside + 1) + " containers of tarot at " +
           std::to_string(s_.seats);
  }
  bool IsPile(int c) const { return c == s_.takerPile || c == s_.defencePile || (s_.callsKing && c == s_.hiddenPile); }
  // The trumps a handful of that bonus shows.
  int HandfulSize(int bonus) const {
    return bonus == 20 ? s_.handfuls[0] : bonus == 30 ? s_.handfuls[1] : bonus == 40 ? s_.handfuls[2] : 0;
  }
  // The seat a text names, by the compass point of its name; -1 none or a point of no seat.
  int SeatOfWords(const std::vector<std::string>& words) const {
    static const char* const kPoints[6] = {"South", "East", "North", "West", "North-East", "North-West"};
    const int point = PointOfWords(words);
    for (int s = 0; s < s_.seats && point >= 0; ++s)
      if (std::string(s_.names[s]) == kPoints[point]) return s;
    return -1;
  }

  const Seating s_;
  Phase phase_ = Phase::kBidding;
  int taker_ = -1;
  static constexpr int kPartnerUnknown = -2;
  int calledSuit_ = -1;              // at five, the suit of the king or queen the taker called
  int calledRank_ = kKing;           // and its rank
  int partner_ = kPartnerUnknown;    // its holder, -1 when the taker plays alone
  int contract_ = 0;
  std::vector<Played> trick_;
  std::vector<std::pair<int, int>> destination_;  // card id, pile, for the full trick
  int trickNo_ = 0;
  int owedBy_ = -1;       // the pile that owes a half-point card for the Excuse
  int owedTo_ = -1;       // the pile it owes that card to
  bool calledFallen_ = false;  // at five, the called king or queen has been played
  std::set<int> hidden_;       // the cards known to lie in the hidden pile, under the defence's
  int petitAuBout_ = -1;  // the pile of the side that took the petit in the last trick
  int handful_[kMostSeats] = {};
  int totals_[kMostSeats] = {};
  std::string discard_;
  int dealt_ = 0;             // cards that have left the deck in this deal
  bool lastToChien_ = false;  // the card dealt last went to the chien
  int petitSec_ = -1;         // the seat that holds the petit sec, until its hand is shown
  int shownBy_ = -1;          // the seat whose handful lies face up
  int shown_ = 0;             // the cards of that handful laid so far
  bool handfulLaid_[kMostSeats] = {};
  bool slamAnnounced_ = false;
  int tricksOf_[2] = {0, 0};    // tricks taken by the taker and by the defence
  int penultimatePetit_ = -1;   // the pile of the side that took the petit in the trick before the last
};

}  // namespace

std::unique_ptr<GameRules> MakeTarotRules(int seats) {
  if (seats == 3) return std::make_unique<TarotRules>(Seating(3, {"South", "East", "West"}, 6, 13, 15, 18));
  if (seats == 4) return std::make_unique<TarotRules>(Seating(4, {"South", "East", "North", "West"}, 6, 10, 13, 15));
  if (seats == 5)
    return std::make_unique<TarotRules>(
        Seating(5, {"South", "East", "North-East", "North-West", "West"}, 3, 8, 10, 13));
  return nullptr;
}
