// The tarot rules of the headless player: which cards a seat may play or discard, where the
// tricks and the Excuse go, and what a deal scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tools/rules/game_rules.h"

namespace {

const int kChien = 5, kShown = 6, kTrick = 7, kTaker = 8, kDefence = 9, kAside = 10;

// A tarot table at four seats (11 containers) or another seat count (the hands, then six
// containers), the 78 cards in the deck.
struct TarotTable {
  int seats;
  int chienSize;
  Table table;
  std::unique_ptr<GameRules> rules;
  std::map<std::string, int> ids;
  std::string transcript;

  explicit TarotTable(int n = 4)
      : seats(n), chienSize(n == 5 ? 3 : 6), rules(MakeGameRules(n == 4 ? "tarot" : "tarot" + std::to_string(n))) {
    table.containers.resize(n + 8);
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
  // Deals the hands and the chien as a dealer does: three cards to each seat in turn, a chien
  // card after each of the first packets. Cards of the deck not named fill the hands left short.
  void Deal(const std::vector<std::string>* hands, const std::vector<std::string>& chien) {
    const int handSize = (78 - chienSize) / seats;
    std::vector<std::string> named(chien);
    for (int s = 0; s < seats; ++s) named.insert(named.end(), hands[s].begin(), hands[s].end());
    std::vector<std::vector<std::string>> queues(hands, hands + seats);
    for (int id : table.containers[0]) {
      const std::string& name = table.cards[id].name;
      if (std::find(named.begin(), named.end(), name) != named.end()) continue;
      for (int s = 0; s < seats; ++s) {
        if (static_cast<int>(queues[s].size()) < handSize) {
          queues[s].push_back(name);
          break;
        }
      }
    }
    for (int packet = 0; packet < seats * handSize / 3; ++packet) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(Move(queues[packet % seats][packet / seats * 3 + k], 1 + packet % seats), "");
      }
      if (packet < static_cast<int>(chien.size())) {
        ASSERT_EQ(Move(chien[packet], seats + 1), "");
      }
    }
  }
  void Bid(const std::string& text) { rules->OnText(1, text, transcript); }
  // East takes with a prise or a garde: the chien is shown and goes to its hand.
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

// East takes a garde; South leads the first trick.
void ObligationsDeal(TarotTable& t) {
  std::vector<std::string> hands[4] = {
      Names({"1s", "2s", "3s", "4s", "5s", "6s", "7s", "8s", "9s", "1h", "2h", "3h", "4h", "5h", "t01", "t02", "t03", "t04"}),
      Names({"10s", "js", "cs", "qs", "ks", "t15", "t16", "t17", "t18", "t19", "t20", "t21", "6h", "7h", "8h", "9h", "1d", "2d"}),
      Names({"10h", "jh", "ch", "qh", "kh", "3d", "4d", "5d", "6d", "7d", "8d", "9d", "10d", "jd", "cd", "qd", "kd", "excuse"}),
      Names({"1c", "2c", "3c", "4c", "5c", "6c", "7c", "8c", "9c", "10c", "jc", "cc", "qc", "kc", "t05", "t06", "t07", "t08"}),
  };
  t.Deal(hands, Names({"t09", "t10", "t11", "t12", "t13", "t14"}));
  t.Bid("Sud : Passe");
  t.Bid("Est : Garde");
  t.Bid("Nord : Passe");
  t.Bid("Ouest : Passe");
  t.TakeChien();
}

TEST(TarotRules, DiscardKeepsKingsOudlersAndTrumpsWhilePlainCardsSuffice) {
  TarotTable t;
  ObligationsDeal(t);
  // East may discard its ten plain cards other than the king, nothing else.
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
  t.Bid("East: Take");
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

  // Trick 1: follow spades; North, void with no trump, plays anything; West must trump.
  EXPECT_EQ(t.Legal(0).size(), 18u);
  EXPECT_NE(t.Move("1s", kTrick, 1), "") << "South is to play, not East";
  EXPECT_EQ(t.Move("1s", kTrick, 0), "");
  EXPECT_EQ(t.Legal(1), Names({"10s", "cs", "js", "ks", "qs"}));
  EXPECT_NE(t.Move("t15", kTrick, 1), "") << "East holds spades";
  EXPECT_EQ(t.Move("ks", kTrick, 1), "");
  EXPECT_EQ(t.Legal(2).size(), 18u);
  EXPECT_EQ(t.Move("3d", kTrick, 2), "");
  EXPECT_EQ(t.Legal(3), Names({"t05", "t06", "t07", "t08"}));
  EXPECT_NE(t.Move("1c", kTrick, 3), "") << "West is void and holds trumps";
  EXPECT_EQ(t.Move("t05", kTrick, 3), "");
  EXPECT_NE(t.Move("ks", kTaker), "") << "West, a defender, took the trick";
  for (const char* c : {"1s", "ks", "3d", "t05"}) EXPECT_EQ(t.Move(c, kDefence), "") << c;

  // Trick 2: West leads clubs; South trumps; East must go over; North plays the Excuse.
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

  // Trick 3: on the 21, West and South cannot go over and must still play trumps.
  EXPECT_EQ(t.Move("t21", kTrick, 1), "");
  EXPECT_EQ(t.Legal(2).size(), 16u);
  EXPECT_EQ(t.Move("4d", kTrick, 2), "");
  EXPECT_EQ(t.Legal(3), Names({"t06", "t07", "t08"}));
  EXPECT_EQ(t.Move("t06", kTrick, 3), "");
  EXPECT_EQ(t.Legal(0), Names({"t01", "t03", "t04"}));
  EXPECT_EQ(t.Move("t01", kTrick, 0), "");
  for (const char* c : {"t21", "4d", "t06", "t01"}) EXPECT_EQ(t.Move(c, kTaker), "") << c;

  // Trick 4: West trumps the ten of spades and takes it.
  EXPECT_EQ(t.Move("10s", kTrick, 1), "");
  EXPECT_EQ(t.Move("5d", kTrick, 2), "");
  EXPECT_EQ(t.Move("t07", kTrick, 3), "");
  EXPECT_NE(t.Move("t03", kTrick, 0), "") << "South holds spades";
  EXPECT_EQ(t.Move("2s", kTrick, 0), "");
  EXPECT_NE(t.Move("10s", kTaker), "");
  for (const char* c : {"10s", "5d", "t07", "2s"}) EXPECT_EQ(t.Move(c, kDefence), "") << c;

  // Trick 5: East must go over South's trump.
  EXPECT_EQ(t.Move("2c", kTrick, 3), "");
  EXPECT_EQ(t.Move("t04", kTrick, 0), "");
  EXPECT_NE(t.Move("js", kTrick, 1), "");
  EXPECT_EQ(t.Move("t09", kTrick, 1), "");
  EXPECT_NE(t.Move("t03", kDefence), "") << "a card that is not in the trick";
}

// The fifteen highest trumps of a seat's hand laid face up and taken back: a triple handful.
void ShowTripleHandful(TarotTable& t, int seat, const char* announcement) {
  t.rules->OnText(2, announcement, t.transcript);
  std::vector<std::string> trumps;
  for (int id : t.table.containers[1 + seat])
    if (t.table.cards[id].name[0] == 't') trumps.push_back(t.table.cards[id].name);
  std::sort(trumps.rbegin(), trumps.rend());
  trumps.resize(15);
  for (const std::string& c : trumps) EXPECT_EQ(t.Move(c, kShown, seat), "") << c;
  for (const std::string& c : trumps) EXPECT_EQ(t.Move(c, 1 + seat), "") << c;
}

// East takes with `contract`, holds `east` and leads its cards in that order; the defenders,
// who hold no trump, play their first legal card; each trick goes to the pile the rules take
// it to (East's first 17 tricks must be East's). Returns what the rules find wrong with a
// score box that shows `totals` after the deal.
std::string PlayEastLeads(const char* contract, const std::vector<std::string>& east, const std::vector<std::string>& chien,
                          bool announceSlam, const std::vector<int>& totals, std::string* transcript = nullptr) {
  TarotTable t;
  std::vector<std::string> hands[4] = {
      Names({"3s", "4s", "5s", "6s", "7s", "8s", "9s", "10s", "js", "cs", "qs", "ks", "1h", "2h", "3h", "4h", "5h", "6h"}),
      east, {}, {}};
  t.Deal(hands, chien);
  t.Bid(contract);
  for (const std::string& c : chien) EXPECT_EQ(t.Move(c, kAside), "");
  if (announceSlam) t.rules->OnText(3, "Est annonce un chelem", t.transcript);
  ShowTripleHandful(t, 1, "Est : poign\xe9""e triple");
  for (size_t trick = 0; trick < east.size(); ++trick) {
    std::vector<std::string> cards = {east[trick]};
    for (int s : {2, 3, 0}) cards.push_back(t.Legal(s).front());
    t.Trick(1, cards);
    for (const std::string& c : cards) {
      if (t.Move(c, kTaker) != "") {
        EXPECT_EQ(t.Move(c, kDefence), "") << c;
      }
    }
    if (trick < 16) {
      EXPECT_EQ(t.table.Size(kTaker), static_cast<int>(4 * trick + 4)) << "East takes trick " << trick + 1;
    }
  }
  ScoreTable s;
  s.teams = 4;
  s.seats = 4;
  s.totals = totals;
  s.turnScores.push_back(totals);
  std::string wrong = t.rules->OnScores(t.table, s, t.transcript);
  if (transcript) *transcript = t.transcript;
  return wrong;
}

// East's deal score as the rules give it, read from their answer to a score box of zeros.
int RulesScoreOfEast(const std::string& wrong) {
  const std::string key = "deal score of East 0, the rules give ";
  size_t at = wrong.find(key);
  return at == std::string::npos ? 0 : std::atoi(wrong.c_str() + at + key.size());
}

std::vector<std::string> TrumpsDown(int from, int to) {
  std::vector<std::string> names;
  for (int t = from; t >= to; --t) names.push_back((t < 10 ? "t0" : "t") + std::to_string(t));
  return names;
}

std::vector<std::string> Plus(std::vector<std::string> a, std::initializer_list<const char*> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TarotRules, DealScoresAgainstTheOudlers) {
  const std::vector<std::string> trumps = TrumpsDown(21, 4), chien = Names({"t01", "t02", "t03", "excuse", "1s", "2s"});
  // Garde sans: all 182 half points and the three oudlers: (25 + 55) x 4 + 40 for the handful,
  // + 200 for the slam made unannounced.
  EXPECT_EQ(PlayEastLeads("Est : Garde sans", trumps, chien, false, {-560, 1680, -560, -560}), "");
  // Garde contre: the chien (11 points, two oudlers) goes to the defence: 80 points with one
  // oudler against 51 needed: (25 + 29) x 6 + 40 + 200.
  EXPECT_EQ(PlayEastLeads("East: Guard against", trumps, chien, false, {-564, 1692, -564, -564}), "");
  // Scores that are not the rules' are reported, and so are totals that do not sum to zero.
  std::string fault = PlayEastLeads("Est : Garde sans", trumps, chien, false, {-360, 1000, -320, -320});
  EXPECT_NE(fault.find("total of East"), std::string::npos) << fault;
  fault = PlayEastLeads("Est : Garde sans", trumps, chien, false, {-560, 1680, -560, -550});
  EXPECT_NE(fault.find("sum to 10"), std::string::npos) << fault;
}

// The slam: announced and made 400, made unannounced 200, announced and failed -200, whatever
// the contract; the Excuse played to the last trick by a side that took all the others takes
// it, and a petit played to the trick before is then at the end.
TEST(TarotRules, SlamsMadeAnnouncedAndFailed) {
  struct Case {
    const char* what;
    std::vector<std::string> east, chien;
    bool announced;
    int eastScore;  // 0: the rules' score less the same deal unannounced is -600
    const char* reading;
  } cases[] = {
      {"eighteen trumps, unannounced", TrumpsDown(21, 4), Names({"t01", "t02", "t03", "excuse", "1s", "2s"}), false, 1680, "slam made"},
      {"eighteen trumps, announced", TrumpsDown(21, 4), Names({"t01", "t02", "t03", "excuse", "1s", "2s"}), true,
       3 * (80 * 4 + 40 + 400), "slam announced and made"},
      {"the Excuse to the last trick", Plus(TrumpsDown(21, 5), {"excuse"}), Names({"t01", "t02", "t03", "t04", "1s", "2s"}), false,
       1680, "slam made"},
      {"the Excuse last, the petit before it", Plus(TrumpsDown(21, 6), {"t01", "excuse"}),
       Names({"t02", "t03", "t04", "t05", "1s", "2s"}), true, 3 * ((80 + 10) * 4 + 40 + 400), "petit au bout, slam announced and made"},
      {"the last trick lost", Plus(TrumpsDown(21, 5), {"1s"}), Names({"t01", "t02", "t03", "t04", "excuse", "2s"}), true, 0,
       "slam announced and failed"},
  };
  for (const Case& c : cases) {
    std::string transcript;
    const int score = RulesScoreOfEast(PlayEastLeads("Est : Garde sans", c.east, c.chien, c.announced, {0, 0, 0, 0}, &transcript));
    if (c.eastScore != 0) {
      EXPECT_EQ(score, c.eastScore) << c.what << "\n" << transcript;
    } else {
      std::string unannounced;
      const int plain = RulesScoreOfEast(PlayEastLeads("Est : Garde sans", c.east, c.chien, false, {0, 0, 0, 0}, &unannounced));
      EXPECT_EQ(score - plain, -600) << c.what << "\n" << transcript;
      EXPECT_EQ(unannounced.find("slam"), std::string::npos) << unannounced;
    }
    EXPECT_NE(transcript.find(std::string("contract made, ") + c.reading + ";"), std::string::npos) << c.what << "\n" << transcript;
  }
}

TEST(TarotRules, TheSlamAnnouncerLeads) {
  TarotTable t;
  std::vector<std::string> hands[4] = {Names({"3s"}), TrumpsDown(21, 4), {}, {}};
  t.Deal(hands, Names({"t01", "t02", "t03", "excuse", "1s", "2s"}));
  t.Bid("Est : Garde sans");
  for (const char* c : {"t01", "t02", "t03", "excuse", "1s", "2s"}) ASSERT_EQ(t.Move(c, kAside), "");
  t.rules->OnText(3, "East announces a slam", t.transcript);
  ShowTripleHandful(t, 1, "East: triple handful");
  std::string wrong = t.Move("3s", kTrick, 0);
  EXPECT_NE(wrong.find("announced a slam"), std::string::npos) << wrong;
  EXPECT_EQ(t.Move("t21", kTrick, 1), "");
}

// The chien is set aside one card at a time during the deal, never with the first or the last
// card of the deck; each case deals the deck in order to the hands, three at a time, and the
// cards the case names to the chien.
TEST(TarotRules, TheChienIsSetAsideDuringTheDeal) {
  struct Case {
    std::vector<int> chienCards;  // which cards of the deck, from 1, go to the chien
    const char* fault;            // empty when the deal keeps the rules
  } cases[] = {
      {{4, 8, 12, 30, 50, 77}, ""},
      {{1, 8, 12, 30, 50, 77}, "first card"},
      {{4, 8, 12, 30, 50, 78}, "last card"},
      {{4, 5, 12, 30, 50, 77}, "two cards in a row"},
      {{4, 8, 12, 30, 50, 60, 77}, "the chien receives more than its 6 cards"},
  };
  for (const Case& c : cases) {
    TarotTable t;
    std::string wrong;
    int seat = 0, inPacket = 0;
    for (int k = 1; k <= 78 && wrong.empty(); ++k) {
      const std::string name = t.table.cards[t.table.containers[0].back()].name;
      const bool chien = std::find(c.chienCards.begin(), c.chienCards.end(), k) != c.chienCards.end();
      wrong = t.Move(name, chien ? kChien : 1 + seat);
      if (!chien && ++inPacket == 3) {
        inPacket = 0;
        seat = (seat + 1) % 4;
      }
    }
    if (*c.fault == 0) {
      EXPECT_EQ(wrong, "");
    } else {
      EXPECT_NE(wrong.find(c.fault), std::string::npos) << c.fault << ": " << wrong;
    }
  }
}

// A hand whose only trump is the petit, without the Excuse, is shown to every seat and the deal
// is dealt again; with the Excuse or a second trump the deal goes on.
TEST(TarotRules, APetitSecCancelsTheDeal) {
  struct Case {
    std::vector<std::string> south;
    bool petitSec;
  } cases[] = {
      {Names({"t01", "1s", "2s", "3s", "4s", "5s", "6s", "7s", "8s", "9s", "10s", "js", "cs", "qs", "ks", "1h", "2h", "3h"}), true},
      {Names({"t01", "excuse", "2s", "3s", "4s", "5s", "6s", "7s", "8s", "9s", "10s", "js", "cs", "qs", "ks", "1h", "2h", "3h"}), false},
      {Names({"t01", "t02", "2s", "3s", "4s", "5s", "6s", "7s", "8s", "9s", "10s", "js", "cs", "qs", "ks", "1h", "2h", "3h"}), false},
  };
  for (const Case& c : cases) {
    TarotTable t;
    std::vector<std::string> hands[4] = {c.south, TrumpsDown(21, 4), {}, {}};
    t.Deal(hands, Names({"4h", "5h", "6h", "7h", "8h", "9h"}));
    EXPECT_EQ(t.transcript.find("South holds the petit sec") != std::string::npos, c.petitSec) << t.transcript;
    if (!c.petitSec) {
      EXPECT_NE(t.Move("t01", kShown, 0).find("outside the time of the handfuls"), std::string::npos);
      continue;
    }
    std::string wrong = t.Move("4h", kShown);
    EXPECT_NE(wrong.find("holds the petit sec, and the deal goes on"), std::string::npos) << wrong;
    EXPECT_NE(t.Move("t21", kShown), "") << "only the hand of the petit sec is shown";
    for (const std::string& name : c.south) EXPECT_EQ(t.Move(name, kShown), "") << name;
    EXPECT_NE(t.Move("t21", kTrick, 1), "") << "the cancelled deal is not played";
    // The next deal starts when the cards go back to the deck.
    for (int container = 1; container <= kShown; ++container) {
      while (!t.table.containers[container].empty()) {
        ASSERT_EQ(t.Move(t.table.cards[t.table.containers[container].front()].name, 0), "");
      }
    }
    std::vector<std::string> next[4] = {Names({"t01", "t02"}), {}, {}, {}};
    t.Deal(next, Names({"4h", "5h", "6h", "7h", "8h", "9h"}));
    t.Bid("Est : Garde sans");
    EXPECT_EQ(t.Move("4h", kAside), "");
  }
}

// A handful is shown as the trumps themselves before the seat's first card: exactly 10, 13 or
// 15 of them, the Excuse only in place of a missing trump, by the seat to play, then taken back.
TEST(TarotRules, AHandfulIsShownAsItsTrumps) {
  const std::vector<std::string> ten = TrumpsDown(10, 1);
  struct Case {
    const char* what;
    const char* announcement;
    std::vector<std::string> shown;
    int showingSeat;
    const char* fault;  // of the moves or of South's first card; empty when all keep the rules
  } cases[] = {
      {"ten trumps", "Sud : poign\xe9""e simple", ten, 0, ""},
      {"nine trumps", "Sud : poign\xe9""e simple", TrumpsDown(10, 2), 0, "shows 9 trumps, not 10"},
      {"a plain card", "South: single handful", Plus(TrumpsDown(10, 2), {"ks"}), 0, "no trump"},
      {"the Excuse while trumps could", "South: single handful", Plus(TrumpsDown(10, 2), {"excuse"}), 0, "the Excuse while trumps"},
      {"another seat than the one to play", "South: single handful", ten, 2, "another seat is to play"},
      {"no announcement", "", ten, 0, "without announcing"},
      {"announced, not shown", "South: single handful", {}, 0, "without showing it"},
  };
  for (const Case& c : cases) {
    TarotTable t;
    std::vector<std::string> hands[4] = {Plus(ten, {"excuse", "ks", "1s", "2s", "3s", "4s", "5s"}), TrumpsDown(21, 12), {}, {}};
    t.Deal(hands, Names({"4h", "5h", "6h", "7h", "8h", "9h"}));
    t.Bid("Est : Garde sans");
    for (const char* card : {"4h", "5h", "6h", "7h", "8h", "9h"}) ASSERT_EQ(t.Move(card, kAside), "");
    if (*c.announcement) t.rules->OnText(2, c.announcement, t.transcript);
    std::string wrong;
    for (const std::string& card : c.shown) {
      if (wrong.empty()) wrong = t.Move(card, kShown, c.showingSeat);
    }
    for (const std::string& card : c.shown) {
      if (wrong.empty()) wrong = t.Move(card, 1);
    }
    if (wrong.empty()) wrong = t.Move("ks", kTrick, 0);
    if (*c.fault == 0) {
      EXPECT_EQ(wrong, "") << c.what;
    } else {
      EXPECT_NE(wrong.find(c.fault), std::string::npos) << c.what << ": " << wrong;
    }
  }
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
      {"Ouest : Garde", 3, true, "West, guard"},
      {"West: Guard", 3, true, "West, guard"},
      {"Sud : Garde sans", 0, false, "South, guard without"},
      {"South: Guard without", 0, false, "South, guard without"},
      {"Est : Garde contre", 1, false, "East, guard against"},
      {"East: Guard against", 1, false, "East, guard against"},
  };
  for (const Case& c : cases) {
    TarotTable t;
    std::vector<std::string> hands[4];
    t.Deal(hands, Names({"t09", "t10", "t11", "t12", "t13", "t14"}));
    t.Bid("Sud : Passe");
    t.Bid(c.text);
    t.Bid("Est : Passe");  // a pass never lowers the contract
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

// At five the seats are read by their names, the far ones by both words ("Nord-Est", "North-West"),
// and the taker's call of a king before the chien moves sets his partner: the holder of that king,
// or nobody when the taker holds it or it lies in the chien. A taker who holds the four kings may
// call a queen, whose holder is then his partner; a queen called without them is a fault.
TEST(TarotRules, AtFiveTheCalledKingsHolderIsThePartner) {
  const int kFiveChien = 6, kFiveShown = 7;
  struct Case {
    const char* bid;
    const char* call;     // "" none
    const char* card;     // the card of hearts called, or "kh" when none is
    int cardSeat;         // the seat dealt that card, -1 the chien
    int kingsSeat;        // the seat dealt the four kings, -1 none
    bool fault;           // the chien's move is refused
    const char* reading;  // in the transcript, or the fault of the chien's move
  } cases[] = {
      {"Nord-Est : Garde", "Roi de Coeur appel\xe9", "kh", 0, -1, false, "North-East calls the king of hearts\nPartner: South"},
      {"North-West: Guard", "King of hearts called", "kh", 4, -1, false, "North-West calls the king of hearts\nPartner: West"},
      {"Nord-Est : Garde", "Roi de Coeur appel\xe9", "kh", -1, -1, false, "The taker plays alone"},
      {"Nord-Est : Garde", "Roi de Coeur appel\xe9", "kh", 2, -1, false, "The taker plays alone"},
      {"Est : Prise", "", "kh", 3, -1, true, "the chien moves before East calls a king"},
      {"Nord-Est : Garde", "Dame de Coeur appel\xe9" "e", "qh", 0, 2, false,
       "North-East calls the queen of hearts\nPartner: South"},
      {"North-West: Guard", "Queen of hearts called", "qh", 3, 3, false,
       "North-West calls the queen of hearts\nThe taker plays alone"},
      {"North-West: Guard", "Queen of hearts called", "qh", 0, 0, true, "North-West calls a queen without the four kings"},
  };
  for (const Case& c : cases) {
    TarotTable t(5);
    std::vector<std::string> hands[5];
    std::vector<std::string> chien = Names({"t09", "t10", "t11"});
    if (c.cardSeat >= 0) hands[c.cardSeat].push_back(c.card);
    else chien[0] = c.card;
    if (c.kingsSeat >= 0) {
      for (const char* king : {"ks", "kh", "kd", "kc"})
        if (king != std::string(c.card)) hands[c.kingsSeat].push_back(king);
    }
    t.Deal(hands, chien);
    EXPECT_EQ(t.table.Size(1), 15) << c.bid;
    t.Bid(c.bid);
    if (*c.call) t.Bid(c.call);
    const std::string wrong = t.Move(chien[0], kFiveShown);
    if (!c.fault) {
      EXPECT_EQ(wrong, "") << c.bid;
      EXPECT_NE(t.transcript.find(c.reading), std::string::npos) << c.bid << "\n" << t.transcript;
    } else {
      EXPECT_EQ(wrong, c.reading);
    }
    EXPECT_EQ(t.table.Size(kFiveChien), c.fault ? 3 : 2);
  }
}

// At five the tricks the called king's holder takes lie with the defence's, as the players see
// them, until his king falls; then those cards, and only those, go to the taker's. Neither the
// taker's pile nor the hidden pile's own number may take them before.
TEST(TarotRules, AtFiveThePartnersTricksLieWithTheDefencesUntilTheKingFalls) {
  const int kFiveChien = 6, kFiveTrick = 8, kFiveTaker = 9, kFiveDefence = 10, kFiveAside = 11, kFiveHidden = 12;
  TarotTable t(5);
  std::vector<std::string> hands[5] = {Names({"1s", "2s"}), Names({"3s", "4s"}), Names({"5s", "t01", "t02"}), Names({"6s"}),
                                       Names({"ks", "kh"})};
  t.Deal(hands, Names({"t09", "t10", "t11"}));
  t.Bid("Nord-Est : Garde sans");
  t.Bid("Roi de Coeur appel\xe9");
  for (const char* c : {"t09", "t10", "t11"}) ASSERT_EQ(t.Move(c, kFiveAside), "") << c;
  EXPECT_EQ(t.table.Size(kFiveChien), 0);
  ASSERT_NE(t.transcript.find("Partner: West"), std::string::npos) << t.transcript;
  const char* first[] = {"1s", "3s", "5s", "6s", "ks"};
  for (int k = 0; k < 5; ++k) ASSERT_EQ(t.Move(first[k], kFiveTrick, k), "") << first[k];
  EXPECT_EQ(t.Move("1s", kFiveTaker), "trick card 1s goes to the pile of the side that did not win it");
  EXPECT_EQ(t.Move("1s", kFiveHidden), "trick card 1s goes to the pile of the side that did not win it");
  for (const char* c : first) ASSERT_EQ(t.Move(c, kFiveDefence), "") << c;
  EXPECT_EQ(t.Move("ks", kFiveTaker), "card ks passes between the trick piles with no Excuse to pay for");
  const char* second[] = {"kh", "1h", "7h", "t02", "t03"};
  for (int k = 0; k < 5; ++k) ASSERT_EQ(t.Move(second[k], kFiveTrick, (4 + k) % 5), "") << second[k];
  for (const char* c : first) EXPECT_EQ(t.Move(c, kFiveTaker), "") << c;
  EXPECT_EQ(t.Move("kh", kFiveTaker), "trick card kh goes to the pile of the side that did not win it");
  for (const char* c : second) EXPECT_EQ(t.Move(c, kFiveDefence), "") << c;
  EXPECT_EQ(t.Move("1h", kFiveTaker), "card 1h passes between the trick piles with no Excuse to pay for");
}

// At five the Excuse a defender plays to a trick of the hidden partner goes back to the defence's
// spot, and its exchange waits for the called king to fall: a half-point card before is refused,
// one after passes, once.
TEST(TarotRules, AtFiveTheExcuseIsPaidForOnceTheCalledKingHasFallen) {
  const int kFiveTrick = 8, kFiveTaker = 9, kFiveDefence = 10, kFiveAside = 11;
  TarotTable t(5);
  std::vector<std::string> hands[5] = {Names({"1s", "2s", "1h"}), Names({"3s", "4s", "7h"}),
                                       Names({"5s", "t01", "t02"}), Names({"excuse", "t03"}), Names({"ks", "kh"})};
  t.Deal(hands, Names({"t09", "t10", "t11"}));
  t.Bid("Nord-Est : Garde sans");
  t.Bid("Roi de Coeur appel\xe9");
  for (const char* c : {"t09", "t10", "t11"}) ASSERT_EQ(t.Move(c, kFiveAside), "") << c;
  ASSERT_NE(t.transcript.find("Partner: West"), std::string::npos) << t.transcript;
  const char* first[] = {"1s", "3s", "5s", "excuse", "ks"};
  for (int k = 0; k < 5; ++k) ASSERT_EQ(t.Move(first[k], kFiveTrick, k), "") << first[k];
  for (const char* c : first) ASSERT_EQ(t.Move(c, kFiveDefence), "") << c;
  EXPECT_EQ(t.Move("1s", kFiveTaker), "the Excuse is paid for with 1s before the called card has fallen");
  const char* second[] = {"kh", "1h", "7h", "t02", "t03"};
  for (int k = 0; k < 5; ++k) ASSERT_EQ(t.Move(second[k], kFiveTrick, (4 + k) % 5), "") << second[k];
  for (const char* c : {"1s", "3s", "5s", "ks"}) EXPECT_EQ(t.Move(c, kFiveTaker), "") << c;
  for (const char* c : second) EXPECT_EQ(t.Move(c, kFiveDefence), "") << c;
  EXPECT_EQ(t.Move("kh", kFiveTaker), "the Excuse is paid for with kh, not a half-point card");
  EXPECT_EQ(t.Move("1h", kFiveTaker), "");
  EXPECT_EQ(t.Move("7h", kFiveTaker), "card 7h passes between the trick piles with no Excuse to pay for");
}
