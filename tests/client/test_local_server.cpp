// The start of the local server as the client does it, with the real server program in a game
// folder of its own on a free port: an old server is asked to quit, the new one is started and
// serves, and the teardown's QUIT stops it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <climits>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/local_server.h"
#include "client/net/network.h"
#include "common/launch_token.h"
#include "common/message.h"
#include "common/protocol.h"
#include "common/server_exit.h"
#include "tests/client/client_fixture.h"
#include "tests/sys/free_port.h"
#include "tests/sys/temp_folder.h"

namespace {
constexpr char kServer[] = GAME_FOLDER "/server";

bool Listening(int port) {
  SOCKET s = ConnectLoopback(port);
  if (s == INVALID_SOCKET) return false;
  closesocket(s);
  return true;
}

// Waits up to five seconds for the port to accept (or, with want false, to refuse): a server
// started on a loaded machine may take a while to listen.
bool AwaitListening(int port, bool want) {
  for (int i = 0; i < 500; ++i) {
    if (Listening(port) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// True when the child ends within two seconds.
bool AwaitExit(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A game folder as scripts/play_game.sh makes one, as the working folder of the test, with the
// client's port set to a free one.
class LocalServer : public testing::Test {
 protected:
  void SetUp() override {
    port = FreePort();
    setenv("CARDTABLE_PORT", std::to_string(port).c_str(), 1);
    WriteFileText(folder / "game.ini", "[Game]\r\nLang=fr\r\n[Path]\r\nGamePath=" + folder.Path() + "/user/\r\n");
    ASSERT_EQ(symlink(GAME_FOLDER "/games", (folder / "games").c_str()), 0);
    ASSERT_EQ(symlink(GAME_FOLDER "/server_listscripts_fr.txt", (folder / "server_listscripts_fr.txt").c_str()), 0);
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  }
  void TearDown() override {
    QuitLocalServer();
    CNetwork::ClearMustQuit();
    ASSERT_EQ(chdir(previous), 0);
  }

  // The server program started by the test itself, as a server left from an earlier run.
  pid_t StartOldServer() {
    const pid_t pid = fork();
    if (pid == 0) {
      execl(kServer, kServer, LaunchToken, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  // The live server programs running in the test's folder.
  std::vector<pid_t> ServersOnPort() const {
    std::vector<pid_t> found;
    char folderPath[PATH_MAX], serverPath[PATH_MAX];
    if (!realpath(folder.Path().c_str(), folderPath) || !realpath(kServer, serverPath)) return found;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
      const pid_t pid = std::atoi(entry->d_name);
      char cwd[PATH_MAX] = {}, exe[PATH_MAX] = {};
      const std::string base = std::string("/proc/") + entry->d_name;
      if (pid <= 0 || readlink((base + "/cwd").c_str(), cwd, sizeof cwd - 1) <= 0 ||
          readlink((base + "/exe").c_str(), exe, sizeof exe - 1) <= 0)
        continue;
      if (std::string(cwd) == folderPath && std::string(exe) == serverPath) found.push_back(pid);
    }
    if (proc) closedir(proc);
    return found;
  }

  // The frames of the client while its start waits for an old server to go, 10 ms apart (10 s at
  // most).
  static void ServeTheStart() {
    bool waiting = true;
    for (int i = 0; i < 1000 && waiting; ++i) {
      waiting = ServeLocalServerStart();
      if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(waiting) << "the start still waits";
  }

  int port = 0;
  TempFolder folder;
  char previous[PATH_MAX];
};
}  // namespace

TEST_F(LocalServer, AnOldServerQuitsAndTheNewOneServes) {
  const pid_t old = StartOldServer();
  ASSERT_TRUE(AwaitListening(port, true));
  ASSERT_TRUE(LaunchLocalServer(kServer));
  EXPECT_TRUE(ServeLocalServerStart()) << "the start did not wait for the old server";
  ServeTheStart();
  EXPECT_TRUE(AwaitExit(old)) << "the old server did not quit";
  if (waitpid(old, nullptr, WNOHANG) == 0) kill(old, SIGKILL), waitpid(old, nullptr, 0);

  // The new server, started in our working folder, lists our scripts.
  ASSERT_TRUE(AwaitListening(port, true));
  ASSERT_TRUE(CNetwork::Connect(""));
  CNetwork::Send(new Message(SCRIPT_REQUEST, 0));
  std::unique_ptr<Message> reply(ReceiveWithin(5000));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->GetType(), SCRIPT_REPLY_BEGIN);
  CNetwork::Disconnect();
  EXPECT_TRUE(IsFolder(folder / "user"));  // it read our game.ini

  // The teardown's QUIT stops it, and nothing of it is left for us to reap.
  EXPECT_TRUE(QuitLocalServer());
  EXPECT_TRUE(AwaitListening(port, false));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(QuitLocalServer());  // no server: nothing is sent
  EXPECT_FALSE(CNetwork::MustQuit());
}

TEST_F(LocalServer, WithoutAnOldServerOrWithoutAProgram) {
  ASSERT_FALSE(Listening(port));
  EXPECT_TRUE(LaunchLocalServer(kServer));
  EXPECT_TRUE(AwaitListening(port, true));
  EXPECT_TRUE(QuitLocalServer());
  EXPECT_TRUE(AwaitListening(port, false));
  EXPECT_FALSE(LaunchLocalServer(folder / "no_server"));
  EXPECT_FALSE(ServerProgramPath().empty());
}

// Only a server that answers QUIT is on its way out: the start waits for its port then, and not
// for a port whose taker answers nothing (the wait would be for nothing).
TEST_F(LocalServer, OnlyAServerThatAnswersCountsAsQuitting) {
  const SOCKET mute = ListenLoopback(port, 4);
  ASSERT_NE(mute, INVALID_SOCKET);
  const int exchange = ExchangeTimeoutMs;
  ExchangeTimeoutMs = 200;
  EXPECT_FALSE(QuitLocalServer()) << "a listener that answers nothing";
  ExchangeTimeoutMs = exchange;
  closesocket(mute);
  EXPECT_FALSE(QuitLocalServer()) << "no listener";

  const pid_t old = StartOldServer();
  ASSERT_TRUE(AwaitListening(port, true));
  EXPECT_TRUE(QuitLocalServer()) << "a server answers";
  EXPECT_TRUE(AwaitExit(old));
}

// A port held by a program that takes QUIT and answers nothing (a frozen server): the launch
// returns at once and waits beside the frames; at the exchange's time-out the program starts,
// meets the port taken and ends with the code that says so.
TEST_F(LocalServer, AMuteTakerOfThePortHoldsNoFrameAndTheStartMeetsItTaken) {
  const SOCKET mute = ListenLoopback(port, 4);
  ASSERT_NE(mute, INVALID_SOCKET);
  const int exchange = ExchangeTimeoutMs;
  ExchangeTimeoutMs = 300;
  ASSERT_TRUE(LaunchLocalServer(kServer));
  EXPECT_TRUE(ServeLocalServerStart()) << "the start went on before the time-out";
  ServeTheStart();
  ExchangeTimeoutMs = exchange;
  int exitCode = 0;
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = LocalServerEnded(&exitCode);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ended) << "the server started on a taken port still runs";
  EXPECT_EQ(exitCode, kServerExitPortTaken);
  closesocket(mute);
}

// After a lost game the server this client started is ended if it still holds the port (frozen),
// and a fresh one serves.
TEST_F(LocalServer, ARestartEndsAFrozenServerOfOursAndStartsAFreshOne) {
  ASSERT_TRUE(LaunchLocalServer(kServer));
  ASSERT_TRUE(AwaitListening(port, true));
  std::vector<pid_t> servers = ServersOnPort();
  ASSERT_EQ(servers.size(), 1u);
  kill(servers[0], SIGSTOP);
  ASSERT_TRUE(RestartLocalServer(kServer));
  EXPECT_TRUE(AwaitListening(port, true));
  const std::vector<pid_t> after = ServersOnPort();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], servers[0]) << "the frozen server still runs";
  EXPECT_TRUE(QuitLocalServer()) << "the fresh server answers";
}

// The teardown asks the server to quit, and ends the one it started when that one does not
// answer (frozen here; or still starting when the client ends at once): nothing is left, and the
// frozen server holds the teardown for its short wait, not for the exchange's 5 s.
TEST_F(LocalServer, TheTeardownEndsAServerOfOursThatDoesNotAnswer) {
  ASSERT_TRUE(LaunchLocalServer(kServer));
  ASSERT_TRUE(AwaitListening(port, true));
  const std::vector<pid_t> servers = ServersOnPort();
  ASSERT_EQ(servers.size(), 1u);
  kill(servers[0], SIGSTOP);
  const auto stopAt = std::chrono::steady_clock::now();
  StopLocalServer(kServer);
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::milliseconds(ExchangeTimeoutMs))
      << "the teardown waited the exchange's time for a frozen server";
  EXPECT_TRUE(ServersOnPort().empty()) << "the frozen server still runs";
  EXPECT_TRUE(AwaitListening(port, false));

  ASSERT_TRUE(LaunchLocalServer(kServer));
  ASSERT_TRUE(AwaitListening(port, true));
  StopLocalServer(kServer);
  EXPECT_TRUE(AwaitListening(port, false)) << "a server that answers quits";
}

// A desktop's log-out sends SIGTERM to the server too: it ends at once and frees the game port,
// also in the middle of a game with a client connected.
TEST_F(LocalServer, SigtermEndsTheServerAndFreesItsPort) {
  const pid_t server = StartOldServer();
  ASSERT_TRUE(AwaitListening(port, true));
  ASSERT_TRUE(CNetwork::Connect(""));
  ASSERT_EQ(kill(server, SIGTERM), 0);
  ASSERT_TRUE(AwaitExit(server)) << "the server still runs 2 s after SIGTERM";
  EXPECT_TRUE(AwaitListening(port, false));
  CNetwork::Disconnect();
}
