// A French game of belote through the whole program against the real server and its rules
// script, with the pointer: New game, the script list in the server's order, Launch, the table
// of belote with the game's length asked and answered, then the first question of the bidding,
// answered once with its first option. Then the turned card of the bidding as a player sees it,
// with the X server's own input, in both languages and window sizes.
#include "tests/client_e2e/road.h"

#include "tests/client_e2e/x_input.h"

namespace {
constexpr int kSouthsHand = 1, kTurnedCard = 8;

TEST(BeloteRoad, NewGameLaunchAndTheFirstQuestionAnsweredOnce) {
  ClientRun run;
  if (!run.Start("fr")) {
    if (std::getenv("CI")) FAIL() << run.Why();
    GTEST_SKIP() << run.Why();
  }
  ASSERT_TRUE(run.Ok("key up " + std::to_string(kSpaceKey)));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CMaindialog"; },
                          std::chrono::seconds(10)));

  // The server the client started may still be starting on a busy machine.
  const auto portLimit = Clock::now() + std::chrono::seconds(10);
  while (!run.PortAnswers() && Clock::now() < portLimit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(run.PortAnswers()) << "the client's server does not listen";

  // New game: the server's scripts in its order, the first selected.
  ASSERT_TRUE(run.Click(*run.Last().Widget("CNewButton")));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CCreateDialog"; },
                          std::chrono::seconds(5)));
  const Snapshot create = run.Last();
  EXPECT_EQ(ListedScripts(create), kShippedScripts) << create.text;
  EXPECT_EQ(create.Widget("CCreateListbox")->Int("selected"), 0);
  EXPECT_EQ(create.Find("dialog")->Int("depth"), 1);

  // Launch: the table of belote comes, with its question box.
  ASSERT_TRUE(run.Click(*create.Widget("CCreateLaunchButton")));
  ASSERT_TRUE(run.WaitFor(
      [](const Snapshot& s) { return s.Find("game") && s.Find("game")->Int("running") == 1 && s.Find("box", "class", "GameDialogBox"); },
      std::chrono::seconds(30)))
      << "no table and question after Launch";
  EXPECT_EQ(run.Last().Find("game")->Int("containers"), 9) << run.Last().text;
  EXPECT_EQ(run.Last().All("card").size(), 32u) << run.Last().text;
  EXPECT_TRUE(run.Last().text.find("sent \"300|belote|Joueur\"") != std::string::npos) << run.Last().text;

  // The game's length comes first, before any card moves: the usual 1000 points.
  const Snapshot asked = run.Last();
  EXPECT_EQ(asked.Find("box")->Get("title"), "Partie") << asked.text;
  const SnapshotLine* usual = nullptr;
  for (const SnapshotLine* w : asked.All("widget", "in", "box"))
    if (w->Get("class") == "GameDialogButton" && w->Get("text") == "1000 points") usual = w;
  ASSERT_TRUE(usual) << asked.text;
  const int lengthSerial = asked.Find("box")->Int("serial");
  ASSERT_TRUE(run.Click(*usual));
  ASSERT_TRUE(run.WaitFor(
      [&](const Snapshot& t) { return t.Find("box", "class", "GameDialogBox") && t.Find("box")->Int("serial") != lengthSerial; },
      std::chrono::seconds(30)))
      << "no bidding question after the length";

  // The first question: its first option, clicked twice, answers once.
  const Snapshot s = run.Last();
  const SnapshotLine* box = s.Find("box");
  EXPECT_EQ(box->Int("answered"), 0) << s.text;
  const SnapshotLine* first = nullptr;
  for (const SnapshotLine* w : s.All("widget", "in", "box"))
    if (w->Get("class") == "GameDialogButton" && w->Int("id") == 1) first = w;
  ASSERT_TRUE(first) << s.text;
  const int before = CountSent(s, kDialogResultMessage);
  ASSERT_TRUE(run.Click(*first));
  ASSERT_TRUE(run.Click(*first));
  ASSERT_TRUE(run.WaitFor([&](const Snapshot& after) { return CountSent(after, kDialogResultMessage) > before; },
                          std::chrono::seconds(10)))
      << "no answer sent";
  ASSERT_TRUE(run.Ok("wait 10"));
  EXPECT_EQ(CountSent(run.Snap(), kDialogResultMessage), before + 1) << run.Last().text;
  EXPECT_TRUE(run.Last().text.find("sent \"5005|1\"") != std::string::npos) << run.Last().text;
}

class BeloteTurnedCard : public Road, public testing::WithParamInterface<Look> {
 protected:
  // Clicks the widget of the current dialog (or box) through the X server.
  bool RealClick(const SnapshotLine* widget) {
    if (!widget) return ADD_FAILURE() << "no widget in:\n" << run.Last().text, false;
    return RealClickOn(run, input_, *widget);
  }
  // Answers every question with its first button, through the X server, until `done` holds with
  // no box open and nothing moving; false after 30 s.
  bool AnswerFirstUntil(const std::function<bool(const Snapshot&)>& done) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
      const Snapshot s = run.Snap();
      if (BoxClass(s) == "GameDialogBox" && Idle(s)) {
        const int serial = s.Find("box")->Int("serial");
        if (done(s)) return true;
        if (!RealClick(s.Widget("GameDialogButton", "box"))) return false;
        run.WaitFor([&](const Snapshot& t) { return !t.Find("box") || t.Find("box")->Int("serial", 0) != serial; },
                    std::chrono::seconds(5));
        continue;
      }
      if (BoxClass(s).empty() && Idle(s) && done(s)) return true;
      run.Ok("wait 2");
    }
    return ADD_FAILURE() << "not reached: " << run.Last().text, false;
  }
  XInput input_;
};

// New game and Launch clicked, the game's length answered: during the bidding the turned card
// covers the felt round the point where the picking finds it on top, outside the question box; South takes it,
// and once every seat holds its eight cards the turned card's place shows the bare felt, with
// no outline of an empty row.
TEST_P(BeloteTurnedCard, ShowsClearOfTheBoxAndLeavesBareFelt) {
  const Look& look = GetParam();
  screenWidth = look.width, screenHeight = look.height;
  if (!StartToMainMenu(look.lang)) return;
  if (!input_.HasXTest()) FAIL() << "the display has no XTEST extension";
  ASSERT_TRUE(run.WaitFor([&](const Snapshot&) { return input_.FindWindow(kClientCaption); }, std::chrono::seconds(10)));
  ASSERT_TRUE(RealClick(run.Snap().Widget("CNewButton")));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  ASSERT_EQ(ListedScripts(run.Last()), kShippedScripts);
  ASSERT_TRUE(RealClick(run.Last().Widget("CCreateLaunchButton")));
  const auto bidding = [](const Snapshot& s) {
    return BoxClass(s) == "GameDialogBox" && CardsIn(s, kTurnedCard).size() == 1 && CardsIn(s, kSouthsHand).size() == 5;
  };
  ASSERT_TRUE(AnswerFirstUntil(bidding));
  const int turned = CardsIn(run.Last(), kTurnedCard).front()->Int("id");
  const Snapshot picked = run.SnapWithPicks({turned});
  const std::string pick = picked.Find("card", "id", std::to_string(turned))->Get("pick");
  ASSERT_FALSE(pick.empty()) << "the picking finds the turned card nowhere: " << picked.text;
  const int x = std::atoi(pick.c_str()), y = std::atoi(pick.c_str() + pick.find(',') + 1);
  const SnapshotLine* box = picked.Find("box");
  EXPECT_FALSE(x >= box->Int("x") && x < box->Int("x") + box->Int("w") && y >= box->Int("y") && y < box->Int("y") + box->Int("h"))
      << "the question box covers the turned card at " << pick;
  ExpectBoxClearOfThePlates(picked);
  const Screenshot asked = Shoot();
  const PixelRegion face = Clip(asked, {x - 20, y - 20, x + 20, y + 20});
  EXPECT_LT(ShareOf(asked, face, IsFelt), 0.02) << "the turned card does not cover its place at " << pick << " in " << asked.path;

  // South takes: the turned card goes to South, the deal's last cards follow.
  ASSERT_TRUE(AnswerFirstUntil([](const Snapshot& s) {
    return BoxClass(s).empty() && CardsIn(s, kTurnedCard).empty() && CardsIn(s, kSouthsHand).size() == 8;
  }));
  const Screenshot dealt = Shoot();
  const PixelRegion place = Clip(dealt, {x - 45, y - 50, x + 45, y + 50});
  EXPECT_GT(ShareOf(dealt, place, IsFelt), 0.97) << "the turned card's empty place is not bare felt in " << dealt.path;
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesAndSizes, BeloteTurnedCard,
                         testing::ValuesIn(kBothLanguagesAndSizes), LookName);
}  // namespace
