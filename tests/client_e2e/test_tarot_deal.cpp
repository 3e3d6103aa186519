// A deal of tarot played in English through the real client as a person plays it, full screen
// as a player's settings ask by default, against the server it starts: the main menu, New
// game with tarot chosen in its list, the rules of tarot read, Launch, the bidding box answered
// so that seat 0 takes (every box clear of the seat plates), the chien shown and taken into the
// hand, the discard made by clicking
// six cards the rules accept, taken back once from its box and made again, then confirmed, the cards the computer would play
// clicked when seat 0 is to play, the score table and its Ok, the in-game menu's End game back
// to the main menu, then Exit and Yes; the screen size is changed in full screen before the
// game. The interface texts are checked against the English text table, the boxes'
// texts against the English script, the screenshots where a player looks.
#include <set>
#include <tuple>

#include "tests/client_e2e/road.h"

namespace {
// Containers of the tarot table, in the script's order.
// Seats in the order of play, to the right: East, seat 1, on South's right, West, seat 3, on its left.
constexpr int kHand = 1, kEastHand = 2, kWestHand = 4, kChien = 5, kShownRow = 6, kDiscard = 10;
constexpr int kTrumps = 5, kKing = 14;

std::set<int> IdsIn(const Snapshot& s, int container) {
  std::set<int> ids;
  for (const SnapshotLine* c : CardsIn(s, container)) ids.insert(c->Int("id"));
  return ids;
}

// A card of the hand that the rules let go to the discard and that is not chosen yet: a suit
// card other than a king, or once those are all chosen a trump other than the 1 and the 21.
int NextDiscard(const Snapshot& s) {
  int trump = -1;
  for (const SnapshotLine* c : CardsIn(s, kHand)) {
    if (c->Int("selected") == 1) continue;
    const int group = c->Int("group"), value = c->Int("value");
    if (group < kTrumps && value != kKing) return c->Int("id");
    if (group == kTrumps && value != 1 && value != 21 && trump < 0) trump = c->Int("id");
  }
  return trump;
}

// The texts of the box's buttons, in order.
std::vector<std::string> BoxButtons(const Snapshot& s) { return BoxLabels(s, "GameDialogButton"); }

class TarotDeal : public Road {
 protected:
  // From the main menu, a French game of tarot for five launched after its rules.
  void LaunchFrenchTarotAtFive() {
    ASSERT_TRUE(ClickWidget("CNewButton"));
    ASSERT_TRUE(WaitDialog("CCreateDialog"));
    ASSERT_TRUE(LaunchAfterItsRules("fr", "tarot5", 78));
  }
  // Clicks the next card of seat 0's hand that the rules let go to the discard, and waits for
  // the server to mark it chosen.
  void ChooseForTheDiscard(const Snapshot& s) {
    const int id = NextDiscard(s);
    ASSERT_GE(id, 0) << "no card may go to the discard: " << s.text;
    ASSERT_TRUE(run.ClickCard(id)) << "the picking finds card " << id << " nowhere: " << run.Why();
    ASSERT_TRUE(run.WaitFor([&](const Snapshot& t) {
      const SnapshotLine* card = t.Find("card", "id", std::to_string(id));
      return card && card->Int("selected") == 1;
    }, std::chrono::seconds(5))) << "the server did not select card " << id << ": " << run.Last().text;
  }
};

TEST_F(TarotDeal, AnEnglishDealWithTheChienAndTheDiscard) {
  if (!StartToMainMenu("en", true)) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }
  const std::vector<std::string> en = TextTable("en");
  ASSERT_GT(en.size(), 40u);

  // The main menu in English, full screen.
  Snapshot s = run.Snap();
  EXPECT_EQ(s.Find("settings")->Int("FullScreen"), 1);
  EXPECT_EQ(s.Find("dialog")->Get("title"), en[0]);
  EXPECT_EQ(WidgetText(s, "CNewButton"), en[37]);
  EXPECT_EQ(WidgetText(s, "CSettingsButton"), en[6]);
  EXPECT_EQ(WidgetText(s, "CAboutButton"), en[39]);
  EXPECT_EQ(WidgetText(s, "CExitButton"), en[5]);
  ExpectPanel(Shoot(), s, "dialog");

  // The screen size changed in full screen before the game: the window is opened again, and
  // the screenshots of the game that follows show what was loaded before it still textured.
  // An X screen without that full-screen size keeps its own.
  ASSERT_TRUE(ClickWidget("CSettingsButton"));
  ASSERT_TRUE(WaitDialog("COptionMenuDialog"));
  EXPECT_EQ(run.Last().Find("dialog")->Get("title"), en[6]);
  EXPECT_EQ(WidgetText(run.Last(), "COptionBackButton"), en[3]);
  ASSERT_TRUE(ClickWidget("COptionResolution"));
  ASSERT_TRUE(ClickWidget("COptionBackButton"));
  ASSERT_TRUE(WaitDialog("CMaindialog"));
  EXPECT_EQ(Config(run, "Width"), "1280");
  EXPECT_EQ(run.Last().Find("settings")->Int("FullScreen"), 1);
  ExpectPanel(Shoot(), run.Last(), "dialog");

  // New game: the English list of the server, tarot chosen by a press on its row.
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  s = run.Last();
  EXPECT_EQ(s.Find("dialog")->Get("title"), en[9]);
  EXPECT_EQ(WidgetText(s, "CCreateLaunchButton"), en[10]);
  EXPECT_EQ(WidgetText(s, "CCreateRulesButton"), en[11]);
  EXPECT_EQ(WidgetText(s, "CCreateBackButton"), en[3]);
  ASSERT_EQ(ListedScripts(s), kShippedScripts);
  EXPECT_EQ(Items(s), kEnglishGameNames);
  ASSERT_TRUE(ChooseScript("tarot"));

  // The rules of tarot, every line of the English file.
  ASSERT_TRUE(ClickWidget("CCreateRulesButton"));
  ASSERT_TRUE(WaitDialog("CRulesDialog"));
  EXPECT_EQ(run.Last().Find("dialog")->Get("title"), en[17]);
  EXPECT_EQ(Items(run.Last()), RulesLines(std::string(GAME_FOLDER) + "/games/en/tarot.txt"));
  EXPECT_EQ(WidgetText(run.Last(), "CRulesOkButton"), en[18]);
  ASSERT_TRUE(ClickWidget("CRulesOkButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));

  // Launch: the tarot table, its 12 containers and 78 cards.
  ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return t.DialogClass().empty() && t.Find("game") &&
                                                         t.Find("game")->Int("running") == 1 &&
                                                         t.All("card").size() == 78; },
                          std::chrono::seconds(10)))
      << run.Last().text;
  EXPECT_NE(run.Last().text.find("sent \"300|tarot|" + en[14] + "\""), std::string::npos) << run.Last().text;
  EXPECT_EQ(run.Last().Find("game")->Int("containers"), 12);

  std::set<int> chien, discard;
  bool took = false, bidAsked = false, discardConfirmed = false, tookBack = false, tableSeen = false;
  int answers = 0, cards = 0, discardClicks = 0;
  int lastSerial = 0;
  const auto end = Clock::now() + std::chrono::seconds(70);
  while (Clock::now() < end && !HasFailure()) {
    s = run.Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    if (BoxClass(s) == "ScoreDialogBox") break;
    if (BoxClass(s) == "GameDialogBox") {
      const int serial = s.Find("box")->Int("serial");
      ASSERT_NE(serial, lastSerial) << "a box answered twice";
      ExpectBoxClearOfThePlates(s);
      const std::string title = s.Find("box")->Get("title");
      const std::vector<std::string> buttons = BoxButtons(s);
      std::string answer;
      if (title == "Bidding") {
        // The bids above the best one so far, after Pass; Take or Guard hands seat 0 the chien.
        EXPECT_EQ(BoxLabels(s, "GameDialogLabel"), std::vector<std::string>{"Your bid?"});
        ASSERT_FALSE(buttons.empty());
        EXPECT_EQ(buttons[0], "Pass");
        EXPECT_LE(buttons.size(), 5u);
        answer = "Pass";
        for (const char* bid : {"Take", "Guard"})
          if (answer == "Pass" && BoxButton(s, bid)) answer = bid;
        if (!bidAsked) ExpectPanel(Shoot(), s, "box");
        chien = IdsIn(s, kChien);
        EXPECT_EQ(chien.size(), 6u) << s.text;
        EXPECT_EQ(CardsIn(s, kHand).size(), 18u);
        bidAsked = true;
        took = answer != "Pass";
      } else if (title == "Discard") {
        EXPECT_EQ(BoxLabels(s, "GameDialogLabel"), std::vector<std::string>{"Discard these cards?"});
        EXPECT_EQ(buttons, (std::vector<std::string>{"Confirm", "Take back"}));
        discard.clear();
        for (const SnapshotLine* c : CardsIn(s, kHand))
          if (c->Int("selected") == 1) discard.insert(c->Int("id"));
        EXPECT_EQ(discard.size(), 6u) << s.text;
        // The first choice is taken back, the second confirmed. The box leaves the hand in
        // sight, its 24 cards and the six chosen raised.
        if (!tookBack) ExpectPanel(Shoot(), s, "box");
        answer = tookBack ? "Confirm" : "Take back";
        discardConfirmed = tookBack;
        if (!tookBack) {
          ASSERT_TRUE(AnswerBox(answer));
          ASSERT_TRUE(run.WaitFor([](const Snapshot& t) {
            for (const SnapshotLine* c : CardsIn(t, kHand))
              if (c->Int("selected") == 1) return false;
            return CardsIn(t, kHand).size() == 24;
          }, std::chrono::seconds(5))) << "the six cards did not come back: " << run.Last().text;
          tookBack = true;
          lastSerial = serial;
          ++answers;
          continue;
        }
      } else if (title == "Handful") {
        EXPECT_EQ(BoxLabels(s, "GameDialogLabel"), std::vector<std::string>{"Show your handful?"});
        EXPECT_EQ(buttons, (std::vector<std::string>{"Yes", "No"}));
        answer = "Yes";
      } else if (title == "Slam") {
        // Asked of the taker before the first lead; the road plays without announcing one.
        EXPECT_TRUE(took);
        EXPECT_EQ(BoxLabels(s, "GameDialogLabel"), std::vector<std::string>{"Announce a slam?"});
        EXPECT_EQ(buttons, (std::vector<std::string>{"Play", "Announce the slam"}));
        answer = "Play";
      } else {
        FAIL() << "a box the tarot script does not show: " << s.text;
      }
      ASSERT_TRUE(AnswerBox(answer));
      lastSerial = serial;
      ++answers;
      continue;
    }
    if (!Idle(s)) {
      run.Ok("wait 2");
      continue;
    }
    // The discard: seat 0 took, holds the chien and has not chosen six cards yet.
    const size_t inHand = CardsIn(s, kHand).size();
    if (took && !discardConfirmed && inHand == 24) {
      ChooseForTheDiscard(s);
      ++discardClicks;
      continue;
    }
    if (cards == 0 && !tableSeen && inHand == 18 && SeatZeroToPlay(s)) {
      const Screenshot shot = Shoot();
      ExpectTableTextured(shot, kHand, kEastHand);
      ExpectHandsOnTheirSides(shot, kHand, kEastHand, kWestHand);
      tableSeen = true;
    }
    if (inHand <= 18 && PlayAdvisedCard(s)) {
      ++cards;
      continue;
    }
    run.Ok("wait 2");
  }
  ASSERT_EQ(BoxClass(run.Last()), "ScoreDialogBox") << run.Last().text << "\n" << cards << " cards, " << answers
                                                    << " answers";
  ASSERT_TRUE(bidAsked) << "seat 0 was never asked to bid";
  EXPECT_EQ(cards, 18);
  if (took) {
    // The chien went to the hand and the six chosen cards to the discard, and nothing else.
    EXPECT_TRUE(discardConfirmed);
    EXPECT_TRUE(tookBack);
    EXPECT_EQ(discardClicks, 12);
    EXPECT_EQ(IdsIn(run.Last(), kDiscard), discard);
  } else {
    std::printf("a computer seat bid over Guard: seat 0 could not take the chien in this deal\n");
  }
  // Every card click was sent once as a table action, every answer once as a result.
  EXPECT_EQ(CountSent(run.Last(), kActionMessage), discardClicks + cards) << run.Last().text;
  EXPECT_EQ(CountSent(run.Last(), kDialogResultMessage), answers) << run.Last().text;

  ExpectPanel(Shoot(), run.Last(), "box");
  // The score table: the English text of the contract made or failed, the four seats over their
  // columns, the English breakdown under it.
  const Snapshot score = run.Last();
  std::vector<std::string> header;
  for (const SnapshotLine* l : score.All("widget", "in", "box"))
    if (l->Get("class") == "ScoreDialogLabel" && l->Int("y") < score.Find("box")->Int("y") + 60)
      header.push_back(l->Get("text"));
  EXPECT_EQ(header, (std::vector<std::string>{"South", "East", "North", "West"})) << score.text;
  const std::vector<std::string> labels = BoxLabels(score, "ScoreDialogLabel");
  const bool made = std::find(labels.begin(), labels.end(), "Contract made") != labels.end();
  const bool failed = std::find(labels.begin(), labels.end(), "Contract failed") != labels.end();
  EXPECT_NE(made, failed) << score.text;
  for (const char* line : {"Oudlers", "Points needed", "Points made", "Per defender"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), line), labels.end()) << line << " in\n" << score.text;
  ASSERT_TRUE(run.Click(*score.Widget("ScoreDialogButton", "box")));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return BoxClass(t) != "ScoreDialogBox"; },
                          std::chrono::seconds(5)));
  EXPECT_EQ(CountSent(run.Last(), kDialogResultMessage), answers + 1);

  // The in-game menu in English, End game back to the main menu.
  ASSERT_TRUE(OpenGameMenu());
  s = run.Last();
  EXPECT_EQ(s.Find("dialog")->Get("title"), en[24]);
  EXPECT_EQ(WidgetText(s, "CContinueButton"), en[25]);
  EXPECT_EQ(WidgetText(s, "COptionButton"), en[6]);
  EXPECT_EQ(WidgetText(s, "CAideButton"), en[7]);
  EXPECT_EQ(WidgetText(s, "CEndGameButton"), en[5]);
  EndGameFromMenu();

  ASSERT_TRUE(OpenExitDialog());
  s = run.Last();
  EXPECT_EQ(s.Find("dialog")->Get("title"), en[20]);
  EXPECT_EQ(WidgetText(s, "CYesbutton"), en[21]);
  EXPECT_EQ(WidgetText(s, "CNobutton"), en[22]);
  EXPECT_EQ(WidgetText(s, "CTextlabel"), en[23]);
  ConfirmExit();
}

// The texts of the boxes of the handful lead, in one language.
struct HandfulLeadTexts {
  const char* lang;
  const char *bidding, *take, *guard, *discard, *confirm, *slam, *announce, *handful, *yes, *shown;
};
const HandfulLeadTexts kHandfulLeads[] = {
    {"fr", "Ench\xe8res", "Prise", "Garde", "\xc9" "cart", "Valider", "Chelem", "Annoncer le chelem", "Poign\xe9" "e", "Oui",
     "Sud : poign\xe9" "e simple"},
    {"en", "Bidding", "Take", "Guard", "Discard", "Confirm", "Slam", "Announce the slam", "Handful", "Yes", "South: single handful"},
};
void PrintTo(const HandfulLeadTexts& texts, std::ostream* out) { *out << "tarot in " << texts.lang; }
// The server's first deal with this seed gives South ten trumps; South outbids the seats before
// him with the lowest contract left to him, a take or a guard.
constexpr const char* kHandfulSeed = "92";
constexpr int kTrick = 7, kHandfulText = 2;

struct WindowSize {
  int width, height;
};
void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.width << "x" << size.height; }
constexpr WindowSize kWindowSizes[] = {{1024, 768}, {800, 600}};

class TarotHandfulLead : public TarotDeal,
                         public ::testing::WithParamInterface<std::tuple<HandfulLeadTexts, WindowSize>> {
 protected:
  // The row of the cards shown to every seat, empty, draws no outline: once no card moves, round
  // the point where the picking finds its place a shot shows bare felt a card's size each way.
  void ExpectEmptyRowBare() {
    ASSERT_TRUE(run.WaitFor(Idle, std::chrono::seconds(5))) << "cards still move: " << run.Last().text;
    const Snapshot picked = run.SnapWithPicks();
    const Screenshot shot = Shoot();
    const SnapshotLine* row = picked.Find("container", "index", std::to_string(kShownRow));
    ASSERT_TRUE(row && row->Int("cards") == 0) << picked.text;
    const std::string pick = row->Get("pick");
    ASSERT_FALSE(pick.empty()) << "the shown row's place is not found: " << picked.text;
    const int x = std::atoi(pick.c_str()), y = std::atoi(pick.c_str() + pick.find(',') + 1);
    const int half = shot.width / 16;  // a card's width and more at either size
    const PixelRegion place = Clip(shot, {x - half, y - half, x + half, y + half});
    EXPECT_GT(ShareOf(shot, place, IsFelt), 0.97) << "the empty shown row's place is not bare felt at " << pick
                                                  << " in " << shot.path;
  }
};

// A fixed deal played by the test driver in each window size: South takes, discards, announces a
// slam and so leads the first trick holding a handful. The question comes as the play starts,
// before any card of South is marked playable; the answer shows the handful and the table tells
// it; then the first click on the advised card plays it into the trick.
TEST_P(TarotHandfulLead, TheFirstClickPlaysTheCard) {
  const HandfulLeadTexts& t = std::get<0>(GetParam());
  screenWidth = std::get<1>(GetParam()).width, screenHeight = std::get<1>(GetParam()).height;
  run.SetClientEnvironment("CARDTABLE_SEED", kHandfulSeed);
  if (!StartToMainMenu(t.lang)) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  ASSERT_TRUE(ChooseScript("tarot"));
  ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));
  bool asked = false, shown = false;
  int discardClicks = 0;
  const auto end = Clock::now() + std::chrono::seconds(90);
  Snapshot s;
  while (Clock::now() < end && !HasFailure()) {
    s = run.Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    if (BoxClass(s) == "GameDialogBox") {
      const std::string title = s.Find("box")->Get("title");
      if (title == t.bidding) {
        ASSERT_TRUE(AnswerBox(BoxButton(s, t.take) ? t.take : t.guard));
      } else if (title == t.discard) {
        ASSERT_TRUE(AnswerBox(t.confirm));
      } else if (title == t.slam) {
        ASSERT_TRUE(AnswerBox(t.announce));
      } else if (title == t.handful) {
        // South is asked before its turn to play starts: no card of its hand marked, none played.
        EXPECT_EQ(s.Find("seat")->Int("to_play"), 0);
        EXPECT_TRUE(CardsIn(s, kTrick).empty());
        for (const SnapshotLine* c : CardsIn(s, kHand)) EXPECT_EQ(c->Int("playable"), 0) << s.text;
        ExpectPanel(Shoot(), s, "box");
        ExpectEmptyRowBare();
        asked = true;
        const long holdsBefore = s.Find("last_trick")->Int("holds_ended");
        ASSERT_TRUE(AnswerBox(t.yes));
        // The handful is told on the table's second line; its trumps go to the middle face up for
        // every seat to see and stay there at rest, held as a finished trick is, for the trick's
        // pause (0.6 s at the road's card speed) before they go back to the hand. The hold may
        // pass between two snapshots on a loaded machine: the client's record tells how it
        // went, frame by frame, and a snapshot that finds the trumps at rest keeps a screenshot.
        shown = run.WaitFor([&](const Snapshot& u) {
          const SnapshotLine* line = u.Find("text", "id", std::to_string(kHandfulText));
          return line && line->Get("text") == t.shown;
        }, std::chrono::seconds(5));
        bool shot = false;
        ASSERT_TRUE(run.WaitFor([&](const Snapshot& u) {
          const SnapshotLine* hold = u.Find("last_trick");
          if (!shot && hold->Int("holding") == 1 && u.All("card", "moving", "1").empty()) Shoot(), shot = true;
          return hold->Int("holds_ended") > holdsBefore && hold->Int("holding") == 0;
        }, std::chrono::seconds(10)))
            << "the handful stays held";
        const SnapshotLine hold = *run.Last().Find("last_trick");
        EXPECT_GT(hold.Int("last_rest_frames"), 0) << "the handful was not held in view at rest";
        EXPECT_GE(hold.Int("last_rest_ms"), 400) << "the handful went back at once";
      } else {
        FAIL() << "an unexpected box: " << s.text;
      }
      continue;
    }
    if (!Idle(s)) {
      run.Ok("wait 2");
      continue;
    }
    if (!asked && CardsIn(s, kHand).size() == 24u) {
      ChooseForTheDiscard(s);
      ++discardClicks;
      continue;
    }
    if (asked && SeatZeroToPlay(s) && s.Find("best_move") && s.Find("best_move")->Int("card") >= 0) break;
    run.Ok("wait 2");
  }
  ASSERT_TRUE(asked) << "no handful question: " << run.Last().text;
  EXPECT_TRUE(shown) << "the handful was not told";
  EXPECT_EQ(discardClicks, 6);
  // The advised card among those marked playable (every card: South leads), then the first click.
  const int advised = s.Find("best_move")->Int("card");
  const SnapshotLine* card = s.Find("card", "id", std::to_string(advised));
  ASSERT_TRUE(card && card->Int("container") == kHand) << s.text;
  for (const SnapshotLine* c : CardsIn(s, kHand)) EXPECT_EQ(c->Int("playable"), 1) << s.text;
  const int actionsBefore = CountSent(s, kActionMessage);
  ASSERT_TRUE(PlayCard(advised));
  // The card at rest in the trick, or already gone with it to its winner's pile: the computers'
  // three cards and the trick's pause may pass between two snapshots of a loaded machine, and
  // the table's last trick then holds it.
  ASSERT_TRUE(run.WaitFor([&](const Snapshot& u) {
    const SnapshotLine* played = u.Find("card", "id", std::to_string(advised));
    const std::string lastTrick = "," + u.Find("last_trick")->Get("cards") + ",";
    return (played && played->Int("container") == kTrick && played->Int("moving") == 0) ||
           lastTrick.find("," + std::to_string(advised) + ",") != std::string::npos;
  }, std::chrono::seconds(5))) << run.Last().text;
  EXPECT_EQ(CountSent(run.Last(), kActionMessage), actionsBefore + 1) << "one click, one card";
  Shoot();
  ASSERT_TRUE(OpenGameMenu());
  EndGameFromMenu();
  ASSERT_TRUE(OpenExitDialog());
  ConfirmExit();
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesAndSizes, TarotHandfulLead,
                         ::testing::Combine(::testing::ValuesIn(kHandfulLeads), ::testing::ValuesIn(kWindowSizes)),
                         [](const ::testing::TestParamInfo<std::tuple<HandfulLeadTexts, WindowSize>>& info) {
                           return std::string(std::get<0>(info.param).lang) + "_" +
                                  std::to_string(std::get<1>(info.param).width);
                         });

// The containers of tarot for five, and its table texts of the called king and the partner.
constexpr int kFiveChien = 6, kFiveTrick = 8, kFiveAside = 11;
constexpr int kCalledText = 3, kPartnerText = 4;
const char* const kFiveSeats[5] = {"Sud", "Est", "Nord-Est", "Nord-Ouest", "Ouest"};

std::string TableText(const Snapshot& s, int id) {
  const SnapshotLine* line = s.Find("text", "id", std::to_string(id));
  return line ? line->Get("text") : "";
}

// The suit (group 1 to 4) that the called king's line names, 0 none.
int CalledSuit(const Snapshot& s) {
  const std::string line = TableText(s, kCalledText);
  const char* const suits[4] = {"Pique", "Coeur", "Carreau", "Tr\xe8" "fle"};
  for (int g = 0; g < 4; ++g)
    if (line == std::string("Roi de ") + suits[g] + " appel\xe9") return g + 1;
  return 0;
}

// A French deal of tarot for five played by the test driver to its score table: seat 0 takes
// when the bids let it and then calls the king of hearts from its box, discards three cards and
// confirms after a prise or a garde; every card it plays is the one the computer would play. The king called is named
// under the bids, and once it falls in a trick the line below names the taker's partner (or the
// taker alone); the score table has a column for each of the five seats.
TEST_F(TarotDeal, AFrenchDealAtFiveWithTheCalledKing) {
  if (!StartToMainMenu("fr")) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }
  LaunchFrenchTarotAtFive();
  if (HasFatalFailure()) return;
  EXPECT_EQ(run.Last().Find("game")->Int("containers"), 13);

  bool took = false, called = false, kingSeenFalling = false, tableSeen = false;
  int cards = 0, lastSerial = 0, taker = -1, holder = -1;
  const auto end = Clock::now() + std::chrono::seconds(70);
  Snapshot s;
  while (Clock::now() < end && !HasFailure()) {
    s = run.Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    if (BoxClass(s) == "ScoreDialogBox") break;
    // The called king in a trick: from then on a line names who plays with the taker.
    const int suit = CalledSuit(s);
    for (const SnapshotLine* c : CardsIn(s, kFiveTrick))
      if (suit > 0 && c->Int("group") == suit && c->Int("value") == kKing && !kingSeenFalling) {
        kingSeenFalling = true;
        if (CardsIn(s, kHand).empty() || CardsIn(s, kEastHand).empty()) {
          // The king fell in the last tricks: a hand has no card left to look at.
          Shoot();
        } else {
          // The pointer, left on the hand by seat 0's last card, dims the cards it may not play:
          // it goes to the bare felt below West, and the hand shows undimmed.
          ASSERT_TRUE(run.Ok("warp " + std::to_string(screenWidth / 10) + " " + std::to_string(screenHeight * 4 / 5)));
          EXPECT_TRUE(run.WaitFor([](const Snapshot& t) {
            const std::vector<const SnapshotLine*> hand = CardsIn(t, kHand);
            return std::none_of(hand.begin(), hand.end(), [](const SnapshotLine* h) { return h->Int("dimmed") == 1; });
          }, std::chrono::seconds(5))) << run.Last().text;
          ExpectTableTextured(Shoot(), kHand, kEastHand);
        }
        break;
      }
    if (BoxClass(s) == "GameDialogBox") {
      const int serial = s.Find("box")->Int("serial");
      ASSERT_NE(serial, lastSerial) << "a box answered twice";
      const std::string title = s.Find("box")->Get("title");
      const std::vector<std::string> buttons = BoxButtons(s);
      std::string answer;
      if (title == "Ench\xe8res") {
        EXPECT_EQ(CardsIn(s, kHand).size(), 15u);
        EXPECT_EQ(IdsIn(s, kFiveChien).size(), 3u) << s.text;
        // The lowest bid left, so that seat 0 takes whenever it may.
        answer = "Passe";
        for (const char* bid : {"Prise", "Garde", "Garde sans", "Garde contre"})
          if (answer == "Passe" && BoxButton(s, bid)) answer = bid;
        took = answer != "Passe";
      } else if (title == "Appel au Roi") {
        EXPECT_TRUE(took);
        EXPECT_EQ(BoxLabels(s, "GameDialogLabel"), std::vector<std::string>{"Quel Roi appelez-vous ?"});
        EXPECT_EQ(buttons, (std::vector<std::string>{"Roi de Pique", "Roi de Coeur", "Roi de Carreau", "Roi de Tr\xe8" "fle"}));
        ExpectPanel(Shoot(), s, "box");
        answer = "Roi de Coeur";
        called = true;
      } else if (title == "\xc9" "cart") {
        answer = "Valider";
      } else if (title == "Poign\xe9" "e") {
        answer = "Oui";
      } else if (title == "Chelem") {
        answer = "Jouer";
      } else {
        FAIL() << "a box the tarot script does not show: " << s.text;
      }
      ASSERT_TRUE(AnswerBox(answer));
      lastSerial = serial;
      continue;
    }
    if (!Idle(s)) {
      run.Ok("wait 2");
      continue;
    }
    // The discard: seat 0 took, holds the chien and has not chosen three cards yet.
    const size_t inHand = CardsIn(s, kHand).size();
    if (took && inHand == 18 && IdsIn(s, kFiveAside).empty()) {
      size_t chosen = 0;
      for (const SnapshotLine* c : CardsIn(s, kHand)) chosen += c->Int("selected") == 1;
      if (chosen < 3) {
        ChooseForTheDiscard(s);
        continue;
      }
    }
    // Seat 0's first card, once the king is called: seat 0 may be named to speak before a deal
    // is given up and dealt again (a petit sec), so the bidding's turn is no moment to look.
    if (cards == 0 && !tableSeen && inHand == 15 && CalledSuit(s) != 0 && SeatZeroToPlay(s)) {
      const Screenshot shot = Shoot();
      ExpectTableTextured(shot, kHand, kEastHand);
      ExpectHandsOnTheirSides(shot, kHand, kEastHand, 5);
      // The taker, whom the line of the contract names first, and the holder of the called king.
      const std::string contract = TableText(s, 1);
      for (int seat = 0; seat < 5; ++seat) {
        if (contract.rfind(std::string(kFiveSeats[seat]) + " : ", 0) == 0) taker = seat;
        for (const SnapshotLine* c : CardsIn(s, kHand + seat))
          if (c->Int("group") == CalledSuit(s) && c->Int("value") == kKing) holder = seat;
      }
      EXPECT_GE(taker, 0) << contract;
      if (holder >= 0) {
        EXPECT_EQ(TableText(s, kPartnerText).find("partenaire"), std::string::npos) << "the partner is told too soon";
      }
      tableSeen = true;
    }
    if (inHand <= 15 && PlayAdvisedCard(s)) {
      ++cards;
      continue;
    }
    run.Ok("wait 2");
  }
  ASSERT_EQ(BoxClass(run.Last()), "ScoreDialogBox") << run.Last().text << "\n" << cards << " cards";
  EXPECT_EQ(cards, 15);
  EXPECT_TRUE(tableSeen) << "no line named the called king before seat 0's first card";
  if (took) {
    EXPECT_TRUE(called);
  }
  if (!took) std::printf("a computer seat bid a garde contre: seat 0 did not call the king in this deal\n");
  const Snapshot score = run.Last();
  // The called king, played unless it lay in the chien, has named the partner: its holder, or
  // the taker alone when it was his own.
  ASSERT_TRUE(tableSeen);
  if (holder >= 0) {
    EXPECT_EQ(TableText(score, kPartnerText),
              holder == taker ? std::string("Le preneur joue seul")
                              : std::string(kFiveSeats[holder]) + " est le partenaire du preneur");
  } else {
    std::printf("the called king lay in the chien, or fell before seat 0's first card, in this deal\n");
  }
  if (!kingSeenFalling) std::printf("no snapshot caught the called king in its trick\n");
  ExpectPanel(Shoot(), score, "box");
  std::vector<std::string> header;
  for (const SnapshotLine* l : score.All("widget", "in", "box"))
    if (l->Get("class") == "ScoreDialogLabel" && l->Int("y") < score.Find("box")->Int("y") + 60)
      header.push_back(l->Get("text"));
  EXPECT_EQ(header, std::vector<std::string>(kFiveSeats, kFiveSeats + 5)) << score.text;
  ASSERT_TRUE(run.Click(*score.Widget("ScoreDialogButton", "box")));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return BoxClass(t) != "ScoreDialogBox"; },
                          std::chrono::seconds(5)));
  ASSERT_TRUE(OpenGameMenu());
  EndGameFromMenu();
  ASSERT_TRUE(OpenExitDialog());
  ConfirmExit();
}

// The server's first deal at five with this seed gives seat 0 the four kings.
constexpr const char* kFourKingsSeed = "975";

// A French deal at five where seat 0 holds the four kings and takes with the lowest bid left to
// it: its call is the box of kings and queens, two lines of question and eight answers, each
// suit's king beside its queen, all within the panel; it calls a queen it does not hold, which
// the line under the bids then names.
TEST_F(TarotDeal, AFrenchTakerAtFiveWithTheFourKingsCallsAQueen) {
  run.SetClientEnvironment("CARDTABLE_SEED", kFourKingsSeed);
  if (!StartToMainMenu("fr")) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }
  LaunchFrenchTarotAtFive();
  if (HasFatalFailure()) return;
  const char* const suits[4] = {"Pique", "Coeur", "Carreau", "Tr\xe8" "fle"};
  std::string queen;
  int lastSerial = 0;
  const auto end = Clock::now() + std::chrono::seconds(40);
  Snapshot s;
  while (Clock::now() < end && !HasFailure() && queen.empty()) {
    s = run.Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    if (BoxClass(s) != "GameDialogBox" || s.Find("box")->Int("serial") == lastSerial) {
      run.Ok("wait 2");
      continue;
    }
    lastSerial = s.Find("box")->Int("serial");
    const std::string title = s.Find("box")->Get("title");
    if (title == "Ench\xe8res") {
      int kings = 0;
      for (const SnapshotLine* c : CardsIn(s, kHand)) kings += c->Int("group") <= 4 && c->Int("value") == kKing;
      ASSERT_EQ(kings, 4) << "seat 0 does not hold the four kings: " << s.text;
      std::string answer = "Passe";
      for (const char* bid : {"Prise", "Garde", "Garde sans", "Garde contre"})
        if (answer == "Passe" && BoxButton(s, bid)) answer = bid;
      ASSERT_NE(answer, "Passe") << "a computer seat bid a garde contre before seat 0: " << s.text;
      ASSERT_TRUE(AnswerBox(answer));
      continue;
    }
    ASSERT_EQ(title, "Appel au Roi ou \xe0 la Dame") << s.text;
    EXPECT_EQ(BoxLabels(s, "GameDialogLabel"),
              (std::vector<std::string>{"Vous avez les quatre Rois.", "Quelle carte appelez-vous ?"}));
    std::vector<std::string> options;
    for (const char* suit : suits) {
      options.push_back(std::string("Roi de ") + suit);
      options.push_back(std::string("Dame de ") + suit);
    }
    EXPECT_EQ(BoxButtons(s), options);
    ExpectPanel(Shoot(), s, "box");
    for (int g = 0; g < 4 && queen.empty(); ++g) {
      bool held = false;
      for (const SnapshotLine* c : CardsIn(s, kHand)) held |= c->Int("group") == g + 1 && c->Int("value") == 13;
      if (!held) queen = std::string("Dame de ") + suits[g];
    }
    ASSERT_FALSE(queen.empty()) << "seat 0 holds the four queens too";
    ASSERT_TRUE(AnswerBox(queen));
  }
  ASSERT_FALSE(queen.empty()) << "seat 0 was not asked for its call: " << s.text;
  ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return !TableText(t, kCalledText).empty(); },
                          std::chrono::seconds(5)));
  EXPECT_EQ(TableText(run.Last(), kCalledText), queen + " appel\xe9" "e");
  Shoot();
  ASSERT_TRUE(OpenGameMenu());
  EndGameFromMenu();
  ASSERT_TRUE(OpenExitDialog());
  ConfirmExit();
}
}  // namespace
