// Launch in the new-game dialog: the menu music fades out behind the table while the window keeps
// drawing and answering, then the game's music plays. The client's record counts the frames it
// drew over the running table while the fade lasted: a snapshot served during the fade would
// show it too, but a second's fade may end before a loaded machine serves one.
#include "tests/client_e2e/road.h"

namespace {
class LaunchWait : public Road, public testing::WithParamInterface<std::string> {};

bool TableRuns(const Snapshot& s) {
  return s.DialogClass().empty() && s.Find("game") && s.Find("game")->Int("running") == 1 && !s.All("card").empty();
}

TEST_P(LaunchWait, TheTableIsDrawnWhileTheMenuMusicFadesOut) {
  if (!StartToMainMenu(GetParam())) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }
  ASSERT_EQ(run.Snap().Find("music")->Int("current"), 1) << "no menu music: " << run.Last().text;
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  const int drawnBefore = run.Snap().Find("state")->Int("drawn");
  ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));
  ASSERT_TRUE(run.WaitFor([&](const Snapshot& s) { return TableRuns(s) && s.Find("state")->Int("drawn") > drawnBefore; },
                          std::chrono::seconds(10)))
      << "no table: " << run.Last().text;
  const Snapshot table = run.Last();
  EXPECT_EQ(table.Find("music")->Int("current"), 1) << "no game music waits for the fade's end";
  EXPECT_GT(PixelSpread(Shoot()), 0.0) << "the table's screenshot is blank";
  ASSERT_TRUE(run.WaitFor([](const Snapshot& s) { return s.Find("music")->Int("fading_out") == 0; }, std::chrono::seconds(5)))
      << "the fade never ended";
  EXPECT_GT(run.Last().Find("music")->Int("fade_table_frames"), 0) << "the window froze through the fade: " << run.Last().text;
  EXPECT_EQ(run.Last().Find("music")->Int("current"), 1) << "the game music is gone";
  EXPECT_TRUE(TableRuns(run.Last())) << run.Last().text;
}

INSTANTIATE_TEST_SUITE_P(Languages, LaunchWait, testing::Values("fr", "en"));
}  // namespace
