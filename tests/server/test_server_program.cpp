// The server program: its launch guard and script list, run as the client runs it, and the
// script list and settings as the server object reads them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/launch_token.h"
#include "server/server.h"
#include "tests/server/server_harness.h"

namespace {

struct ProgramRun {
  bool exited = false;  // on its own within the time given
  int exitCode = -1;
  std::string errorText;
};

// Runs the server program in the folder with the arguments; waits up to `ms` for it to end, and
// kills it when it is still running then.
ProgramRun RunServer(const std::string& folder, const std::vector<std::string>& args, int ms) {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    if (chdir(folder.c_str()) != 0) _exit(99);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(SERVER_PROGRAM));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(SERVER_PROGRAM, argv.data());
    _exit(98);
  }
  close(pipeFds[1]);
  ProgramRun run;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      run.exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!run.exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.errorText.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  return run;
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
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errorText.find("Lancez Pelmora.exe"), std::string::npos) << run.errorText;
    EXPECT_NE(run.errorText.find("Pelmora"), std::string::npos);
  }
}

TEST(ServerProgram, MissingScriptListEndsItSilently) {
  TempFolder folder;
  ProgramRun run = RunServer(folder.Path(), {Lower(LaunchToken)}, 5000);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorText, "");
}

TEST(ServerProgram, TheTokenInAnyCaseStartsIt) {
  GameFolder folder;
  folder.AddScript("duel", "programInit\r\n");
  // It runs (and would serve port 2004) until stopped; the test does not touch that port.
  ProgramRun run = RunServer(folder.Path(), {Lower(LaunchToken)}, 400);
  EXPECT_FALSE(run.exited);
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
