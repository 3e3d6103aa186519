// The whole program, in French and in English: the client starts in a fresh working folder and
// starts its server, the intro ends on a key release, the main menu shows the language's texts
// (in the snapshot and in the client's own screenshot), and Exit then Yes end the client, its
// server with it, leaving nothing it started.
#include "tests/client_e2e/client_run.h"

namespace {
constexpr int kSpace = 32;

bool InMainLoop(const Snapshot& s) { return s.Phase() == "main"; }
bool ShowsMainMenu(const Snapshot& s) { return s.DialogClass() == "CMaindialog"; }

// Pixels of the window's rectangle light enough to be caption text.
int LightPixels(const Screenshot& shot, int x0, int y0, int w, int h) {
  int light = 0;
  for (int y = std::max(0, y0); y < std::min(shot.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(shot.width, x0 + w); ++x) {
      const uint8_t* p = shot.At(x, y);
      light += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  return light;
}

class ClientStart : public testing::TestWithParam<const char*> {};

TEST_P(ClientStart, IntroSkippedMainMenuInItsLanguageThenExitEndsEveryProcess) {
  const std::string lang = GetParam();
  ClientRun run;
  if (!run.Start(lang)) {
    if (std::getenv("CI")) FAIL() << run.Why();
    GTEST_SKIP() << run.Why();
  }
  ASSERT_EQ(run.Snap().Phase(), "logo") << run.Last().text;

  ASSERT_TRUE(run.Ok("key up " + std::to_string(kSpace)));
  ASSERT_TRUE(run.WaitFor(InMainLoop, std::chrono::seconds(10))) << "no frame after the intro";

  // The server the client started answers on the game port.
  const auto portLimit = Clock::now() + std::chrono::seconds(5);
  while (!run.PortAnswers() && Clock::now() < portLimit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(run.PortAnswers()) << "the client's server does not listen";

  // The main menu, its title and buttons from the language's text table (ids by line).
  ASSERT_TRUE(run.WaitFor(ShowsMainMenu, std::chrono::seconds(5))) << "no main menu";
  const std::vector<std::string> texts = TextTable(lang);
  ASSERT_GT(texts.size(), 39u);
  const Snapshot menu = run.Last();
  std::vector<std::string> captions;
  for (const SnapshotLine* w : menu.All("widget", "in", "dialog")) captions.push_back(w->Get("text"));
  EXPECT_EQ(captions, (std::vector<std::string>{texts[37], texts[6], texts[39], texts[5]})) << menu.text;
  EXPECT_EQ(menu.Find("components")->Int("count"), 4) << menu.text;
  EXPECT_EQ(menu.Find("dialog")->Int("depth"), 0) << menu.text;

  // The client's screenshot at the window's size: the menu's navy body and the light captions
  // of its title bar and of each button.
  ASSERT_TRUE(run.Ok("wait 2"));
  Screenshot shot;
  ASSERT_TRUE(run.TakeScreenshot(&shot)) << "no screenshot that decodes";
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(shot.height, 768);
  EXPECT_GT(PixelSpread(shot), 10.0) << shot.path << " is blank";
  const SnapshotLine& dialog = *menu.Find("dialog");
  const int dx = dialog.Int("x"), dy = dialog.Int("y"), dw = dialog.Int("w");
  EXPECT_GT(LightPixels(shot, dx, dy, dw, 20 * 1.28), 20) << "no title drawn in " << shot.path;
  const uint8_t* body = shot.At(dx + 10, dy + dialog.Int("h") - 20);
  EXPECT_TRUE(body[2] > body[0] + 20 && body[2] < 120) << "the menu's body is not navy in " << shot.path;
  for (const SnapshotLine* w : menu.All("widget", "in", "dialog"))
    EXPECT_GT(LightPixels(shot, w->Int("x"), w->Int("y"), w->Int("w"), w->Int("h")), 20)
        << "no caption drawn in " << w->Get("class") << " " << w->Get("text") << " in " << shot.path;

  // Exit, then Yes in the confirmation.
  ASSERT_TRUE(run.Click(*menu.Widget("CExitButton")));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CExitdialog"; },
                          std::chrono::seconds(5)));
  EXPECT_EQ(run.Last().Find("dialog")->Int("depth"), 1);
  EXPECT_EQ(run.Last().Widget("CYesbutton")->Get("text"), texts[21]);
  EXPECT_EQ(run.Last().Widget("CNobutton")->Get("text"), texts[22]);
  const SnapshotLine yes = *run.Last().Widget("CYesbutton");

  // The end: the client quits, its server's port closes within 5 s and nothing is left.
  const auto quitAt = Clock::now();
  run.Click(yes);  // the client may end before the last reply
  ASSERT_TRUE(run.AwaitExit(std::chrono::seconds(10))) << "the client did not end";
  EXPECT_TRUE(WIFEXITED(run.ExitStatus()) && WEXITSTATUS(run.ExitStatus()) == 0) << run.Output();
  while (run.PortAnswers() && Clock::now() - quitAt < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(run.PortAnswers()) << "the server still listens 5 s after the quit";
  while (!run.ProcessesInFolder().empty() && Clock::now() - quitAt < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(run.ProcessesInFolder().empty()) << "a process of the run is still alive";
}

INSTANTIATE_TEST_SUITE_P(Languages, ClientStart, testing::Values("fr", "en"));
}  // namespace
