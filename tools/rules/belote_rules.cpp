#include "tools/rules/belote_rules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/rules/belote_cards.h"
#include "tools/rules/text_words.h"

namespace {

using belote::Face;
using belote::FaceOf;
using belote::kTeamNames;
using belote::kSuitNames;
using belote::SuitOfWord;
using belote::Team;

const char* const kSeatNames[4] = {"South", "West", "North", "East"};
const int kTurned = 8;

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
  for (const belote::Meld& m : belote::Melds(hand)) offer(m.points, m.top, m.what);
  return best;
}

class BeloteRules : public belote::BeloteFamilyRules {
 public:
  BeloteRules() : BeloteFamilyRules(kSeatNames, true) {}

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
    if (from == kTrick && (to == kFirstPile || to == kFirstPile + 1)) return ToPile(c, to);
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

 private:
  void NewDeal() {
    NewPlay();
    taker_ = -1;
  }

  bool ContractReady() const override { return trump_ >= 0 && taker_ >= 0; }

  std::string FirstCard(const Table& table, int, std::string& transcript) override {
    transcript += std::string("Contract: ") + kSeatNames[taker_] + " takes, trump " + kSuitNames[trump_] + "\n";
    std::vector<std::vector<Face>> hands = ReadHands(table, transcript);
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
    return "";
  }

  void Score(std::string& transcript) override {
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

  int taker_ = -1;
};

}  // namespace

std::unique_ptr<GameRules> MakeBeloteRules() { return std::make_unique<BeloteRules>(); }
