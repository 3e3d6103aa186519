// The server program: its launch guard and script list, run as the client runs it, and the
// script list and settings as the server object reads them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/launch_token.h"
#include "server/server.h"
#include "tests/server/duel_script.h"
#include "tests/server/server_harness.h"
#include "common/server_exit.h"
#include "tests/sys/free_port.h"

namespace {

struct ProgramRun {
  bool exited = false;  // on its own within the time given
  int exitCode = -1;
  std::string errorText;
};

extern "C" char** environ;

// The server program started in the folder with the arguments, its standard error into a pipe;
// with a port, that port in CARDTABLE_PORT instead of the game's own; with a seed, that seed in
// CARDTABLE_SEED.
struct ServerProcess {
  pid_t pid = -1;
  int errorFd = -1;
};

ServerProcess StartServer(const std::string& folder, const std::vector<std::string>& args, int port = 0,
                          const std::string& seed = "") {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(SERVER_PROGRAM));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string portSetting = "CARDTABLE_PORT=" + std::to_string(port);
  const std::string seedSetting = "CARDTABLE_SEED=" + seed;
  std::vector<char*> env;
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "CARDTABLE_PORT=", 15) != 0 && std::strncmp(*e, "CARDTABLE_SEED=", 15) != 0) env.push_back(*e);
  if (port > 0) env.push_back(const_cast<char*>(portSetting.c_str()));
  if (!seed.empty()) env.push_back(const_cast<char*>(seedSetting.c_str()));
  env.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    if (chdir(folder.c_str()) != 0) _exit(99);
    execve(SERVER_PROGRAM, argv.data(), env.data());
    _exit(98);
  }
  close(pipeFds[1]);
  return {pid, pipeFds[0]};
}

// Waits up to `ms` for the server to end, and kills it when it is still running then.
ProgramRun WaitServer(const ServerProcess& server, int ms) {
  ProgramRun run;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(server.pid, &status, WNOHANG) == server.pid) {
      run.exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!run.exited) {
    kill(server.pid, SIGKILL);
    waitpid(server.pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  char buffer[512];
  ssize_t n;
  while ((n = read(server.errorFd, buffer, sizeof buffer)) > 0) run.errorText.append(buffer, static_cast<size_t>(n));
  close(server.errorFd);
  return run;
}

ProgramRun RunServer(const std::string& folder, const std::vector<std::string>& args, int ms, int port = 0) {
  return WaitServer(StartServer(folder, args, port), ms);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TEST(ServerProgram, LaunchGuardRefusesAnythingButTheToken) {
  GameFolder folder;
  folder.AddScript("duel", "programInit\r\n");
  const std::string token = LaunchToken;
  const std::vector<std::vector<std::string>> refused = {
      {}, {""}, {"pelmora"}, {token + "x"}, {token, "extra"}, {token.substr(1)}};
  for (const auto& args : refused) {
    ProgramRun run = RunServer(folder.Path(), args, 5000);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, kServerExitFailure);
    EXPECT_NE(run.errorText.find("Lancez Pelmora.exe"), std::string::npos) << run.errorText;
    EXPECT_NE(run.errorText.find("Pelmora"), std::string::npos);
  }
}

TEST(ServerProgram, MissingScriptListEndsItSilently) {
  TempFolder folder;
  ProgramRun run = RunServer(folder.Path(), {Lower(LaunchToken)}, 5000);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, kServerExitFailure);
  EXPECT_EQ(run.errorText, "");
}

TEST(ServerProgram, TheTokenInAnyCaseStartsIt) {
  GameFolder folder;
  folder.AddScript("duel", "programInit\r\n");
  // It runs until stopped, here on a free port of its own.
  ProgramRun run = RunServer(folder.Path(), {Lower(LaunchToken)}, 400, FreePort());
  EXPECT_FALSE(run.exited);
  EXPECT_EQ(run.errorText, "");
}

TEST(ServerProgram, APortTakenByAnotherProgramIsSaidAtOnce) {
  GameFolder folder;
  folder.AddScript("duel", "programInit\r\n");
  const SOCKET other = ListenLoopback(0, 1);
  ASSERT_NE(other, INVALID_SOCKET);
  const int port = SocketLocalPort(other);
  const auto start = std::chrono::steady_clock::now();
  ProgramRun run = RunServer(folder.Path(), {LaunchToken}, 10000, port);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  closesocket(other);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, kServerExitPortTaken);
  EXPECT_LT(took.count(), 2000);  // a server being replaced frees its port well within that
  EXPECT_NE(run.errorText.find("port " + std::to_string(port)), std::string::npos) << run.errorText;
  EXPECT_NE(run.errorText.find("taken"), std::string::npos) << run.errorText;
}

// True once a started server accepts on the port, within five seconds.
bool AwaitListening(int port) {
  for (int i = 0; i < 500; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const SOCKET probe = ConnectLoopback(port);
    if (probe != INVALID_SOCKET) return closesocket(probe), true;
  }
  return false;
}

// SIGTERM (a desktop's log-out) ends a running server within a second, its port freed.
TEST(ServerProgram, SigtermEndsIt) {
  GameFolder folder;
  folder.AddScript("duel", "programInit\r\n");
  const int port = FreePort();
  const ServerProcess server = StartServer(folder.Path(), {LaunchToken}, port);
  ASSERT_TRUE(AwaitListening(port));
  ASSERT_EQ(kill(server.pid, SIGTERM), 0);
  EXPECT_TRUE(WaitServer(server, 1000).exited);
  EXPECT_EQ(ConnectLoopback(port), INVALID_SOCKET);
}

// The cards moved by the first deal of a duel game on a server program started with the seed.
std::vector<std::string> FirstDealWithSeed(const std::string& folder, const std::string& seed) {
  const int port = FreePort();
  const ServerProcess server = StartServer(folder, {LaunchToken}, port, seed);
  std::vector<std::string> moves;
  if (AwaitListening(port)) {
    TestClient c(port);
    c.Send(CREATE_REQUEST, {"duel", "moi"});
    c.Until("422|0|7|");
    c.Send(START_REQUEST);
    c.Send(START_PARAM, {"1000"});
    moves = OfType(c.Until("306|"), MOVE_CARD);
    c.Send(QUIT);
    EXPECT_EQ(c.Next(), "800|0");
    closesocket(ConnectLoopback(port));  // wakes the listener to see the quit
  }
  const ProgramRun run = WaitServer(server, 5000);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, kServerExitQuit) << "a quit is no failure";
  return moves;
}

TEST(ServerProgram, TheSameSeedInTheEnvironmentDealsTheSameCards) {
  GameFolder folder;
  folder.AddScript("duel", DuelScript());
  const std::vector<std::string> first = FirstDealWithSeed(folder.Path(), "4021");
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(FirstDealWithSeed(folder.Path(), "4021"), first);
  // Among a few other seeds at least one deals otherwise (8 cards in two hands of 4 give 70 deals).
  bool differs = false;
  for (const char* seed : {"1", "2", "3"}) differs = differs || FirstDealWithSeed(folder.Path(), seed) != first;
  EXPECT_TRUE(differs);
}

// A connection whose connect gives up after the time given instead of the system's two minutes.
SOCKET ConnectWithin(int port, int seconds) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  timeval limit{seconds, 0};
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

TEST(ServerProgram, ABurstOf200ConnectionsIsServed) {
  GameFolder folder;
  folder.AddScript("duel", "programInit\r\n");
  const int port = FreePort();
  const ServerProcess server = StartServer(folder.Path(), {LaunchToken}, port);
  ASSERT_TRUE(AwaitListening(port));

  // 200 clients connect at the same moment; each asks for the script list and reads it to its end.
  constexpr int Clients = 200;
  std::atomic<int> waiting{Clients}, served{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < Clients; i++)
    clients.emplace_back([&] {
      waiting--;
      while (waiting > 0) std::this_thread::yield();
      const SOCKET s = ConnectWithin(port, 10);
      if (s == INVALID_SOCKET) return;
      Message request(SCRIPT_REQUEST, 0);
      bool ok = Message::Write(s, &request) == 0;
      while (ok) {
        std::unique_ptr<Message> m(Message::Read(s));
        ok = m != nullptr;
        if (ok && m->GetType() == SCRIPT_REPLY_END) {
          served++;
          break;
        }
      }
      closesocket(s);
    });
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(served.load(), Clients);

  TestClient quitter(port);
  quitter.Send(QUIT);
  EXPECT_EQ(quitter.Next(), "800|0");
  closesocket(ConnectLoopback(port));
  const ProgramRun run = WaitServer(server, 5000);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.errorText, "");
}

TEST(ScriptList, LinesLanguageAndMissingScripts) {
  TempFolder folder;
  mkdir((folder / "games").c_str(), 0755);
  mkdir((folder / "games/en").c_str(), 0755);
  for (const char* name : {"belote", "tarot", "rami", "x"}) WriteFileText(folder / ("games/en/" + std::string(name) + ".pl"), "");
  WriteFileText(folder / "game.ini", "[Game]\r\nLang=en\r\n");
  // CR LF lines, an empty line, a script without its file, and a last line without line end
  // that keeps its last letter.
  WriteFileText(folder / "server_listscripts_en.txt", "belote\r\n\r\nmissing\r\ntarot\nrami");
  Server server(0, folder.Path());
  EXPECT_TRUE(server.HasScriptList());
  EXPECT_STREQ(server.GetLang(), "en");
  EXPECT_EQ(server.GetScripts(), (std::vector<std::string>{"belote", "tarot", "rami"}));

  // A language code that is not a short word of letters falls back to "fr".
  for (const char* lang : {"../en", "en/x", "", "abcdefghijklmnopq", "e n"}) {
    WriteFileText(folder / "game.ini", std::string("[Game]\r\nLang=") + lang + "\r\n");
    Server other(0, folder.Path());
    EXPECT_STREQ(other.GetLang(), "fr") << lang;
    EXPECT_FALSE(other.HasScriptList());
  }
  WriteFileText(folder / "server_listscripts_fr.txt", "");
  Server empty(0, folder.Path());
  EXPECT_TRUE(empty.HasScriptList());
  EXPECT_TRUE(empty.GetScripts().empty());
}
