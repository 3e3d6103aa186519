// The menus' exchanges with a server frozen by SIGSTOP (the kernel still takes its connections and
// its requests), played with the X server's own input: while New game or Launch waits for the
// reply the window keeps turning its frames and answering, a status line tells the player of the
// wait in the game's language while it lasts, Escape gives the wait up, the close button ends the program within a second,
// and Launch's time-out gives the refusal box of a game that could not be created.
#include <csignal>

#include "tests/client_e2e/road.h"

#include "tests/client_e2e/x_input.h"

namespace {
constexpr int kCreateRefusedLine = 15, kCreateRefusedTitle = 16, kWaitText = 85;
// The close button ends the program within a second; room is left for a loaded machine.
constexpr auto kCloseLimit = std::chrono::milliseconds(2000);

// The share of the status line's strip (the window's bottom 20 pixels, from x = 20) that its
// light yellow ink covers.
double StatusInk(const Screenshot& shot) {
  const PixelRegion strip{20, shot.height - 20, std::min(shot.width, 440), shot.height};
  return ShareOf(shot, strip, [](const uint8_t* p) { return p[0] >= 200 && p[1] >= 200 && p[2] < 170; });
}

class ReplyWait : public Road, public testing::WithParamInterface<const char*> {
 protected:
  // The main menu, the client's window found and the server it started known.
  bool Ready() {
    if (!StartToMainMenu(GetParam())) return false;
    if (!input_.HasXTest()) return ADD_FAILURE() << "the display has no XTEST extension", false;
    if (!run.WaitFor([&](const Snapshot&) { return input_.FindWindow(kClientCaption); }, std::chrono::seconds(10)))
      return ADD_FAILURE() << "no client window", false;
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
    const std::string told = TextTable(GetParam())[kWaitText];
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

  // The window's close button ends the client within kCloseLimit, the frozen server with it.
  void ExpectCloseButtonEndsEverything() {
    const auto closedAt = Clock::now();
    input_.Close();
    ASSERT_TRUE(run.AwaitExit(kCloseLimit)) << "the client still runs after its close button";
    EXPECT_TRUE(WIFEXITED(run.ExitStatus()) && WEXITSTATUS(run.ExitStatus()) == 0) << run.Output();
    while (!run.ProcessesInFolder().empty() && Clock::now() - closedAt < kCloseLimit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(run.ProcessesInFolder().empty()) << "the frozen server outlived the client";
  }

  XInput input_;
  pid_t server_ = -1;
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

  const std::vector<std::string> texts = TextTable(GetParam());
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
}  // namespace
