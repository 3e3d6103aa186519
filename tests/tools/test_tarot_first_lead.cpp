// The first lead of a tarot deal when South, a human on a real loopback connection, holds a
// handful: the handful question comes before South's turn to play starts, so that the cards
// marked playable, the hint and the click all name a card that is played. Fixed deals of the
// shipped scripts at three, four and five seats; the computer seats play by their programs. At
// five, the same South holding the four kings answers the call of a king or a queen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/message.h"
#include "common/protocol.h"
#include "server/game.h"
#include "tests/server/script_table.h"
#include "tests/tools/tarot_deck.h"

namespace {

// Tarot's boxes by the id the script gives them; 9 is the score table.
constexpr int kBidBox = 1, kDiscardBox = 2, kHandfulBox = 3, kSlamBox = 4, kKingBox = 5, kCallBox = 6, kScoreBox = 9;

struct Layout {
  const char* script;
  int seats, chienSize, shown, trick;  // containers of the cards shown and of the trick
  int handfuls[3];                     // the trumps of a single, double and triple handful
};
const Layout kFour = {"tarot", 4, 6, 6, 7, {10, 13, 15}};
const Layout kThree = {"tarot3", 3, 6, 5, 6, {13, 15, 18}};
const Layout kFive = {"tarot5", 5, 3, 7, 8, {8, 10, 13}};

std::vector<std::string> Of(const std::vector<std::string>& all, int type) { return OfType(all, type); }

// The card ids a LEGAL_CARDS names.
std::vector<int> IdsOf(const std::string& legal) {
  std::vector<int> ids;
  const int n = std::stoi(Field(legal, 1));
  for (int i = 0; i < n; i++) ids.push_back(std::stoi(Field(legal, 2 + i)));
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A MOVE_CARD's card and the container it goes to.
int MovedCard(const std::string& move) { return std::stoi(Field(move, 1)); }
int MovedTo(const std::string& move) { return std::stoi(Field(move, 2)); }
bool MovedFaceUp(const std::string& move) { return Field(move, 5) == "1"; }

// A shipped tarot script with South a human, played as South's player would: every move watched
// to its end before the next answer or click, each box answered and each card taken from the hint.
class SouthAtTarot {
 public:
  SouthAtTarot(const Layout& layout, uint32_t seed)
      : layout(layout), table(ReadFileText(std::string(GAME_FOLDER) + "/games/fr/" + layout.script + ".pl"), 1) {
    game().random.Seed(seed);
  }
  Game& game() { return *table.game; }
  RuleAction& R() { return *game().GetRuleAction(); }

  std::vector<std::string> Start() {
    game().StartDeal();
    return table.Read(0);
  }

  // The moves South was sent are watched to their end, as the client animates them, until the
  // table waits on South; what South received on the way.
  std::vector<std::string> Watch(std::vector<std::string> got) {
    for (int steps = 0; steps < 5000 && game().GetPlayer(0)->GetOwedMoveEnds() > 0; steps++) {
      game().GetPlayer(0)->SetOwedMoveEnds(0);
      game().ResumeAfterMoveEnds(0);
      const std::vector<std::string> more = table.Read(0);
      got.insert(got.end(), more.begin(), more.end());
    }
    return got;
  }

  std::vector<std::string> Answer(int answer) {
    EXPECT_TRUE(game().TakeDialogAnswer(0, answer)) << "box " << R().dialogOn << ", answer " << answer;
    R().type = 1;
    R().dialogAnswer = answer;
    R().accept = 1;
    Message m;
    m.SetType(DIALOG_RESULT);
    m.AddInt(answer);
    game().Go(&m, 0);
    return table.Read(0);
  }

  std::vector<std::string> Click(int id) {
    Message m;
    m.SetType(ACTION);
    m.AddInt(2);
    m.AddInt(1);
    m.AddInt(id);
    R().type = 1;
    game().Go(&m, 0);
    return table.Read(0);
  }

  // South's discard: the first cards of its hand that may go aside, kings, trumps and the Excuse
  // kept, each chosen by a click; the box that asks to confirm them follows the last.
  std::vector<std::string> Discard() {
    std::vector<int> chosen;
    const Container* hand = game().GetContainer(1);
    for (int p = 0; p < hand->GetSize() && static_cast<int>(chosen.size()) < layout.chienSize; p++) {
      const Card* c = hand->GetCard(p);
      if (c->GetGroup() <= 4 && c->GetValue() != 14) chosen.push_back(c->GetId());
    }
    std::vector<std::string> got;
    for (int id : chosen) got = Click(id);
    return got;
  }

  const Layout layout;
  ScriptTable table;
};

// South's cards for a taker's slam with a single handful: the highest trumps of the handful, then
// kings, queens and knights to fill the hand.
std::vector<std::string> SlamHand(const Layout& l) {
  std::vector<std::string> cards = Trumps(21, 22 - l.handfuls[0]);
  const int handSize = (78 - l.chienSize) / l.seats;
  for (const char* c : {"ks", "kh", "kd", "kc", "qs", "qh", "qd", "qc", "cs", "ch", "cd", "cc"})
    if (static_cast<int>(cards.size()) < handSize) cards.push_back(c);
  return cards;
}

// What South is sent from its handful's answer to its first card: the trumps laid face up one
// after the other (the Excuse only for a missing trump) and taken back, the cards it may play (all
// of them: it leads) and a hint among them; its click on the hint plays that card to the trick.
// Returns the handful's points.
int ExpectTheFirstLeadIsACard(SouthAtTarot& t, const std::vector<std::string>& answered, const std::string& what) {
  int trumps = 0, excuse = 0, level = 0;
  const Container* hand = t.game().GetContainer(1);
  for (int p = 0; p < hand->GetSize(); p++) {
    trumps += hand->GetCard(p)->GetGroup() == 5;
    excuse += hand->GetCard(p)->GetGroup() == 6;
  }
  while (level < 3 && trumps + excuse >= t.layout.handfuls[level]) level++;
  EXPECT_GT(level, 0) << what;
  const int size = level > 0 ? t.layout.handfuls[level - 1] : 0;
  int shown = 0, shownExcuse = 0, back = 0;
  for (const std::string& m : Of(answered, MOVE_CARD)) {
    if (MovedTo(m) == t.layout.shown) {
      shown++;
      EXPECT_TRUE(MovedFaceUp(m)) << what << ": " << m;
      shownExcuse += hand->CardById(MovedCard(m))->GetGroup() == 6;
    }
    back += MovedTo(m) == 1;
  }
  EXPECT_EQ(shown, size) << what;
  EXPECT_EQ(back, size) << what;
  EXPECT_EQ(shownExcuse, trumps < size ? 1 : 0) << what;
  std::vector<int> ids = t.table.Ids(1);
  std::sort(ids.begin(), ids.end());
  const std::vector<std::string> legal = Of(answered, LEGAL_CARDS);
  EXPECT_FALSE(legal.empty()) << what;
  for (const std::string& l : legal) EXPECT_EQ(IdsOf(l), ids) << what << ": South leads, every card of its hand may go";
  const std::vector<std::string> hint = Of(answered, BEST_MOVE);
  EXPECT_EQ(hint.size(), legal.size()) << what;
  if (hint.empty()) return 0;
  const int card = std::stoi(Field(hint.back(), 1));
  EXPECT_NE(std::find(ids.begin(), ids.end(), card), ids.end()) << what;
  const std::vector<std::string> played = Of(t.Click(card), MOVE_CARD);
  EXPECT_FALSE(played.empty()) << what << ": the click on the hint played nothing";
  if (played.empty()) return 0;
  EXPECT_EQ(MovedCard(played[0]), card) << what;
  EXPECT_EQ(MovedTo(played[0]), t.layout.trick) << what;
  return 10 + 10 * level;
}

// The rest of the deal: every hint South is offered is played by its click, every box answered
// with its first option, up to the score table. The handful's line of the breakdown, in the
// taker's column: its points for the side that won the deal.
void ExpectTheDealScoresTheHandful(SouthAtTarot& t, std::vector<std::string> got, int taker, int points,
                                   const std::string& what) {
  for (int steps = 0; steps < 400; steps++) {
    got = t.Watch(got);
    if (!Of(got, SCORE_BOX).empty()) break;
    if (!Of(got, DIALOG_BOX).empty()) {
      got = t.Answer(1);
      continue;
    }
    const std::vector<std::string> hint = Of(got, BEST_MOVE);
    ASSERT_FALSE(hint.empty()) << what << ": South is asked nothing, step " << steps;
    const int card = std::stoi(Field(hint.back(), 1));
    got = t.Click(card);
    const std::vector<std::string> played = Of(got, MOVE_CARD);
    ASSERT_FALSE(played.empty()) << what << ": the click on hint " << card << " played nothing";
    EXPECT_EQ(MovedCard(played[0]), card) << what;
  }
  ASSERT_EQ(Of(got, SCORE_BOX).size(), 1u) << what;
  ASSERT_EQ(t.game().turnCount, 1) << what;
  const std::vector<int>& row = t.game().scoreRows[0].teamScores;
  int sum = 0;
  for (int s : row) sum += s;
  EXPECT_EQ(sum, 0) << what;
  const bool made = Field(Of(got, SCORE_BOX)[0], 3) == "Contrat rempli";
  int handful = 0;
  for (const std::string& line : Of(got, SCORE_LINE))
    if (Field(line, 1) == "Poign\xe9" "es") handful = std::stoi(Field(line, 4 + 2 * taker));
  EXPECT_EQ(handful, made ? points : -points) << what;
}

// South takes, discards when the chien is its own, announces a slam and so leads the first trick:
// the handful question comes with the slam's answer, before any card is marked or hinted, at
// every number of seats and whether or not cards are still moving (the chien set aside).
TEST(TarotFirstLead, ASlamAnnouncersHandfulIsAskedBeforeItsFirstCard) {
  struct Case {
    const char* what;
    Layout layout;
    int bid;  // South's answer in the bidding box: 2 a prise, 5 a garde contre
  } cases[] = {
      {"four seats, prise", kFour, 2},      {"four seats, garde contre", kFour, 5},
      {"three seats, prise", kThree, 2},    {"five seats, prise", kFive, 2},
      {"five seats, garde contre", kFive, 5},
  };
  for (const Case& c : cases) {
    SouthAtTarot t(c.layout, 1);
    t.Start();
    GiveCards(t.game(), 1, SlamHand(c.layout));
    std::vector<std::string> got = t.Watch({});
    for (int steps = 0; steps < 50 && t.R().dialogOn != kSlamBox; steps++) {
      const int box = t.R().dialogOn;
      if (box == kBidBox) got = t.Answer(t.R().contrat == 0 ? c.bid : 1);
      else if (box == kKingBox || box == kCallBox) got = t.Answer(1);
      else if (box == kDiscardBox) got = t.Answer(1);
      else if (!Of(got, BEST_MOVE).empty()) got = t.Discard();
      else ADD_FAILURE() << c.what << ": South is asked box " << box;
      got = t.Watch(got);
    }
    ASSERT_EQ(t.R().dialogOn, kSlamBox) << c.what;
    ASSERT_EQ(t.R().mainPlayer, 0) << c.what;
    got = t.Answer(2);
    EXPECT_EQ(t.R().player, 0) << c.what << ": the slam's announcer leads";
    EXPECT_EQ(t.R().dialogOn, kHandfulBox) << c.what;
    EXPECT_EQ(Of(got, DIALOG_BOX).size(), 1u) << c.what;
    EXPECT_TRUE(Of(got, LEGAL_CARDS).empty()) << c.what << ": no card is marked while the question is open";
    EXPECT_TRUE(Of(got, BEST_MOVE).empty()) << c.what;
    got = t.Watch(got);
    EXPECT_TRUE(Of(got, LEGAL_CARDS).empty()) << c.what;
    const int points = ExpectTheFirstLeadIsACard(t, t.Watch(t.Answer(1)), c.what);
    if (HasFatalFailure()) return;
    ExpectTheDealScoresTheHandful(t, {}, 0, points, c.what);
  }
}

// The first deal at four seats dealt by West: South, on the dealer's right, leads the first
// trick after a computer's garde sans. The question reaches South in the taker's own turn, the
// chien still moving aside, and South's first click is its card. The deals before it are played
// or thrown in as the computers bid; South passes in them.
TEST(TarotFirstLead, TheDealersRightHandfulIsAskedBeforeItsFirstCard) {
  SouthAtTarot t(kFour, 4);
  std::vector<std::string> got = t.Watch(t.Start());
  const auto southBidsFirst = [&t] { return t.R().dialogOn == kBidBox && t.R().firstPlayer == 0 && t.R().contrat == 0; };
  for (int steps = 0; steps < 4000 && !southBidsFirst(); steps++) {
    if (!Of(got, SCORE_BOX).empty() || !Of(got, DIALOG_BOX).empty()) got = t.Answer(1);
    else if (!Of(got, BEST_MOVE).empty()) got = t.Click(std::stoi(Field(Of(got, BEST_MOVE).back(), 1)));
    else FAIL() << "South is asked nothing in deal " << t.game().turnCount + 1;
    got = t.Watch(got);
  }
  ASSERT_TRUE(southBidsFirst()) << "no deal dealt by West";
  // East holds a garde sans, South a single handful below East's trumps.
  std::vector<std::string> east = Trumps(21, 14);
  east.insert(east.end(), {"excuse", "ks", "kh", "kd", "kc", "qs", "qh", "qd", "qc", "cs"});
  GiveCards(t.game(), 2, east);
  GiveCards(t.game(), 1, Trumps(13, 4));
  got = t.Watch(t.Answer(1));
  ASSERT_EQ(t.R().mainPlayer, 1) << "East takes";
  ASSERT_GE(t.R().contrat, 3) << "a garde sans or contre: the chien is set aside";
  ASSERT_EQ(t.R().player, 0);
  ASSERT_EQ(t.game().GetContainer(kFour.trick)->GetSize(), 0) << "South leads: no deal was thrown in before";
  EXPECT_EQ(t.R().dialogOn, kHandfulBox);
  EXPECT_EQ(Of(got, DIALOG_BOX).size(), 1u);
  EXPECT_TRUE(Of(got, LEGAL_CARDS).empty()) << "no card is marked while the question is open";
  ExpectTheFirstLeadIsACard(t, t.Watch(t.Answer(1)), "the dealer's right");
}

}  // namespace

// At five a taker holding the four kings is asked for a king or a queen (the box pairs each
// suit's king and queen, eight answers); the queen he calls is named on the table and its holder
// plays with him: the score gives South, a garde contre's taker, two shares and the holder one.
// No ninth answer is taken.
TEST(TarotAtFive, ATakerHoldingTheFourKingsMayCallAQueen) {
  SouthAtTarot t(kFive, 1);
  t.Start();
  GiveCards(t.game(), 1, SlamHand(kFive));  // the four kings and the queens of spades, hearts, diamonds
  std::vector<std::string> got = t.Watch({});
  for (int steps = 0; steps < 10 && t.R().dialogOn == kBidBox; steps++) got = t.Watch(t.Answer(t.R().contrat == 0 ? 5 : 1));
  ASSERT_EQ(t.R().dialogOn, kCallBox);
  const std::vector<std::string> boxes = Of(got, DIALOG_BOX);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(Field(boxes.back(), 4), "8") << boxes.back();  // eight answers
  EXPECT_NE(boxes.back().find("|Roi de Pique|Dame de Pique|Roi de Coeur|"), std::string::npos) << boxes.back();
  EXPECT_FALSE(t.game().TakeDialogAnswer(0, 9));
  int holder = -1;
  for (int s = 1; s < 5; s++)
    for (int p = 0; p < t.game().GetContainer(s + 1)->GetSize(); p++) {
      const Card* c = t.game().GetContainer(s + 1)->GetCard(p);
      if (c->GetGroup() == 4 && c->GetValue() == 13) holder = s;
    }
  ASSERT_GE(holder, 1) << "the queen of clubs lies in the chien";
  got = t.Answer(8);  // the queen of clubs
  bool named = false;
  for (const std::string& m : Of(got, SET_TEXT)) named |= Field(m, 2) == "Dame de Tr\xe8" "fle appel\xe9" "e";
  EXPECT_TRUE(named) << "the queen called is not named";
  for (int steps = 0; steps < 400; steps++) {
    got = t.Watch(got);
    if (!Of(got, SCORE_BOX).empty()) break;
    if (!Of(got, DIALOG_BOX).empty()) got = t.Answer(1);
    else if (!Of(got, BEST_MOVE).empty()) got = t.Click(std::stoi(Field(Of(got, BEST_MOVE).back(), 1)));
    else FAIL() << "South is asked nothing, step " << steps;
  }
  ASSERT_EQ(t.game().turnCount, 1);
  const std::vector<int>& row = t.game().scoreRows[0].teamScores;
  ASSERT_EQ(row.size(), 5u);
  const int defender = row[holder == 1 ? 2 : 1];
  EXPECT_NE(defender, 0);
  for (int s = 0; s < 5; s++) {
    const int shares = s == 0 ? 2 : s == holder ? 1 : -1;
    EXPECT_EQ(row[s], -shares * defender) << "seat " << s << ", the queen's holder " << holder;
  }
}
