// The tarot rules of the headless player: which cards a seat may play or discard, where the
// tricks and the Excuse go, and what a deal scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tools/rules/game_rules.h"

namespace {

const int kChien = 5, kShown = 6, kTrick = 7, kTaker = 8, kDefence = 9, kAside = 10;

// A tarot table: 11 containers, the 78 cards in the deck.
struct TarotTable {
  Table table;
  std::unique_ptr<GameRules> rules = MakeGameRules("tarot");
  std::map<std::string, int> ids;
  std::string transcript;

  TarotTable() {
    table.containers.resize(11);
    const char* ranks[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "j", "c", "q", "k"};
    for (const char* suit : {"s", "h", "d", "c"})
      for (const char* rank : ranks) Add(std::string(rank) + suit);
    for (int t = 1; t <= 21; ++t) Add((t < 10 ? "t0" : "t") + std::to_string(t));
    Add("excuse");
    rules->OnTable(table);
  }
  void Add(const std::string& name) {
    ids[name] = static_cast<int>(table.cards.size());
    table.cards.push_back({name, 0, 0, 0, 0});
    table.containers[0].push_back(ids[name]);
  }
  // Asks the rules about a move, and makes it as the server would when they accept it.
  std::string Move(const std::string& name, int to, int seatToPlay = -1) {
    int id = ids.at(name);
    std::string wrong = rules->OnMove(table, id, to, seatToPlay, transcript);
    if (!wrong.empty()) return wrong;
    auto& src = table.containers[table.cards[id].container];
    src.erase(std::find(src.begin(), src.end(), id));
    table.containers[to].insert(table.containers[to].begin(), id);
    table.cards[id].container = to;
    return "";
  }
  // Deals the four hands and the chien; cards of the deck not named fill the hands left short.
  void Deal(std::vector<std::string> hands[4], const std::vector<std::string>& chien) {
    for (const std::string& c : chien) ASSERT_EQ(Move(c, kChien), "");
    for (int s = 0; s < 4; ++s)
      for (const std::string& c : hands[s]) ASSERT_EQ(Move(c, 1 + s), "");
    for (int s = 0; s < 4; ++s)
      while (table.containers[1 + s].size() < 18) ASSERT_EQ(Move(table.cards[table.containers[0].back()].name, 1 + s), "");
  }
  void Bid(const std::string& text) { rules->OnText(1, text, transcript); }
  // West takes with a prise or a garde: the chien is shown and goes to its hand.
  void TakeChien() {
    std::vector<std::string> chien;
    for (int id : table.containers[kChien]) chien.push_back(table.cards[id].name);
    for (const std::string& c : chien) ASSERT_EQ(Move(c, kShown), "");
    for (const std::string& c : chien) ASSERT_EQ(Move(c, 2), "");
  }
  std::vector<std::string> Legal(int seat) {
    std::vector<std::string> names;
    for (int id : rules->LegalCards(table, seat)) names.push_back(table.cards[id].name);
    std::sort(names.begin(), names.end());
    return names;
  }
  // Plays one trick from the seat that leads, then collects it to the piles given card by card.
  void Trick(int leader, const std::vector<std::string>& cards) {
    for (size_t k = 0; k < cards.size(); ++k)
      ASSERT_EQ(Move(cards[k], kTrick, static_cast<int>(leader + k) % 4), "") << cards[k];
  }
};

std::vector<std::string> Names(std::initializer_list<const char*> l) { return std::vector<std::string>(l.begin(), l.end()); }

// West takes a garde; South leads the first trick.
void ObligationsDeal(TarotTable& t) {
  std::vector<std::string> hands[4] = {
      Names({"1s", "2s", "3s", "4s", "5s", "6s", "7s", "8s", "9s", "1h", "2h", "3h", "4h", "5h", "t01", "t02", "t03", "t04"}),
      Names({"10s", "js", "cs", "qs", "ks", "t15", "t16", "t17", "t18", "t19", "t20", "t21", "6h", "7h", "8h", "9h", "1d", "2d"}),
      Names({"10h", "jh", "ch", "qh", "kh", "3d", "4d", "5d", "6d", "7d", "8d", "9d", "10d", "jd", "cd", "qd", "kd", "excuse"}),
      Names({"1c", "2c", "3c", "4c", "5c", "6c", "7c", "8c", "9c", "10c", "jc", "cc", "qc", "kc", "t05", "t06", "t07", "t08"}),
  };
  t.Deal(hands, Names({"t09", "t10", "t11", "t12", "t13", "t14"}));
  t.Bid("Sud : Passe");
  t.Bid("Ouest : Garde");
  t.Bid("Nord : Passe");
  t.Bid("Est : Passe");
  t.TakeChien();
}

TEST(TarotRules, DiscardKeepsKingsOudlersAndTrumpsWhilePlainCardsSuffice) {
  TarotTable t;
  ObligationsDeal(t);
  // West may discard its ten plain cards other than the king, nothing else.
  EXPECT_EQ(t.Legal(1), Names({"10s", "1d", "2d", "6h", "7h", "8h", "9h", "cs", "js", "qs"}));
  EXPECT_NE(t.Move("ks", kAside), "");
  EXPECT_NE(t.Move("t21", kAside), "");
  EXPECT_NE(t.Move("t09", kAside), "");
  EXPECT_NE(t.Move("3s", kAside), "");  // South's card: South is not the taker
  EXPECT_NE(t.Move("10s", kTrick, 0), "") << "no card is played before the discard is made";
  for (const char* c : {"6h", "7h", "8h", "9h", "1d", "2d"}) EXPECT_EQ(t.Move(c, kAside), "") << c;
  EXPECT_NE(t.Move("10s", kAside), "") << "a seventh card";
}

TEST(TarotRules, TrumpsGoToTheDiscardOnlyAsFarAsPlainCardsFallShort) {
  TarotTable t;
  std::vector<std::string> hands[4] = {
      {}, Names({"ks", "kh", "kd", "kc", "1s", "2s", "t09", "t10", "t11", "t12", "t13", "t14", "t15", "t16", "t17", "t18", "t19", "t20"}), {}, {}};
  t.Deal(hands, Names({"t03", "t04", "t05", "t06", "t07", "t08"}));
  t.Bid("West: Take");
  t.TakeChien();
  // Two plain cards besides the kings: four of the eighteen trumps must join them.
  EXPECT_EQ(t.Legal(1).size(), 2u + 18u);
  for (const char* c : {"t03", "t04", "t05", "t06"}) EXPECT_EQ(t.Move(c, kAside), "") << c;
  EXPECT_NE(t.Move("t07", kAside), "") << "a fifth trump while two plain cards stay";
  EXPECT_EQ(t.Legal(1), Names({"1s", "2s"}));
  EXPECT_EQ(t.Move("2s", kAside), "");
  EXPECT_EQ(t.Move("1s", kAside), "");
}

TEST(TarotRules, ObligationsAndTheExcuse) {
  TarotTable t;
  ObligationsDeal(t);
  for (const char* c : {"6h", "7h", "8h", "9h", "1d", "2d"}) ASSERT_EQ(t.Move(c, kAside), "");

  // Trick 1: follow spades; North, void with no trump, plays anything; East must trump.
  EXPECT_EQ(t.Legal(0).size(), 18u);
  EXPECT_NE(t.Move("1s", kTrick, 1), "") << "South is to play, not West";
  EXPECT_EQ(t.Move("1s", kTrick, 0), "");
  EXPECT_EQ(t.Legal(1), Names({"10s", "cs", "js", "ks", "qs"}));
  EXPECT_NE(t.Move("t15", kTrick, 1), "") << "West holds spades";
  EXPECT_EQ(t.Move("ks", kTrick, 1), "");
  EXPECT_EQ(t.Legal(2).size(), 18u);
  EXPECT_EQ(t.Move("3d", kTrick, 2), "");
  EXPECT_EQ(t.Legal(3), Names({"t05", "t06", "t07", "t08"}));
  EXPECT_NE(t.Move("1c", kTrick, 3), "") << "East is void and holds trumps";
  EXPECT_EQ(t.Move("t05", kTrick, 3), "");
  EXPECT_NE(t.Move("ks", kTaker), "") << "East, a defender, took the trick";
  for (const char* c : {"1s", "ks", "3d", "t05"}) EXPECT_EQ(t.Move(c, kDefence), "") << c;

  // Trick 2: East leads clubs; South trumps; West must go over; North plays the Excuse.
  EXPECT_EQ(t.Move("1c", kTrick, 3), "");
  EXPECT_EQ(t.Legal(0), Names({"t01", "t02", "t03", "t04"}));
  EXPECT_EQ(t.Move("t02", kTrick, 0), "");
  EXPECT_EQ(t.Legal(1).size(), 13u);
  EXPECT_EQ(t.Move("t10", kTrick, 1), "");
  EXPECT_EQ(t.Move("excuse", kTrick, 2), "");
  EXPECT_NE(t.Move("excuse", kTaker), "") << "the Excuse stays with the defence";
  EXPECT_EQ(t.Move("excuse", kDefence), "");
  for (const char* c : {"1c", "t02", "t10"}) EXPECT_EQ(t.Move(c, kTaker), "") << c;
  // The defence pays for the Excuse with a half-point card, once.
  EXPECT_NE(t.Move("ks", kTaker), "");
  EXPECT_EQ(t.Move("1s", kTaker), "");
  EXPECT_NE(t.Move("3d", kTaker), "");

  // Trick 3: on the 21, East and South cannot go over and must still play trumps.
  EXPECT_EQ(t.Move("t21", kTrick, 1), "");
  EXPECT_EQ(t.Legal(2).size(), 16u);
  EXPECT_EQ(t.Move("4d", kTrick, 2), "");
  EXPECT_EQ(t.Legal(3), Names({"t06", "t07", "t08"}));
  EXPECT_EQ(t.Move("t06", kTrick, 3), "");
  EXPECT_EQ(t.Legal(0), Names({"t01", "t03", "t04"}));
  EXPECT_EQ(t.Move("t01", kTrick, 0), "");
  for (const char* c : {"t21", "4d", "t06", "t01"}) EXPECT_EQ(t.Move(c, kTaker), "") << c;

  // Trick 4: East trumps the ten of spades and takes it.
  EXPECT_EQ(t.Move("10s", kTrick, 1), "");
  EXPECT_EQ(t.Move("5d", kTrick, 2), "");
  EXPECT_EQ(t.Move("t07", kTrick, 3), "");
  EXPECT_NE(t.Move("t03", kTrick, 0), "") << "South holds spades";
  EXPECT_EQ(t.Move("2s", kTrick, 0), "");
  EXPECT_NE(t.Move("10s", kTaker), "");
  for (const char* c : {"10s", "5d", "t07", "2s"}) EXPECT_EQ(t.Move(c, kDefence), "") << c;

  // Trick 5: West must go over South's trump.
  EXPECT_EQ(t.Move("2c", kTrick, 3), "");
  EXPECT_EQ(t.Move("t04", kTrick, 0), "");
  EXPECT_NE(t.Move("js", kTrick, 1), "");
  EXPECT_EQ(t.Move("t09", kTrick, 1), "");
  EXPECT_NE(t.Move("t03", kDefence), "") << "a card that is not in the trick";
}

// West holds eighteen trumps and takes every trick; the chien holds the other oudlers. Returns
// what the rules find wrong with a score box that shows `totals` after the deal.
std::string PlayAllTricks(const char* contract, const std::vector<int>& totals) {
  TarotTable t;
  std::vector<std::string> hands[4] = {
      Names({"3s", "4s", "5s", "6s", "7s", "8s", "9s", "10s", "js", "cs", "qs", "ks", "1h", "2h", "3h", "4h", "5h", "6h"}),
      Names({"t04", "t05", "t06", "t07", "t08", "t09", "t10", "t11", "t12", "t13", "t14", "t15", "t16", "t17", "t18", "t19", "t20", "t21"}),
      {}, {}};
  t.Deal(hands, Names({"t01", "t02", "t03", "excuse", "1s", "2s"}));
  t.Bid(contract);
  std::vector<std::string> chien;
  for (int id : t.table.containers[kChien]) chien.push_back(t.table.cards[id].name);
  for (const std::string& c : chien) EXPECT_EQ(t.Move(c, kAside), "");
  t.rules->OnText(2, "Ouest : poign\xe9""e triple", t.transcript);
  for (int trick = 0; trick < 18; ++trick) {
    int trump = 21 - trick;
    std::vector<std::string> cards = {(trump < 10 ? "t0" : "t") + std::to_string(trump)};
    for (int s : {2, 3, 0}) {
      std::vector<std::string> legal = t.Legal(s);
      EXPECT_EQ(legal.size(), static_cast<size_t>(18 - trick)) << "a defender without trumps plays anything";
      cards.push_back(legal.front());
    }
    t.Trick(1, cards);
    for (const std::string& c : cards) EXPECT_EQ(t.Move(c, kTaker), "") << c;
  }
  ScoreTable s;
  s.teams = 4;
  s.seats = 4;
  s.totals = totals;
  s.turnScores.push_back(totals);
  return t.rules->OnScores(t.table, s, t.transcript);
}

TEST(TarotRules, DealScoresAgainstTheOudlers) {
  // Garde sans: all 182 half points and the three oudlers: (25 + 55) x 4 + 40 for the handful.
  EXPECT_EQ(PlayAllTricks("Ouest : Garde sans", {-360, 1080, -360, -360}), "");
  // Garde contre: the chien (11 points, two oudlers) goes to the defence: 80 points with one
  // oudler against 51 needed: (25 + 29) x 6 + 40.
  EXPECT_EQ(PlayAllTricks("West: Guard against", {-364, 1092, -364, -364}), "");
  // Scores that are not the rules' are reported, and so are totals that do not sum to zero.
  std::string fault = PlayAllTricks("Ouest : Garde sans", {-360, 1000, -320, -320});
  EXPECT_NE(fault.find("total of West"), std::string::npos) << fault;
  fault = PlayAllTricks("Ouest : Garde sans", {-360, 1080, -360, -350});
  EXPECT_NE(fault.find("sum to 10"), std::string::npos) << fault;
}

TEST(TarotRules, BidTextsInBothLanguages) {
  struct Case {
    const char* text;
    int seat;
    bool chienShown;
    const char* contract;
  } cases[] = {
      {"Nord : Prise", 2, true, "North, take"},
      {"North: Take", 2, true, "North, take"},
      {"Est : Garde", 3, true, "East, guard"},
      {"East: Guard", 3, true, "East, guard"},
      {"Sud : Garde sans", 0, false, "South, guard without"},
      {"South: Guard without", 0, false, "South, guard without"},
      {"Ouest : Garde contre", 1, false, "West, guard against"},
      {"West: Guard against", 1, false, "West, guard against"},
  };
  for (const Case& c : cases) {
    TarotTable t;
    std::vector<std::string> hands[4];
    t.Deal(hands, Names({"t09", "t10", "t11", "t12", "t13", "t14"}));
    t.Bid("Sud : Passe");
    t.Bid(c.text);
    t.Bid("Ouest : Passe");  // a pass never lowers the contract
    if (c.chienShown) {
      EXPECT_EQ(t.Move("t09", kShown), "") << c.text;
      EXPECT_NE(t.Move("t09", 1 + (c.seat + 1) % 4), "") << "the chien goes to the taker only";
      EXPECT_EQ(t.Move("t09", 1 + c.seat), "") << c.text;
    } else {
      EXPECT_NE(t.Move("t09", kShown), "") << "the chien of a " << c.contract << " is never shown";
      EXPECT_EQ(t.Move("t09", kAside), "") << c.text;
    }
    EXPECT_NE(t.transcript.find(std::string("Contract: ") + c.contract), std::string::npos) << t.transcript;
  }
}

TEST(TarotRules, AnotherTableIsReportedNotRead) {
  TarotTable t;
  t.table.containers.resize(8);
  EXPECT_NE(t.rules->OnMove(t.table, t.ids.at("t21"), 1, -1, t.transcript), "");
  EXPECT_TRUE(t.rules->LegalCards(t.table, 0).empty());
  ScoreTable s;
  s.teams = 4;
  s.totals = {0, 0, 0, 0};
  EXPECT_NE(t.rules->OnScores(t.table, s, t.transcript), "");
}

}  // namespace
