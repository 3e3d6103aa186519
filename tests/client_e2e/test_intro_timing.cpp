// The logo intro in the whole program: it lasts about 8.3 s of real time when nothing is pressed,
// a key release ends it at once, clicks meanwhile change nothing, and its frames can be taken
// as screenshots. Times are the client's own clock (SDL ticks) as its test driver notes them: the
// first intro frame, the first frame of the main loop and the moment a key release was pushed.
#include <map>
#include <string>

#include "tests/client_e2e/client_run.h"

namespace {
constexpr int kSpace = 32;

bool InMainLoop(const Snapshot& s) { return s.Phase() == "main"; }

// A started client, or the reason the test cannot run (a failure under CI).
#define START_OR_SKIP(run)                         \
  if (!(run).Start("fr")) {                         \
    if (std::getenv("CI")) FAIL() << (run).Why();   \
    GTEST_SKIP() << (run).Why();                    \
  }

long Ticks(const Snapshot& s, const char* key) { return s.Find("state")->Int(key); }

// The intro plays its whole length; how soon after it the menu comes depends on the machine
// (a sanitized client on a loaded one is slow), so only the wait bounds that side.
TEST(IntroTiming, WithoutInputTheWholeIntroPlaysBeforeTheMainLoop) {
  ClientRun run;
  START_OR_SKIP(run);
  ASSERT_TRUE(run.WaitFor(InMainLoop, std::chrono::seconds(30))) << "the intro did not end";
  const long intro = Ticks(run.Last(), "main_first") - Ticks(run.Last(), "logo_first");
  EXPECT_GE(intro, 8000) << run.Last().text;
}

// A key release ends the intro at once: the menu comes before the intro's own end. The rest of
// the start-up (the local server's 400 ms wait among it) lies between the release and the first
// menu frame; the release itself reaches the client when the machine lets it, so it is placed
// by the client's own clock, not by when the test sent it.
TEST(IntroTiming, AKeyReleaseEndsItBeforeItsEnd) {
  ClientRun run;
  START_OR_SKIP(run);
  ASSERT_TRUE(run.WaitFor(
      [](const Snapshot& s) { return s.Phase() == "logo" && Ticks(s, "ticks") - Ticks(s, "logo_first") >= 1000; },
      std::chrono::seconds(10)));
  ASSERT_TRUE(run.Ok("key up " + std::to_string(kSpace)));
  ASSERT_TRUE(run.WaitFor(InMainLoop, std::chrono::seconds(10))) << "the intro did not end";
  const Snapshot& s = run.Last();
  const long keyUp = Ticks(s, "key_up_at") - Ticks(s, "logo_first");
  const long menu = Ticks(s, "main_first") - Ticks(s, "logo_first");
  if (keyUp >= 6000) GTEST_SKIP() << "the release reached the client only " << keyUp << " ms into the intro";
  EXPECT_LT(menu, 8000) << "the intro played to its end\n" << s.text;
  EXPECT_GE(menu, keyUp) << s.text;
}

// Early in the spin, its soft light at its brightest, the client's own screenshot of the intro
// is a drawn frame of the window's size (its soft light is drawn at a lower resolution and
// stretched back), taken while the intro still plays; it is kept under shots/ for a look.
TEST(IntroTiming, TheIntroEarlyInItsSpinIsDrawn) {
  ClientRun run;
  START_OR_SKIP(run);
  ASSERT_TRUE(run.WaitFor(
      [](const Snapshot& s) { return s.Phase() == "logo" && Ticks(s, "ticks") - Ticks(s, "logo_first") >= 800; },
      std::chrono::seconds(10)));
  Screenshot shot;
  ASSERT_TRUE(run.TakeScreenshot(&shot)) << "no screenshot that decodes: " << run.Why();
  EXPECT_NE(shot.path.find("captures/intro_"), std::string::npos) << shot.path << " was not taken in the intro";
  EXPECT_EQ(shot.width, 1024);
  EXPECT_EQ(shot.height, 768);
  EXPECT_GT(PixelSpread(shot), 10.0) << shot.path << " is blank";
}

TEST(IntroTiming, ClicksDuringTheIntroChangeNothing) {
  ClientRun run;
  START_OR_SKIP(run);
  const Snapshot before = run.Snap();
  ASSERT_EQ(before.Phase(), "logo");
  // Presses and releases of every button, and a wheel turn, where the main menu's New game
  // button will be (its middle at 1024 x 768); the pointer moved there for real.
  ASSERT_TRUE(run.Ok("warp 512 294"));
  for (int button : {1, 3, 4, 5, 1}) {
    ASSERT_TRUE(run.Ok("button down " + std::to_string(button) + " 512 294"));
    ASSERT_TRUE(run.Ok("button up " + std::to_string(button) + " 512 294"));
  }
  ASSERT_TRUE(run.Ok("wait 5"));
  const Snapshot after = run.Snap();
  if (after.Phase() == "main" && Ticks(after, "main_first") - Ticks(after, "logo_first") >= 8000)
    GTEST_SKIP() << "the intro reached its own end before the clicks were through";
  EXPECT_EQ(after.Phase(), "logo") << "a click ended the intro\n" << after.text;
  EXPECT_EQ(after.Find("state")->Int("running"), 1);

  // After the intro the client is where it would be without the clicks: nothing sent, no
  // dialog but the first one, the same widgets.
  ASSERT_TRUE(run.Ok("key up " + std::to_string(kSpace)));
  ASSERT_TRUE(run.WaitFor(InMainLoop, std::chrono::seconds(10)));
  ASSERT_TRUE(run.Ok("wait 10"));
  const Snapshot menu = run.Snap();
  // Nothing the clicks could have sent.
  std::map<std::string, std::string> sent;
  if (const SnapshotLine* counts = menu.Find("sent_counts")) sent = counts->values;
  EXPECT_TRUE(sent.empty()) << menu.text;
  EXPECT_EQ(menu.DialogClass(), "CMaindialog") << menu.text;
  const SnapshotLine* newGame = menu.Widget("CNewButton");
  ASSERT_TRUE(newGame) << menu.text;
  EXPECT_TRUE(newGame->Int("x") < 512 && 512 < newGame->Int("x") + newGame->Int("w") && newGame->Int("y") < 294 &&
              294 < newGame->Int("y") + newGame->Int("h"))
      << "the clicks were not over New game\n" << menu.text;
  EXPECT_EQ(menu.Find("dialog")->Int("depth"), 0) << menu.text;
  EXPECT_EQ(menu.Find("box")->Get("id"), "") << menu.text;
  EXPECT_EQ(menu.Find("components")->Int("count"), static_cast<int>(menu.All("widget").size())) << menu.text;
  EXPECT_EQ(menu.Find("state")->Int("running"), 1);
}
}  // namespace
