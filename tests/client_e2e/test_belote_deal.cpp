// A deal of belote played through the real client as a person plays it, against the server it
// starts: the main menu, New game and its list, the rules of belote read and scrolled, Launch,
// every question box answered with its first button (each clear of the seat plates), the cards
// the computer would play clicked when seat 0 is to play, the score table and its Ok, the in-game menu with its settings, End
// game back to the main menu, the main menu's settings kept in config.ini and the screen size
// changed, a new table looked at in the new size, then Exit and Yes. The pointer is warped and buttons and keys pushed, one event a
// frame; positions come from the snapshots.
#include "tests/client_e2e/road.h"

namespace {
constexpr int kHand = 1, kEastHand = 2;  // seat 0's hand and that of seat 1, on its right

class BeloteDeal : public Road {
 protected:
  // From the main menu: a new game of the script listed first, launched and dealt with
  // every box answered by its first button until seat 0 holds its eight cards with no box open
  // and no card moving; its table then looks textured. Back to the main menu by End game.
  void ExpectNewTableTextured() {
    ASSERT_TRUE(ClickWidget("CNewButton"));
    ASSERT_TRUE(WaitDialog("CCreateDialog"));
    ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));
    bool dealt = false;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (!dealt && Clock::now() < end && !HasFailure()) {
      const Snapshot s = run.Snap();
      if (BoxClass(s) == "GameDialogBox") {
        ASSERT_TRUE(AnswerBox(s.Widget("GameDialogButton", "box")->Get("text")));
        continue;
      }
      dealt = s.DialogClass().empty() && BoxClass(s).empty() && Idle(s) && CardsIn(s, kHand).size() == 8;
      if (!dealt) run.Ok("wait 2");
    }
    ASSERT_TRUE(dealt) << run.Last().text;
    ExpectTableTextured(Shoot(), kHand, kEastHand);
    ASSERT_TRUE(OpenGameMenu());
    EndGameFromMenu();
  }
};

TEST_F(BeloteDeal, AWholeDealFromTheMainMenuBackToItAndOut) {
  if (!StartToMainMenu("fr")) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }

  ExpectPanel(Shoot(), run.Snap(), "dialog");

  // New game: the server's list in its order, each game by its French name, the first selected.
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog")) << run.Last().text;
  EXPECT_EQ(ListedScripts(run.Last()), kShippedScripts);
  EXPECT_EQ(Items(run.Last()), kFrenchGameNames);
  EXPECT_EQ(run.Last().Widget("CCreateListbox")->Int("selected"), 0);

  // The rules of belote: every line of the file, scrolled by the wheel and the down arrow.
  ASSERT_TRUE(ClickWidget("CCreateRulesButton"));
  ASSERT_TRUE(WaitDialog("CRulesDialog"));
  EXPECT_EQ(Items(run.Last()), RulesLines(std::string(GAME_FOLDER) + "/games/fr/belote.txt"));
  const SnapshotLine list = *run.Last().Widget("CRulesListbox");
  const int listX = list.Int("x") + list.Int("w") / 2, listY = list.Int("y") + list.Int("h") / 2;
  ASSERT_TRUE(run.Ok("warp " + std::to_string(listX) + " " + std::to_string(listY)));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(run.Ok("button down " + std::to_string(kWheelDownButton) + " " + std::to_string(listX) + " " +
                       std::to_string(listY)));
  ASSERT_TRUE(run.Ok("wait 2"));
  EXPECT_EQ(run.Snap().Widget("CRulesListbox")->Int("top"), 3);
  const int arrowX = list.Int("x") + list.Int("w") - 9, arrowY = list.Int("y") + list.Int("h") - 9;
  ASSERT_TRUE(run.ClickAt(arrowX, arrowY));
  EXPECT_EQ(run.Snap().Widget("CRulesListbox")->Int("top"), 4);
  ASSERT_TRUE(ClickWidget("CRulesOkButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));

  // Launch: the table with no dialog, then the deal.
  ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass().empty() && s.Find("game") &&
                                                         s.Find("game")->Int("running") == 1; },
                          std::chrono::seconds(10)))
      << run.Last().text;

  int answers = 0, cards = 0;
  int lastSerial = 0;
  bool tableSeen = false;
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end && !HasFailure()) {
    Snapshot s = run.Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    if (BoxClass(s) == "ScoreDialogBox") break;
    if (BoxClass(s) == "GameDialogBox") {
      const int serial = s.Find("box")->Int("serial");
      ASSERT_NE(serial, lastSerial) << "a box answered twice";
      ExpectBoxClearOfThePlates(s);
      if (answers == 0) ExpectPanel(Shoot(), s, "box");
      const SnapshotLine* first = s.Widget("GameDialogButton", "box");
      ASSERT_NE(first, nullptr) << s.text;
      ASSERT_TRUE(run.Click(*first));
      ASSERT_TRUE(run.WaitFor([&](const Snapshot& t) { return !t.Find("box") || t.Find("box")->Int("serial", 0) != serial; },
                              std::chrono::seconds(5)))
          << "the box stayed after its answer";
      const std::vector<std::string> sent = Sent(run.Last());
      EXPECT_NE(std::find(sent.begin(), sent.end(), "\"5005|1\""), sent.end()) << run.Last().text;
      lastSerial = serial;
      ++answers;
      continue;
    }
    if (cards == 0 && !tableSeen && CardsIn(s, kHand).size() == 8 && SeatZeroToPlay(s)) {
      ExpectTableTextured(Shoot(), kHand, kEastHand);
      tableSeen = true;
    }
    if (PlayAdvisedCard(s)) {
      ++cards;
      continue;
    }
    run.Ok("wait 2");
  }
  ASSERT_EQ(BoxClass(run.Last()), "ScoreDialogBox") << run.Last().text << "\n" << cards << " cards, " << answers
                                                    << " answers";
  EXPECT_EQ(cards, 8);
  EXPECT_GE(answers, 1);

  EXPECT_TRUE(tableSeen);

  // The score table: two teams of two, each team's seat names over its column, and Ok answering 1.
  const Snapshot score = run.Last();
  ExpectPanel(Shoot(), score, "box");
  std::vector<const SnapshotLine*> labels = score.All("widget", "in", "box");
  std::vector<std::string> header;
  for (const SnapshotLine* l : labels)
    if (l->Get("class") == "ScoreDialogLabel" && l->Int("y") < score.Find("box")->Int("y") + 60)
      header.push_back(l->Get("text"));
  // The sides as the table's texts name them ("Plis Nord-Sud").
  EXPECT_EQ(header, (std::vector<std::string>{"Nord-Sud", "Est-Ouest"})) << score.text;
  ASSERT_TRUE(run.Click(*score.Widget("ScoreDialogButton", "box")));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return BoxClass(s) != "ScoreDialogBox"; },
                          std::chrono::seconds(5)));
  const std::vector<std::string> afterOk = Sent(run.Last());
  EXPECT_EQ(std::count(afterOk.end() - std::min<size_t>(afterOk.size(), 2), afterOk.end(), "\"5005|1\""), 1)
      << run.Last().text;

  // Escape while no box is open: the in-game menu and its settings.
  ASSERT_TRUE(OpenGameMenu());
  ASSERT_TRUE(ClickWidget("COptionButton"));
  ASSERT_TRUE(WaitDialog("COptionMenuDialogGame"));
  const int bestBefore = run.Last().Find("settings")->Int("ShowBestMove");
  ASSERT_TRUE(ClickWidget("COptionBestMoveGame"));
  run.Ok("wait 2");
  EXPECT_EQ(run.Snap().Find("settings")->Int("ShowBestMove"), 1 - bestBefore);
  EXPECT_EQ(Config(run, "ShowBestMove"), std::to_string(1 - bestBefore));
  ASSERT_TRUE(ClickWidget("COptionBackButtonGame"));
  ASSERT_TRUE(WaitDialog("CGameMenuDialog"));

  // End game: EXIT sent, the connection closed, the slot empty, the main menu's four widgets.
  EndGameFromMenu();
  EXPECT_EQ(run.Last().Find("components")->Int("count"), 4);

  // The main menu's settings, each kept at its click; then the screen size on Back.
  ASSERT_TRUE(ClickWidget("CSettingsButton"));
  ASSERT_TRUE(WaitDialog("COptionMenuDialog"));
  struct Step {
    const char* option;
    const char* key;
  } steps[] = {{"COptionSound", "Sound"}, {"COptionMusic", "Music"}, {"COptionSpeed", "SpeedCard"},
               {"COptionBestMove", "ShowBestMove"}};
  for (const Step& step : steps) {
    const std::string before = Config(run, step.key);
    ASSERT_TRUE(ClickWidget(step.option));
    run.Ok("wait 2");
    EXPECT_NE(Config(run, step.key), before) << step.key;
  }
  ASSERT_TRUE(ClickWidget("COptionResolution"));  // 1024x768 -> 1280x1024
  run.Ok("wait 2");
  EXPECT_EQ(Config(run, "Width"), "1280");
  EXPECT_EQ(Config(run, "Height"), "1024");
  ASSERT_TRUE(ClickWidget("COptionBackButton"));
  ASSERT_TRUE(WaitDialog("CMaindialog"));
  run.Ok("wait 5");
  const Snapshot big = run.Snap();
  EXPECT_EQ(big.Find("settings")->Int("Width"), 1280);
  EXPECT_EQ(big.Find("dialog")->Int("x"), 400);  // (800 - 300) / 2 at 1.6 pixels a unit
  Screenshot shot;
  ASSERT_TRUE(run.TakeScreenshot(&shot));
  EXPECT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.height, 1024);
  const uint8_t* body = shot.At(big.Find("dialog")->Int("x") + 16, big.Find("dialog")->Int("y") + 120);
  EXPECT_TRUE(body[2] > body[0] + 20 && body[2] < 120) << "the menu is not textured in " << shot.path;

  // A new game at the new size: the table, the faces and the backs still textured.
  ExpectNewTableTextured();
  EXPECT_EQ(run.Last().Find("settings")->Int("Width"), 1280);

  // Exit, Yes: the client and its server end.
  ASSERT_TRUE(OpenExitDialog());
  ConfirmExit();
}
}  // namespace
