// The menus' exchanges with a server frozen by SIGSTOP (the kernel still takes its connections and
// its requests), played with the X server's own input: while New game or Launch waits for the
// reply the window keeps turning its frames and answering, a status line tells the player of the
// wait in the game's language while it lasts, Escape gives the wait up, the close button ends the program within a second,
// and Launch's time-out gives the refusal box of a game that could not be created. New game that
// brings no list, or clicked while the start still waits for a frozen server of an earlier run,
// is told in a box that offers to try again.
#include <csignal>

#include "common/text_words.h"
#include "tests/client_e2e/road.h"

#include "tests/client_e2e/x_input.h"

namespace {
constexpr int kCreateRefusedLine = 15, kCreateRefusedTitle = 16, kWaitText = 85;
// The New game refusal box's two lines for a list that did not come and for a start that still
// waits for a server of an earlier run; its Try again caption.
constexpr int kListTimedOutLine = 86, kServerStillStartingLine = 90, kTryAgainText = 94;
constexpr int kServerStartTitle = 75, kPortTakenLine = 76, kNoGameLine = 80;

// The share of the status line's strip (the window's bottom 20 pixels, from x = 20) that its
// light yellow ink covers.
double StatusInk(const Screenshot& shot) {
  const PixelRegion strip{20, shot.height - 20, std::min(shot.width, 440), shot.height};
  return ShareOf(shot, strip, [](const uint8_t* p) { return p[0] >= 200 && p[1] >= 200 && p[2] < 170; });
}

// The roads of a frozen server, in the language `lang_`.
class FrozenServerRoad : public Road {
 protected:
  // The main menu, the client's window found and the server it started known (with
  // `ownServer`; a start that waits for a server of an earlier run has started none yet).
  bool Ready(bool ownServer = true) {
    if (!StartToMainMenu(lang_)) return false;
    if (!input_.HasXTest()) return ADD_FAILURE() << "the display has no XTEST extension", false;
    if (!run.WaitFor([&](const Snapshot&) { return input_.FindWindow(kClientCaption); }, std::chrono::seconds(10)))
      return ADD_FAILURE() << "no client window", false;
    if (!ownServer) return true;
    for (pid_t pid : run.ProcessesInFolder())
      if (pid != run.ClientPid()) server_ = pid;
    if (server_ <= 0) return ADD_FAILURE() << "no server beside the client", false;
    return true;
  }

  bool RealClickWidget(const std::string& className) {
    const Snapshot s = run.Snap();
    const SnapshotLine* w = s.Widget(className);
    if (!w) return ADD_FAILURE() << "no " << className << " in:\n" << s.text, false;
    return RealClickOn(run, input_, *w);
  }

  // The reply is awaited, and the window goes on serving for a second: the loop turns (the
  // driver's snapshots are served between its turns) and the console's status line tells of the
  // wait in the game's language; with `shoot`, a capture shows it.
  void ExpectAwaitedWhileTheWindowAnswers(bool shoot) {
    ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.Find("state")->Int("awaiting_reply") == 1; },
                            std::chrono::seconds(5)))
        << "no reply awaited: " << run.Last().text;
    const std::string told = TextTable(lang_)[kWaitText];
    ASSERT_TRUE(run.WaitFor([&](const Snapshot& s) { return s.Find("console_status", "text", told) != nullptr; },
                            std::chrono::seconds(3)))
        << "the wait is not told: " << run.Last().text;
    const int turned = run.Last().Find("state")->Int("frame");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Snapshot later = run.Snap();
    EXPECT_EQ(later.Find("state")->Int("awaiting_reply"), 1) << later.text;
    EXPECT_GT(later.Find("state")->Int("frame"), turned + 5) << "the loop stopped turning while the reply was awaited";
    if (!shoot) return;
    const Screenshot shot = Shoot();
    EXPECT_GT(PixelSpread(shot), 10.0) << shot.path << " is blank";
    EXPECT_GT(StatusInk(shot), 0.02) << "no status line drawn in " << shot.path;
  }

  // The window's close button ends the client within kClientEndLimit, the frozen server with it.
  void ExpectCloseButtonEndsEverything() {
    const auto closedAt = Clock::now();
    input_.Close();
    ASSERT_TRUE(run.AwaitExit(kClientEndLimit)) << "the client still runs after its close button";
    EXPECT_TRUE(WIFEXITED(run.ExitStatus()) && WEXITSTATUS(run.ExitStatus()) == 0) << run.Output();
    while (!run.ProcessesInFolder().empty() && Clock::now() - closedAt < kClientEndLimit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(run.ProcessesInFolder().empty()) << "the frozen server outlived the client";
  }

  // The refusal box of a New game over the main menu, with the two lines from `firstLine` of
  // the game's language, its panel and its buttons' captions seen whole in a capture.
  void ExpectNewGameRefusal(int firstLine) {
    const std::vector<std::string> texts = TextTable(lang_);
    ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CNewGameRefusal"; }, std::chrono::seconds(10)))
        << "no refusal box: " << run.Last().text;
    const Snapshot box = run.Last();
    EXPECT_EQ(box.Find("state")->Int("awaiting_reply"), 0);
    EXPECT_EQ(box.Find("console_status"), nullptr) << "the wait is still told";
    EXPECT_EQ(box.Find("dialog")->Get("title"), texts[kCreateRefusedTitle]);
    EXPECT_EQ(WidgetText(box, "CMsglabel"), texts[firstLine] + "\n" + texts[firstLine + 1]);
    EXPECT_EQ(WidgetText(box, "CNewGameRetryButton"), texts[kTryAgainText]);
    EXPECT_EQ(box.Find("dialog")->Int("depth"), 1) << "the main menu lies below it";
    const Screenshot shot = Shoot();
    ExpectPanel(shot, box, "dialog");
    EXPECT_LT(StatusInk(shot), 0.002) << "the status line stays drawn in " << shot.path;
  }

  const char* lang_ = "fr";
  XInput input_;
  pid_t server_ = -1;
};

class ReplyWait : public FrozenServerRoad, public testing::WithParamInterface<const char*> {
 protected:
  ReplyWait() { lang_ = GetParam(); }
};

// New game with the server frozen: Escape gives the script list up and leaves the main menu;
// asked again, the close button ends the program at once.
TEST_P(ReplyWait, NewGameWaitsWithoutHoldingTheWindow) {
  if (!Ready()) return;
  ASSERT_EQ(kill(server_, SIGSTOP), 0);
  ASSERT_TRUE(RealClickWidget("CNewButton"));
  ExpectAwaitedWhileTheWindowAnswers(false);  // well before the exchange's 5 s
  EXPECT_EQ(run.Last().DialogClass(), "CMaindialog");

  input_.Key(XK_Escape);
  ASSERT_TRUE(run.WaitFor(
      [](const Snapshot& s) { return s.Find("state")->Int("awaiting_reply") == 0 && !s.Find("console_status"); },
      std::chrono::seconds(5)))
      << "Escape did not end the wait, or it is still told: " << run.Last().text;
  EXPECT_EQ(run.Last().DialogClass(), "CMaindialog") << "Escape opened or closed a dialog";
  EXPECT_EQ(run.Last().Find("dialog")->Int("depth"), 0);

  ASSERT_TRUE(RealClickWidget("CNewButton"));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.Find("state")->Int("awaiting_reply") == 1; },
                          std::chrono::seconds(5)));
  ExpectCloseButtonEndsEverything();
}

// Launch with the server frozen after its list came: at the exchange's time-out the refusal box
// over the main menu; the server woken, a new game plays.
TEST_P(ReplyWait, LaunchTimesOutIntoTheRefusalThenANewGamePlays) {
  if (!Ready()) return;
  ASSERT_TRUE(RealClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  ASSERT_FALSE(Items(run.Last()).empty()) << run.Last().text;
  ASSERT_EQ(kill(server_, SIGSTOP), 0);
  ASSERT_TRUE(RealClickWidget("CCreateLaunchButton"));
  ExpectAwaitedWhileTheWindowAnswers(true);
  EXPECT_EQ(run.Last().DialogClass(), "CCreateDialog");

  const std::vector<std::string> texts = TextTable(lang_);
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CMsgdialog"; }, std::chrono::seconds(10)))
      << "no refusal at the time-out: " << run.Last().text;
  const Snapshot box = run.Last();
  EXPECT_EQ(box.Find("state")->Int("awaiting_reply"), 0);
  EXPECT_EQ(box.Find("console_status"), nullptr) << "the wait is still told";
  EXPECT_EQ(box.Find("dialog")->Get("title"), texts[kCreateRefusedTitle]);
  EXPECT_EQ(WidgetText(box, "CMsglabel"), texts[kCreateRefusedLine]);
  EXPECT_EQ(box.Find("dialog")->Int("depth"), 1) << "the main menu lies below it";
  EXPECT_EQ(box.Find("game")->Int("running"), 0);
  const Screenshot refused = Shoot();
  ExpectPanel(refused, box, "dialog");
  EXPECT_LT(StatusInk(refused), 0.002) << "the status line stays drawn in " << refused.path;

  ASSERT_EQ(kill(server_, SIGCONT), 0);
  ASSERT_TRUE(RealClickWidget("COkbutton"));
  ASSERT_TRUE(WaitDialog("CMaindialog"));
  ASSERT_TRUE(RealClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  ASSERT_TRUE(RealClickWidget("CCreateLaunchButton"));
  ASSERT_TRUE(run.WaitFor(
      [](const Snapshot& s) { return s.DialogClass().empty() && s.Find("game")->Int("running") == 1 && !s.All("card").empty(); },
      std::chrono::seconds(10)))
      << "no table after the server woke: " << run.Last().text;
  ExpectCloseButtonEndsEverything();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReplyWait, testing::Values("fr", "en"));

class NewGameRefusal : public FrozenServerRoad, public testing::WithParamInterface<Look> {
 protected:
  NewGameRefusal() {
    lang_ = GetParam().lang;
    screenWidth = GetParam().width, screenHeight = GetParam().height;
  }
};

// New game with the server frozen: at the exchange's time-out no name has come, and a box over
// the main menu says the list did not come in time; the server woken, Try again opens the
// new-game dialog with its list.
TEST_P(NewGameRefusal, AListThatDoesNotComeIsToldAndTriedAgain) {
  if (!Ready()) return;
  ASSERT_EQ(kill(server_, SIGSTOP), 0);
  ASSERT_TRUE(RealClickWidget("CNewButton"));
  ExpectAwaitedWhileTheWindowAnswers(true);
  ExpectNewGameRefusal(kListTimedOutLine);
  ASSERT_EQ(kill(server_, SIGCONT), 0);
  ASSERT_TRUE(RealClickWidget("CNewGameRetryButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  EXPECT_FALSE(Items(run.Last()).empty()) << run.Last().text;
  EXPECT_EQ(run.Last().Find("dialog")->Int("depth"), 1) << "more than the main menu lies below the list";
  ExpectPanel(Shoot(), run.Last(), "dialog");
  ExpectCloseButtonEndsEverything();
}

// A server of an earlier run frozen on the game port: New game while the start still waits for
// it to quit reaches no server and is refused with a box that says the game server is still
// starting; Try again meanwhile gives the box again, Back the main menu, and once the start has
// given up the old server the box of a port taken by another program comes.
TEST_P(NewGameRefusal, NewGameWhileTheStartWaitsForAnOldServerIsRefused) {
  run.FreezeOldServer();
  if (!Ready(false)) return;
  if (run.Snap().Find("state")->Int("server_start_waits") != 1)
    GTEST_SKIP() << "the start gave the old server up before the main menu came (a loaded machine)";
  ASSERT_TRUE(RealClickWidget("CNewButton"));
  ExpectNewGameRefusal(kServerStillStartingLine);
  EXPECT_EQ(CountSent(run.Last(), 100), 0) << "the script request went to the frozen server";
  if (run.Snap().Find("state")->Int("server_start_waits") == 1) {
    ASSERT_TRUE(RealClickWidget("CNewGameRetryButton"));
    ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CNewGameRefusal"; }, std::chrono::seconds(5)));
  }
  ASSERT_TRUE(RealClickWidget("CNewGameBackButton"));
  ASSERT_TRUE(WaitDialog("CMaindialog"));
  const std::vector<std::string> texts = TextTable(lang_);
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CMsgdialog"; }, std::chrono::seconds(15)))
      << "no box once the start gave up: " << run.Last().text;
  EXPECT_EQ(run.Last().Find("dialog")->Get("title"), texts[kServerStartTitle]);
  EXPECT_EQ(WidgetText(run.Last(), "CMsglabel").rfind(TextWithWords(texts[kPortTakenLine], std::to_string(run.Port())), 0), 0u)
      << WidgetText(run.Last(), "CMsglabel");
  EXPECT_NE(WidgetText(run.Last(), "CMsglabel").find(texts[kNoGameLine]), std::string::npos);
  ExpectPanel(Shoot(), run.Last(), "dialog");
  ExpectCloseButtonEndsEverything();
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesAndSizes, NewGameRefusal,
                         testing::ValuesIn(kBothLanguagesAndSizes), LookName);
}  // namespace
