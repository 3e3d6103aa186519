// The whole program when things go wrong on the player's machine: SIGTERM (a desktop's log-out)
// during the intro, at the menu and in a game ends it as Exit and Yes do; a server killed or
// frozen in a game is told in a box of the game's language, then the main menu, from which a new
// game plays; a line of 10 MB in config.ini, a lost font and a lost captures folder leave a
// client that still shows and says what it can; no display gives a refusal, not a spin; a server
// left from an earlier run makes way for the client's own.
#include <cctype>
#include <csignal>

#include "common/text_words.h"
#include "tests/client_e2e/road.h"

// After gtest, whose names X11's macros would take.
#include <X11/Xlib.h>

namespace {
constexpr int kHand = 1;  // seat 0's hand among the containers of belote
constexpr int kServerLostTitle = 60, kServerLostLine1 = 61, kServerLostLine2 = 62, kCaptureFailed = 63;
constexpr int kFontFallback = 70, kTableLost = 73, kTextTableLost = 74, kServerStartTitle = 75, kServerPortTaken = 76,
              kServerFailed = 78, kNoGame = 80, kCannotStart = 81, kNoWindow = 83;

class ClientFaults : public Road {
 protected:
  // The process of the run that is not the client: the server it started.
  pid_t ServerPid() {
    for (pid_t pid : run.ProcessesInFolder())
      if (pid != run.ClientPid()) return pid;
    return -1;
  }

  // From the main menu: New game, Launch with the first script (belote), until seat 0 holds its
  // eight cards; question boxes are answered with their first button.
  bool LaunchBelote() {
    if (!ClickWidget("CNewButton") || !WaitDialog("CCreateDialog") || !ClickWidget("CCreateLaunchButton"))
      return false;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end && !HasFailure()) {
      const Snapshot s = run.Snap();
      if (BoxClass(s) == "GameDialogBox") {
        if (!AnswerBox(s.Widget("GameDialogButton", "box")->Get("text"))) return false;
        continue;
      }
      if (s.DialogClass().empty() && s.Find("game") && s.Find("game")->Int("running") == 1 &&
          CardsIn(s, kHand).size() == 8)
        return true;
      run.Ok("wait 2");
    }
    ADD_FAILURE() << "no dealt table: " << run.Last().text;
    return false;
  }

  // The box of a lost server over the main menu, in the game's language, seen on the screen; its
  // OK then leaves the main menu.
  void ExpectServerLostBox(const std::string& lang, std::chrono::seconds within) {
    const std::vector<std::string> texts = TextTable(lang);
    ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CMsgdialog"; }, within))
        << "no box for the lost server: " << run.Last().text << run.Output();
    const Snapshot box = run.Last();
    EXPECT_EQ(box.Find("dialog")->Get("title"), texts[kServerLostTitle]);
    EXPECT_EQ(WidgetText(box, "CMsglabel"), texts[kServerLostLine1] + "\n" + texts[kServerLostLine2]);
    EXPECT_EQ(box.Find("dialog")->Int("depth"), 1) << "the main menu lies below it";
    EXPECT_EQ(box.Find("game")->Int("running"), 0);
    ExpectPanel(Shoot(), box, "dialog");
    ASSERT_TRUE(ClickWidget("COkbutton"));
    ASSERT_TRUE(WaitDialog("CMaindialog"));
  }

  // SIGTERM to the client: it ends within kClientEndLimit with status 0, its server with it, and
  // config.ini is what it was.
  void ExpectSigtermEndsEverything() {
    const std::string config = ReadFileText(run.UserFolder() + "config.ini");
    const auto sentAt = Clock::now();
    ASSERT_EQ(kill(run.ClientPid(), SIGTERM), 0);
    ASSERT_TRUE(run.AwaitExit(kClientEndLimit)) << "the client still runs " << kClientEndLimit.count()
                                                << " ms after SIGTERM";
    EXPECT_TRUE(WIFEXITED(run.ExitStatus()) && WEXITSTATUS(run.ExitStatus()) == 0) << run.Output();
    while (!run.ProcessesInFolder().empty() && Clock::now() - sentAt < kClientEndLimit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(run.ProcessesInFolder().empty()) << "the server still runs " << kClientEndLimit.count()
                                                 << " ms after the client's SIGTERM";
    EXPECT_FALSE(run.PortAnswers());
    EXPECT_EQ(ReadFileText(run.UserFolder() + "config.ini"), config);
  }
};

// The settings the start writes back (SpeedCard, ShowBestMove) already hold what it writes.
constexpr char kStableSettings[] = "ShowBestMove=0\r\n";

TEST_F(ClientFaults, SigtermDuringTheIntro) {
  run.AddConfigLines(kStableSettings);
  if (!run.Start("fr")) GTEST_SKIP() << run.Why();
  // Past its first frames, whose shaders llvmpipe compiles: the intro as a player sees it play.
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.Find("state")->Int("frame") >= 3; },
                          std::chrono::seconds(20)));
  ASSERT_EQ(run.Last().Phase(), "logo");
  ExpectSigtermEndsEverything();
}

TEST_F(ClientFaults, SigtermAtTheMainMenu) {
  run.AddConfigLines(kStableSettings);
  if (!StartToMainMenu("en")) return;
  ExpectSigtermEndsEverything();
}

TEST_F(ClientFaults, SigtermInAGame) {
  run.AddConfigLines(kStableSettings);
  if (!StartToMainMenu("fr")) return;
  ASSERT_TRUE(LaunchBelote());
  ExpectSigtermEndsEverything();
}

class ServerKilled : public ClientFaults, public testing::WithParamInterface<const char*> {};

// kill -9 of the server in a game: the box, the main menu, and a new game on a fresh server.
TEST_P(ServerKilled, TheBoxThenTheMenuThenANewGamePlays) {
  const std::string lang = GetParam();
  if (!StartToMainMenu(lang)) return;
  ASSERT_TRUE(LaunchBelote());
  const pid_t server = ServerPid();
  ASSERT_GT(server, 0);
  ASSERT_EQ(kill(server, SIGKILL), 0);
  ExpectServerLostBox(lang, std::chrono::seconds(5));
  ASSERT_TRUE(LaunchBelote());
  EXPECT_NE(ServerPid(), server);
  ExpectTableTextured(Shoot(), kHand, 2);
  ASSERT_TRUE(OpenGameMenu());
  EndGameFromMenu();
  ASSERT_TRUE(OpenExitDialog());
  ConfirmExit();
}

INSTANTIATE_TEST_SUITE_P(Languages, ServerKilled, testing::Values("fr", "en"));

// A server stopped by SIGSTOP in a game answers nothing while the kernel still takes its
// connections: it is told as lost within the probe's limits (5 s of silence, 10 s for an answer).
TEST_F(ClientFaults, AFrozenServerIsToldAsLost) {
  if (!StartToMainMenu("fr")) return;
  ASSERT_TRUE(LaunchBelote());
  const pid_t server = ServerPid();
  ASSERT_GT(server, 0);
  ASSERT_EQ(kill(server, SIGSTOP), 0);
  ExpectServerLostBox("fr", std::chrono::seconds(25));
  ASSERT_TRUE(LaunchBelote()) << "the frozen server was not replaced";
}

// A line of 10 MB for the width in config.ini: the width takes its default, the window and its
// device are made and the intro and the menu are drawn.
TEST_F(ClientFaults, ATenMegabyteLineInConfigIni) {
  run.AddConfigLines("Width=" + std::string(size_t{10} << 20, '9') + "\r\n");
  if (!StartToMainMenu("fr")) return;
  const Snapshot menu = run.Snap();
  const SnapshotLine* settings = menu.Find("settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Int("Width"), 800);
  EXPECT_EQ(settings->Int("Height"), 768);
  const Screenshot shot = Shoot();
  EXPECT_EQ(shot.width, 800);
  EXPECT_GT(PixelSpread(shot), 10.0) << shot.path << " is blank";
  ExpectPanel(shot, run.Last(), "dialog");
  EXPECT_EQ(run.Output().find("could not be made"), std::string::npos) << run.Output();
}

class FontLost : public ClientFaults, public testing::WithParamInterface<const char*> {};

// The game's fonts lost: the client says so in the game's language on standard error and in its
// console, and the menu's captions are written with the system's DejaVu Sans.
TEST_P(FontLost, FallsBackToTheSystemsAndIsToldInTheGamesLanguage) {
  const std::string lang = GetParam();
  run.LeaveOutData("fonts");
  if (!StartToMainMenu(lang)) return;
  const std::string notice = TextWithWords(TextTable(lang)[kFontFallback], "data/fonts/vagron.ttf", "/");
  const std::string toldUpToTheSystemsFont = notice.substr(0, notice.rfind('/') + 1);
  EXPECT_NE(run.Output().find(toldUpToTheSystemsFont), std::string::npos) << run.Output();
  const Snapshot menu = run.Snap();
  const std::vector<const SnapshotLine*> lines = menu.All("console");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const SnapshotLine* line) {
    return line->Get("text").rfind(toldUpToTheSystemsFont, 0) == 0;
  })) << "no console line " << toldUpToTheSystemsFont << " in:\n" << menu.text;
  const Screenshot shot = Shoot();
  for (const SnapshotLine* w : menu.All("widget", "in", "dialog"))
    EXPECT_GT(ShareOf(shot, PixelRegion{w->Int("x"), w->Int("y"), w->Int("x") + w->Int("w"), w->Int("y") + w->Int("h")},
                      IsLight),
              0.003)
        << "no caption drawn in " << w->Get("text") << " in " << shot.path;
}

INSTANTIATE_TEST_SUITE_P(Languages, FontLost, testing::Values("fr", "en"));

// Other data lost: the table model leaves the cards without their table, an English text table gives
// the French one; either is told in the language of the texts shown, on standard error and in the
// console, and the menu still shows.
struct LostData {
  const char* entry;
  const char* lang;       // the game's language
  int notice;             // the text of the notice, filled with `named`
  const char* named;
  const char* textsLang;  // the language of the texts shown
};

class DataLost : public ClientFaults, public testing::WithParamInterface<LostData> {};

TEST_P(DataLost, IsToldAndTheMenuStillShows) {
  const LostData& lost = GetParam();
  run.LeaveOutData(lost.entry);
  if (!StartToMainMenu(lost.lang)) return;
  const std::string notice = TextWithWords(TextTable(lost.textsLang)[lost.notice], lost.named);
  EXPECT_NE(run.Output().find(notice), std::string::npos) << notice << " not in:\n" << run.Output();
  const Snapshot menu = run.Snap();
  EXPECT_NE(menu.Find("console", "text", notice), nullptr) << menu.text;
  EXPECT_EQ(menu.Find("dialog")->Get("title"), TextTable(lost.textsLang)[0]);
  ExpectPanel(Shoot(), menu, "dialog");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DataLost,
    testing::Values(LostData{"mesh", "en", kTableLost, "data/mesh/table/scenebar.3d", "en"},
                    LostData{"mesh", "fr", kTableLost, "data/mesh/table/scenebar.3d", "fr"},
                    LostData{"text_en.txt", "en", kTextTableLost, "en", "fr"}),
    [](const testing::TestParamInfo<LostData>& info) {
      std::string name = std::string(info.param.entry) + "_" + info.param.lang;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// F10 with its captures folder gone makes it again; with a file in its place the console says
// that the capture could not be written.
TEST_F(ClientFaults, ACaptureFolderLostOrUnusable) {
  if (!StartToMainMenu("fr")) return;
  const std::string captures = run.UserFolder() + "captures";
  ASSERT_EQ(rmdir(captures.c_str()), 0);
  Screenshot shot;
  EXPECT_TRUE(run.TakeScreenshot(&shot)) << "no capture once its folder was gone";
  ASSERT_EQ(std::system(("rm -rf '" + captures + "'").c_str()), 0);
  WriteFileText(captures, "not a folder");
  ASSERT_TRUE(run.Ok("shot"));
  const std::string expected = TextTable("fr")[kCaptureFailed] + " " + run.UserFolder() + "captures/";
  EXPECT_TRUE(run.WaitFor([&](const Snapshot& s) { return s.Find("console", "text", expected) != nullptr; },
                          std::chrono::seconds(5)))
      << run.Last().text;
  unlink(captures.c_str());
}

// A server that cannot start: the cause made, and the first two lines of its box.
struct StartFault {
  const char* lang;
  bool portTaken;  // else the server's script list of the language is lost
  int firstLine;
};

class ServerCannotStart : public ClientFaults, public testing::WithParamInterface<StartFault> {};

// The server the client starts ends at once, another program holding the game port or its
// script list lost: its exit code tells which, and the client tells the player in a box of the
// game's language over the main menu.
TEST_P(ServerCannotStart, IsToldInABoxOverTheMainMenu) {
  const StartFault& fault = GetParam();
  if (fault.portTaken)
    run.TakePortFirst();
  else
    run.LeaveOut(std::string("server_listscripts_") + fault.lang + ".txt");
  if (!StartToMainMenu(fault.lang, false, false)) return;
  const std::vector<std::string> texts = TextTable(fault.lang);
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CMsgdialog"; }, std::chrono::seconds(20)))
      << "no box for the server's end: " << run.Last().text << run.Output();
  const Snapshot box = run.Last();
  EXPECT_EQ(box.Find("dialog")->Get("title"), texts[kServerStartTitle]);
  const std::string named = fault.portTaken ? std::to_string(run.Port()) : "1";
  EXPECT_EQ(WidgetText(box, "CMsglabel"), TextWithWords(texts[fault.firstLine], named) + "\n" +
                                              TextWithWords(texts[fault.firstLine + 1], named) + "\n" + texts[kNoGame]);
  EXPECT_EQ(box.Find("dialog")->Int("depth"), 1) << "the main menu lies below it";
  ExpectPanel(Shoot(), box, "dialog");
  ASSERT_TRUE(ClickWidget("COkbutton"));
  ASSERT_TRUE(WaitDialog("CMaindialog"));
}

INSTANTIATE_TEST_SUITE_P(Causes, ServerCannotStart,
                         testing::Values(StartFault{"fr", true, kServerPortTaken}, StartFault{"en", true, kServerPortTaken},
                                         StartFault{"fr", false, kServerFailed}, StartFault{"en", false, kServerFailed}),
                         [](const testing::TestParamInfo<StartFault>& info) {
                           return std::string(info.param.portTaken ? "PortTaken_" : "NoScriptList_") + info.param.lang;
                         });

// A server left from an earlier run on the game port is sent QUIT while the intro plays, and the
// client's own server takes the port once it has gone: New game lists the scripts, from the
// client's own server.
TEST_F(ClientFaults, AServerLeftFromAnEarlierRunMakesWayForTheClientsOwn) {
  run.ServePortFirst();
  if (!StartToMainMenu("fr")) return;
  const pid_t old = run.OldServerPid();
  ASSERT_GT(old, 0);
  ASSERT_TRUE(run.WaitFor([&](const Snapshot&) { return run.OldServerEnded(); }, std::chrono::seconds(10)))
      << "the old server still runs";
  ASSERT_TRUE(run.WaitFor([&](const Snapshot&) { return ServerPid() > 0 && run.PortAnswers(); }, std::chrono::seconds(10)))
      << "the client's own server does not serve: " << run.Output();
  EXPECT_EQ(run.Snap().DialogClass(), "CMaindialog") << "a box over the menu: " << run.Last().text;
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  EXPECT_FALSE(Items(run.Last()).empty()) << run.Last().text;
}

// An Expose event sent to every top-level window of the run's display; false when the display
// cannot be opened or has no window.
bool ExposeTopWindows() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  bool sent = false;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XEvent expose{};
      expose.xexpose.type = Expose;
      expose.xexpose.window = children[i];
      expose.xexpose.width = 1024;
      expose.xexpose.height = 768;
      sent = XSendEvent(display, children[i], False, ExposureMask, &expose) != 0 || sent;
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return sent;
}

// Nothing changes at the main menu: after 2 s no frame is drawn while the loop goes on serving
// (the snapshots the test takes change nothing); a capture taken meanwhile shows the menu as it
// stands, and an expose of the window and the pointer over a button draw again.
TEST_F(ClientFaults, NoFrameIsDrawnWhileNothingChanges) {
  if (!StartToMainMenu("fr")) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const SnapshotLine before = *run.Snap().Find("state");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Snapshot still = run.Snap();
  const SnapshotLine after = *still.Find("state");
  EXPECT_EQ(after.Int("drawn"), before.Int("drawn")) << "frames drawn at a still menu";
  EXPECT_GT(after.Int("frame"), before.Int("frame")) << "the loop stopped turning";
  const Screenshot shot = Shoot();
  EXPECT_GT(PixelSpread(shot), 10.0) << shot.path << " is blank";
  ExpectPanel(shot, still, "dialog");

  // The X server tells the window that its content was lost (as when another window covered it).
  const int beforeExpose = run.Snap().Find("state")->Int("drawn");
  ASSERT_TRUE(ExposeTopWindows());
  EXPECT_TRUE(run.WaitFor([&](const Snapshot& s) { return s.Find("state")->Int("drawn") > beforeExpose; },
                          std::chrono::seconds(5)))
      << "an expose was not drawn";

  const SnapshotLine* button = still.Widget("CExitButton");
  ASSERT_NE(button, nullptr) << still.text;
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const int drawn = run.Snap().Find("state")->Int("drawn");
  ASSERT_TRUE(run.Ok("warp " + std::to_string(button->Int("x") + button->Int("w") / 2) + " " +
                     std::to_string(button->Int("y") + button->Int("h") / 2)));
  ASSERT_TRUE(run.Ok("wait 5"));
  EXPECT_GT(run.Snap().Find("state")->Int("drawn"), drawn) << "the pointer's move was not drawn";
}

class NoWindow : public ClientFaults, public testing::WithParamInterface<const char*> {};

// No display to open the window on: the client says why in the game's language and ends with a
// failure at once.
TEST_P(NoWindow, GivesARefusalNotASpin) {
  const std::string lang = GetParam();
  run.SetClientEnvironment("DISPLAY", ":4093");
  EXPECT_FALSE(run.Start(lang));
  ASSERT_TRUE(run.AwaitExit(std::chrono::seconds(10))) << "the client runs without a window";
  EXPECT_TRUE(WIFEXITED(run.ExitStatus()) && WEXITSTATUS(run.ExitStatus()) == 1) << run.ExitStatus();
  const std::vector<std::string> texts = TextTable(lang);
  const std::string reason = TextWithWords(texts[kNoWindow], "1024 x 768", "/");
  const std::string told = TextWithWords(texts[kCannotStart], reason.substr(0, reason.rfind('/')));
  EXPECT_NE(run.Output().find("Pelmora: " + told), std::string::npos) << told << " not in:\n" << run.Output();
  EXPECT_TRUE(run.ProcessesInFolder().empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, NoWindow, testing::Values("fr", "en"));
}  // namespace
