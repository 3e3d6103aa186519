// Three deals of coinche played in French through the real client as a person plays them,
// against the server it starts: New game with coinche chosen in its list, its rules read, Launch,
// the game's length asked and the usual one chosen; in each deal the bidding box answered with
// the lowest contract and the trump box with hearts, later bids passed, the contract and
// announcement boxes confirmed (each box clear of the seat plates, the bidding's eight answers
// included), seat 0's hand checked against
// the server's, the cards the computer would play clicked when seat 0 is to play, then the score
// table with the deal's breakdown and its Ok; End game and Exit. Positions come from the snapshots.
#include <set>
#include <utility>

#include "tests/client_e2e/road.h"

namespace {
constexpr int kHand = 1, kEastHand = 2, kWestHand = 4;  // seat 0's hand, seat 1's on its right, seat 3's
constexpr int kContractText = 3;
constexpr int kDeals = 3;

// The button of the box that reads a contract value ("80" to "160"); null when none does.
const SnapshotLine* LowestContractButton(const Snapshot& s) {
  for (const SnapshotLine* w : s.All("widget", "in", "box")) {
    const std::string text = w->Get("text");
    if (w->Get("class") == "GameDialogButton" && !text.empty() &&
        text.find_first_not_of("0123456789") == std::string::npos)
      return w;
  }
  return nullptr;
}

class CoincheDeal : public Road {};

TEST_F(CoincheDeal, ThreeFrenchDealsBidAndPlayedToTheirScoreTables) {
  if (!StartToMainMenu("fr")) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }

  // New game: coinche chosen by a press on its row, its rules every line of the French file.
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  ASSERT_EQ(ListedScripts(run.Last()), kShippedScripts);
  ASSERT_TRUE(ChooseScript("coinche"));
  ASSERT_TRUE(ClickWidget("CCreateRulesButton"));
  ASSERT_TRUE(WaitDialog("CRulesDialog"));
  EXPECT_EQ(Items(run.Last()), RulesLines(std::string(GAME_FOLDER) + "/games/fr/coinche.txt"));
  ASSERT_TRUE(ClickWidget("CRulesOkButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));

  // Launch: the coinche table, its 8 containers and 32 cards.
  ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return t.DialogClass().empty() && t.Find("game") &&
                                                         t.Find("game")->Int("running") == 1; },
                          std::chrono::seconds(10)))
      << run.Last().text;
  EXPECT_NE(run.Last().text.find("sent \"300|coinche|"), std::string::npos) << run.Last().text;

  // Three deals. In each, seat 0's first bid is the lowest contract it is offered (80 when it
  // speaks first), with hearts as trump; its later bids pass; the contract and announcement boxes
  // are confirmed and the cards the computer would play clicked, until the score table. Once seat
  // 0 holds its eight cards and the contract stands, its hand is the server's, face up.
  bool trumpChosen = false;
  int boxes = 0;
  for (int deal = 1; deal <= kDeals; ++deal) {
    SCOPED_TRACE("deal " + std::to_string(deal));
    bool bid = false, tableSeen = false;
    int cards = 0;
    std::string contract;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && !HasFailure()) {
      const Snapshot now = run.Snap();
      ASSERT_FALSE(now.lines.empty()) << "the driver stopped answering";
      if (BoxClass(now) == "ScoreDialogBox") break;
      if (BoxClass(now) == "GameDialogBox") {
        const std::string title = now.Find("box")->Get("title");
        // While a box waits for seat 0's answer, the ring is on seat 0, after the bidding too.
        EXPECT_EQ(now.Find("seat")->Int("to_play"), 0) << "the ring while the box \"" << title << "\" asks";
        ExpectBoxClearOfThePlates(now);
        // The game's length is asked first, its usual 2000 points first; then the bidding.
        if (boxes++ == 0) {
          EXPECT_EQ(title, "Partie");
          ExpectPanel(Shoot(), now, "box");
          const std::vector<std::string> lengths = BoxLabels(now, "GameDialogButton");
          EXPECT_EQ(lengths, (std::vector<std::string>{"2000 points", "1000 points", "500 points"}));
          ASSERT_TRUE(AnswerBox("2000 points"));
          continue;
        }
        if (title == "Ench\xe8res" && !bid) {
          const SnapshotLine* lowest = LowestContractButton(now);
          ASSERT_NE(lowest, nullptr) << now.text;
          if (deal == 1) {
            EXPECT_EQ(lowest->Get("text"), "80");
            ASSERT_TRUE(AnswerBox(lowest->Get("text")));
            EXPECT_EQ(Sent(run.Last()).back(), "\"5005|2\"") << "80 is the second option shown";
          } else {
            ASSERT_TRUE(AnswerBox(lowest->Get("text")));
          }
          bid = true;
        } else if (title == "Atout") {
          ASSERT_TRUE(AnswerBox("Coeur"));
          trumpChosen = true;
        } else if (title == "Ench\xe8res") {
          ASSERT_TRUE(AnswerBox("Passer"));
        } else {
          ASSERT_TRUE(AnswerBox(now.Widget("GameDialogButton", "box")->Get("text")));
        }
        continue;
      }
      if (const SnapshotLine* text = now.Find("text", "id", std::to_string(kContractText))) contract = text->Get("text");
      if (!tableSeen && CardsIn(now, kHand).size() == 8 && SeatZeroToPlay(now) && !contract.empty()) {
        const std::set<std::pair<int, int>> server = ServerCardsIn(now, kHand);
        EXPECT_EQ(server.size(), 8u);
        for (const auto& [card, up] : server) EXPECT_EQ(up, 1) << "card " << card;
        EXPECT_EQ(ClientCardsIn(now, kHand), server);
        const Screenshot shot = Shoot();
        ExpectTableTextured(shot, kHand, kEastHand);
        ExpectHandsOnTheirSides(shot, kHand, kEastHand, kWestHand);
        tableSeen = true;
      }
      if (PlayAdvisedCard(now)) {
        ++cards;
        continue;
      }
      run.Ok("wait 2");
    }
    ASSERT_EQ(BoxClass(run.Last()), "ScoreDialogBox") << run.Last().text << "\n" << cards << " cards";
    EXPECT_TRUE(bid);
    EXPECT_TRUE(tableSeen);
    EXPECT_EQ(cards, 8);
    EXPECT_EQ(contract.rfind("Contrat : ", 0), 0u) << contract;

    // The score table: two teams of two, each team's seat names over its column, a row per deal,
    // and Ok answering 1.
    const Snapshot score = run.Last();
    if (deal == 1) ExpectPanel(Shoot(), score, "box");
    std::vector<std::string> header;
    for (const SnapshotLine* l : score.All("widget", "in", "box"))
      if (l->Get("class") == "ScoreDialogLabel" && l->Int("y") < score.Find("box")->Int("y") + 60)
        header.push_back(l->Get("text"));
    // The sides as the table's texts name them ("Plis Nord-Sud").
    EXPECT_EQ(header, (std::vector<std::string>{"Nord-Sud", "Est-Ouest"})) << score.text;
    // The breakdown: whether the contract was made, and what was scored: made, the card points,
    // the last trick and the contract; failed (or coinched), the deal's points and the contract;
    // a litige, the defence's card points.
    const std::vector<std::string> labels = BoxLabels(score, "ScoreDialogLabel");
    const struct {
      const char* outcome;
      std::vector<const char*> lines;
    } outcomes[] = {
        {"Contrat r\xe9ussi", {"Points des plis", "Dix de der", "Contrat"}},
        {"Contrat chut\xe9", {"Points du jeu", "Contrat"}},
        {"Litige : les points du preneur attendent la donne suivante", {"Points des plis"}},
    };
    int outcomesShown = 0;
    for (const auto& o : outcomes) {
      if (std::find(labels.begin(), labels.end(), o.outcome) == labels.end()) continue;
      ++outcomesShown;
      const bool coinched = std::find(labels.begin(), labels.end(), std::string("Points du jeu x2")) != labels.end() ||
                            std::find(labels.begin(), labels.end(), std::string("Points du jeu x4")) != labels.end();
      if (coinched) continue;
      for (const char* line : o.lines)
        EXPECT_NE(std::find(labels.begin(), labels.end(), line), labels.end()) << line << " in\n" << score.text;
    }
    EXPECT_EQ(outcomesShown, 1) << score.text;
    ASSERT_TRUE(run.Click(*score.Widget("ScoreDialogButton", "box")));
    ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return BoxClass(t) != "ScoreDialogBox"; },
                            std::chrono::seconds(5)));
  }
  EXPECT_TRUE(trumpChosen);

  ASSERT_TRUE(OpenGameMenu());
  EndGameFromMenu();
  ASSERT_TRUE(OpenExitDialog());
  ConfirmExit();
}
}  // namespace
