// The belote rules of the headless player: which cards a seat may play, and what it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/tools/belote_deck_table.h"

namespace {

// A belote table: 9 containers, the 32 cards in the deck.
struct BeloteTable : BeloteDeckTable {
  BeloteTable() : BeloteDeckTable("belote", 9) {}
  // Deals the hands (seat 0..3, eight cards each, given by name) and the contract text.
  void Deal(const std::vector<std::string> (&hands)[4], const std::string& contract) {
    for (int s = 0; s < 4; ++s)
      for (const std::string& c : hands[s]) EXPECT_EQ(Move(c, 1 + s), "");
    rules->OnText(1, contract, transcript);
  }
  std::vector<std::string> Legal(int seat) {
    std::vector<std::string> names;
    for (int id : rules->LegalCards(table, seat)) names.push_back(table.cards[id].name);
    std::sort(names.begin(), names.end());
    return names;
  }
};

const std::vector<std::string> kHands[4] = {
    {"7s", "8s", "9h", "jh", "7d", "ad", "10c", "kc"},   // South
    {"9s", "10s", "7h", "8h", "8d", "9d", "7c", "8c"},   // West
    {"js", "qs", "ah", "10h", "kh", "10d", "jd", "ac"},  // North
    {"ks", "as", "qh", "qd", "kd", "9c", "jc", "qc"},    // East
};

TEST(BeloteRules, ObligationsOnEachTrick) {
  BeloteTable b;
  b.Deal(kHands, "Sud prend \xe0 Coeur");
  // Any card may be led.
  EXPECT_EQ(b.Legal(0).size(), 8u);
  EXPECT_EQ(b.Move("7s", 5, 0), "");
  // West follows spades.
  EXPECT_EQ(b.Legal(1), (std::vector<std::string>{"10s", "9s"}));
  EXPECT_EQ(b.Move("10s", 5, 1), "");
  EXPECT_EQ(b.Move("js", 5, 2), "");
  // East has spades.
  EXPECT_EQ(b.Legal(3), (std::vector<std::string>{"as", "ks"}));
  EXPECT_EQ(b.Move("as", 5, 3), "");
  for (const char* c : {"7s", "10s", "js", "as"}) EXPECT_EQ(b.Move(c, 7), "");  // East wins
  // East leads diamonds; South follows; West follows; North follows.
  EXPECT_EQ(b.Move("qd", 5, 3), "");
  EXPECT_EQ(b.Move("ad", 5, 0), "");
  EXPECT_EQ(b.Move("8d", 5, 1), "");
  EXPECT_EQ(b.Move("10d", 5, 2), "");
  for (const char* c : {"qd", "ad", "8d", "10d"}) EXPECT_EQ(b.Move(c, 6), "");  // South wins
  // South leads trump: West must overtrump 9h? It holds 7h 8h only: any trump.
  EXPECT_EQ(b.Move("9h", 5, 0), "");
  EXPECT_EQ(b.Legal(1), (std::vector<std::string>{"7h", "8h"}));
  EXPECT_EQ(b.Move("7h", 5, 1), "");
  // North must go over the nine: none of ah 10h kh does, so any heart.
  EXPECT_EQ(b.Legal(2), (std::vector<std::string>{"10h", "ah", "kh"}));
  EXPECT_EQ(b.Move("kh", 5, 2), "");
  EXPECT_EQ(b.Move("qh", 5, 3), "");
  for (const char* c : {"9h", "7h", "kh", "qh"}) EXPECT_EQ(b.Move(c, 6), "");
  // South leads clubs with the king; West follows; North void in... North holds ac: follows.
  EXPECT_EQ(b.Move("kc", 5, 0), "");
  EXPECT_EQ(b.Legal(1), (std::vector<std::string>{"7c", "8c"}));
  EXPECT_EQ(b.Move("7c", 5, 1), "");
  EXPECT_EQ(b.Move("ac", 5, 2), "");
  EXPECT_EQ(b.Move("9c", 5, 3), "");
  for (const char* c : {"kc", "7c", "ac", "9c"}) EXPECT_EQ(b.Move(c, 6), "");
  // North leads the jack of diamonds; East follows; South has 7d; West has 9d.
  EXPECT_EQ(b.Move("jd", 5, 2), "");
  EXPECT_EQ(b.Move("kd", 5, 3), "");
  EXPECT_EQ(b.Move("7d", 5, 0), "");
  EXPECT_EQ(b.Move("9d", 5, 1), "");
  for (const char* c : {"jd", "kd", "7d", "9d"}) EXPECT_EQ(b.Move(c, 7), "");  // East: king wins
  // East leads the queen of spades? East holds no spade left: leads jc. South has 10c: follows.
  EXPECT_EQ(b.Move("jc", 5, 3), "");
  EXPECT_EQ(b.Move("10c", 5, 0), "");
  // West void in clubs? It holds 8c: follows.
  EXPECT_EQ(b.Move("8c", 5, 1), "");
  // North is void in clubs, South (partner) is master with the ten: any card.
  EXPECT_EQ(b.Legal(2).size(), 3u);
  EXPECT_EQ(b.Move("qs", 5, 2), "");
  for (const char* c : {"jc", "10c", "8c", "qs"}) EXPECT_EQ(b.Move(c, 6), "");
  // South leads 8s; West follows 9s; North void, East master? No: West is master, an opponent.
  EXPECT_EQ(b.Move("8s", 5, 0), "");
  EXPECT_EQ(b.Move("9s", 5, 1), "");
  EXPECT_EQ(b.Legal(2), (std::vector<std::string>{"10h", "ah"}));  // must trump
  EXPECT_EQ(b.Move("10h", 5, 2), "");
  // East: ks follows spades.
  EXPECT_EQ(b.Move("ks", 5, 3), "");
}

TEST(BeloteRules, ReportsForbiddenAndMisplacedCards) {
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, int>> before;  // card and seat, played in order
    std::string card;
    int seat;
    int seatToPlay;
    std::string wrong;
  };
  const Case cases[] = {
      {"revoke", {{"7s", 0}}, "7h", 1, 1, "West plays 7h, which the rules forbid"},
      {"follows with any card of the suit", {{"7c", 1}, {"kc", 0}}, "ac", 2, 2, ""},
      {"discards while holding the suit", {{"kc", 0}, {"7c", 1}, {"ac", 2}}, "ks", 3, 3,
       "East plays ks, which the rules forbid"},
      {"under-trumps on a trump lead while able to go over", {{"9h", 0}, {"7h", 1}}, "kh", 2, 2, ""},
      {"not the seat to play", {}, "7s", 0, 1, "South plays 7s while West is to play"},
  };
  for (const Case& c : cases) {
    BeloteTable b;
    b.Deal(kHands, "South takes Hearts");
    for (const auto& [card, s] : c.before) EXPECT_EQ(b.Move(card, 5, s), "") << c.why;
    EXPECT_EQ(b.Move(c.card, 5, c.seatToPlay), c.wrong) << c.why;
  }
}

// Unable to go over an opponent's trump, a seat void in the suit led trumps lower.
TEST(BeloteRules, UnableToGoOverAnOpponentsTrumpASeatTrumpsLower) {
  const std::vector<std::string> hands[4] = {
      {"7s", "8s", "9s", "10s", "7d", "8d", "9d", "10d"},
      {"jh", "9h", "ah", "7c", "8c", "9c", "10c", "jc"},
      {"7h", "8h", "jd", "qd", "kd", "ad", "qc", "kc"},
      {"js", "qs", "ks", "as", "10h", "qh", "kh", "ac"},
  };
  BeloteTable b;
  b.Deal(hands, "Sud prend \xe0 Coeur");
  EXPECT_EQ(b.Move("7s", 5, 0), "");
  EXPECT_EQ(b.Move("jh", 5, 1), "");
  EXPECT_EQ(b.Legal(2), (std::vector<std::string>{"7h", "8h"}));
  EXPECT_EQ(b.Move("qc", 5, 2), "North plays qc, which the rules forbid");
}

TEST(BeloteRules, ScoresADealAndChecksTheScoreBox) {
  BeloteTable b;
  b.Deal(kHands, "Nord prend \xe0 Coeur");
  // Play every trick with the first legal card of the seat to play; the winner leads.
  int lead = 0;
  for (int trick = 0; trick < 8; ++trick) {
    std::vector<std::string> played;
    for (int k = 0; k < 4; ++k) {
      int seat = (lead + k) % 4;
      std::string card = b.table.cards[b.rules->LegalCards(b.table, seat).front()].name;
      ASSERT_EQ(b.Move(card, 5, seat), "");
      played.push_back(card);
    }
    std::string t = b.transcript.substr(b.transcript.rfind("Trick"));
    const char* seats[] = {"South", "West", "North", "East"};
    for (int s = 0; s < 4; ++s)
      if (t.find(std::string("-> ") + seats[s]) != std::string::npos) lead = s;
    for (const std::string& c : played) ASSERT_EQ(b.Move(c, 6 + lead % 2), "");
  }
  EXPECT_NE(b.transcript.find("Contract: North takes, trump hearts"), std::string::npos);
  // North holds king and queen? It holds kh only: no belote. The expected scores close the deal.
  std::string line = b.transcript.substr(b.transcript.find("deal scores ") + 12);
  int ns = std::stoi(line), ew = std::stoi(line.substr(line.find('/') + 1));
  EXPECT_TRUE(ns + ew == 162 || ns + ew == 252) << b.transcript;
  ScoreTable s;
  s.teams = 2;
  s.turnScores = {{ns, ew}};
  s.totals = {ns, ew};
  EXPECT_EQ(b.rules->OnScores(b.table, s, b.transcript), "");
  // A wrong total is reported.
  b.rules->OnScores(b.table, s, b.transcript);
  s.totals = {ns + 1, ew};
  EXPECT_NE(b.rules->OnScores(b.table, s, b.transcript), "");
}

}  // namespace
