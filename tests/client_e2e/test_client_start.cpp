// The whole program, in French and in English: the client starts in a fresh working folder and
// starts its server, the intro ends on a key release and the client's own screenshot of the
// frames after it decodes at the window's size; then the client ends, its server with it, and
// nothing it started is left.
#include "tests/client_e2e/client_run.h"

namespace {
constexpr int kSpace = 32;

bool InMainLoop(const Snapshot& s) { return s.Phase() == "main"; }

class ClientStart : public testing::TestWithParam<const char*> {};

TEST_P(ClientStart, IntroSkippedServerStartedAndEveryProcessEnds) {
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
  while (!ClientRun::PortAnswers() && Clock::now() < portLimit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(ClientRun::PortAnswers()) << "the client's server does not listen";

  // The client's screenshot of the first frames after the intro, at the window's size.
  ASSERT_TRUE(run.Ok("wait 2"));
  Screenshot shot;
  ASSERT_TRUE(run.TakeScreenshot(&shot)) << "no screenshot that decodes";
  EXPECT_EQ(shot.width, 1024);
  EXPECT_EQ(shot.height, 768);

  // The end: the client quits, its server's port closes within 5 s and nothing is left.
  const auto quitAt = Clock::now();
  ASSERT_TRUE(run.Ok("quit"));
  ASSERT_TRUE(run.AwaitExit(std::chrono::seconds(10))) << "the client did not end";
  EXPECT_TRUE(WIFEXITED(run.ExitStatus()) && WEXITSTATUS(run.ExitStatus()) == 0) << run.Output();
  while (ClientRun::PortAnswers() && Clock::now() - quitAt < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(ClientRun::PortAnswers()) << "the server still listens 5 s after the quit";
  while (!run.ProcessesInFolder().empty() && Clock::now() - quitAt < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(run.ProcessesInFolder().empty()) << "a process of the run is still alive";
}

INSTANTIATE_TEST_SUITE_P(Languages, ClientStart, testing::Values("fr", "en"));
}  // namespace
