#include "platform/sys/files.h"
#include "platform/sys/message_box.h"
#include "platform/sys/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/sys/temp_folder.h"

namespace {
// A shell script that records its argument count and first argument in the file "out" beside
// it, once the file "go" exists there (so the caller must not be waiting for it).
std::string WriteRecorder(const TempFolder& temp, const std::string& name) {
  const std::string script = temp / name;
  WriteFileText(script,
                "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                "cd '" + temp.Path() + "'\n"
                "i=0; while [ ! -e go ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                "printf '%s:%s' \"$#\" \"$1\" > out.tmp && mv out.tmp out\n");
  chmod(script.c_str(), 0755);
  return script;
}

// The recorder's output, once it has written it.
std::string AwaitRecord(const TempFolder& temp) {
  WriteFileText(temp / "go", "");
  for (int i = 0; i < 1000 && !Exists(temp / "out"); ++i) usleep(10000);
  return ReadFileText(temp / "out");
}

std::string ReadLink(const std::string& link) {
  char target[4096];
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
}

std::string RealPath(const char* path) {
  char resolved[4096];
  return realpath(path, resolved) ? resolved : "";
}

bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }
}  // namespace

TEST(Process, StartsAProgramWithOneArgumentWithoutAShell) {
  TempFolder temp;
  const std::string server = WriteRecorder(temp, "server");
  const char* arguments[] = {"LaunchTok", "a b;$(touch hacked)*", ""};
  for (const char* argument : arguments) {
    unlink((temp / "go").c_str());
    unlink((temp / "out").c_str());
    ASSERT_EQ(SysStartProgram(server.c_str(), argument), 0) << argument;
    EXPECT_FALSE(Exists(temp / "out"));  // returned before the program went on
    EXPECT_EQ(AwaitRecord(temp), std::string("1:") + argument);
    EXPECT_TRUE(NoChildLeft());
  }
  EXPECT_FALSE(Exists(temp / "hacked"));
  EXPECT_EQ(SysStartProgram((temp / "missing").c_str(), "x"), -1);
  EXPECT_EQ(SysStartProgram((temp / "go").c_str(), "x"), -1);  // not executable
  EXPECT_EQ(SysStartProgram(nullptr, "x"), -1);
  EXPECT_TRUE(NoChildLeft());
}

// A started program is known by its process id and can be ended by it, but only while that id
// still runs the same program.
TEST(Process, EndsTheProgramItStartedByItsId) {
  int id = -1;
  ASSERT_EQ(SysStartProgram("/bin/sleep", "30", &id), 0);
  ASSERT_GT(id, 0);
  const std::string exe = "/proc/" + std::to_string(id) + "/exe";
  for (int i = 0; i < 200 && ReadLink(exe) != RealPath("/bin/sleep"); ++i) usleep(5000);  // until exec
  EXPECT_TRUE(SysEndProgram(id, "/bin/true")) << "another program: nothing to end";
  EXPECT_EQ(ReadLink(exe), RealPath("/bin/sleep")) << "it was left running";
  EXPECT_TRUE(SysEndProgram(id, "/bin/sleep"));
  EXPECT_EQ(ReadLink(exe), "") << "still running";
  EXPECT_EQ(ReadLink("/proc/" + std::to_string(id) + "/fd/0"), "") << "its files still open";
  EXPECT_TRUE(SysEndProgram(id, "/bin/sleep")) << "ending it again";
  EXPECT_TRUE(SysEndProgram(-1, "/bin/sleep"));
  EXPECT_TRUE(NoChildLeft());
  int unused = 7;
  EXPECT_EQ(SysStartProgram("/no/such/program", "x", &unused), -1);
}

// How a watched program ended comes once, without waiting: its exit code, or 128 and the signal
// that ended it; nothing while it runs. Its watcher holds none of our files and leaves no child
// of ours behind.
TEST(Process, TellsHowAWatchedProgramEnded) {
  TempFolder temp;
  const std::string three = temp / "three";
  WriteFileText(three, "#!/bin/sh\nexit 3\n");
  chmod(three.c_str(), 0755);
  struct Case {
    const char* path;
    const char* argument;
    bool killed;  // ended by SysEndProgram
    int code;
  };
  const Case cases[] = {
      {"/bin/true", nullptr, false, 0},
      {"/bin/false", nullptr, false, 1},
      {three.c_str(), nullptr, false, 3},
      {"/bin/sleep", "30", true, 128 + SIGKILL},
  };
  for (const Case& c : cases) {
    int ours[2];
    ASSERT_EQ(pipe2(ours, O_CLOEXEC), 0);
    int id = -1, end = -1, code = -7;
    ASSERT_EQ(SysStartProgram(c.path, c.argument, &id, &end), 0) << c.path;
    ASSERT_GE(end, 0);
    close(ours[1]);
    pollfd ourRead{ours[0], POLLIN, 0};
    EXPECT_EQ(poll(&ourRead, 1, 2000), 1) << c.path << ": the watcher holds our pipe";
    close(ours[0]);
    if (c.killed) {
      EXPECT_FALSE(SysProgramEnded(&end, &code)) << "it still runs";
      for (int i = 0; i < 200 && ReadLink("/proc/" + std::to_string(id) + "/exe") != RealPath(c.path); ++i)
        usleep(5000);
      EXPECT_TRUE(SysEndProgram(id, c.path));
    }
    for (int i = 0; i < 500 && !SysProgramEnded(&end, &code); ++i) usleep(10000);
    EXPECT_EQ(code, c.code) << c.path;
    EXPECT_EQ(end, -1) << "closed once told";
    EXPECT_FALSE(SysProgramEnded(&end, &code));
    EXPECT_TRUE(NoChildLeft());
  }
  int end = 5;
  EXPECT_EQ(SysStartProgram("/no/such/program", "x", nullptr, &end), -1);
  EXPECT_EQ(end, -1);
  EXPECT_TRUE(NoChildLeft());
  SysCloseEndReport(&end);
}

TEST(Process, ProgramBesideTheRunningOne) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string expected(self, static_cast<size_t>(n));
  expected = expected.substr(0, expected.rfind('/') + 1) + "server";
  char out[4096];
  ASSERT_EQ(SysProgramBeside("server", out, sizeof out), 0);
  EXPECT_EQ(std::string(out), expected);
  EXPECT_EQ(SysProgramBeside("server", out, static_cast<int>(expected.size())), -1);  // no room for the NUL
  EXPECT_EQ(SysProgramBeside("server", out, static_cast<int>(expected.size()) + 1), 0);
}

TEST(Process, CommandLineRestJoinsTheArgumentsWithBlanks) {
  struct Case {
    std::vector<std::string> args;
    std::string rest;
  };
  const Case cases[] = {
      {{"prog"}, ""},
      {{"prog", "-windowed"}, "-windowed"},
      {{"prog", "-windowed", "x"}, "-windowed x"},
      {{"prog", "a b", ""}, "a b "},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(SysCommandLineRest(static_cast<int>(argv.size()), argv.data()), c.rest);
  }
}

TEST(Process, ShellOpenRunsXdgOpenOnTheAbsolutePath) {
  TempFolder temp;
  WriteRecorder(temp, "xdg-open");
  ASSERT_EQ(SysMakeFolder((temp / "html").c_str()), 0);
  WriteFileText(temp / "html/index page.html", "<html></html>");
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  char savedFolder[4096];
  ASSERT_TRUE(getcwd(savedFolder, sizeof savedFolder));
  ASSERT_EQ(chdir(temp.Path().c_str()), 0);
  setenv("PATH", ("/nowhere:" + temp.Path()).c_str(), 1);

  EXPECT_EQ(SysShellOpen(".\\html\\index page.html"), 0);
  std::string record = AwaitRecord(temp);
  EXPECT_EQ(SysShellOpen(".\\html\\missing.html"), -1);
  setenv("PATH", "/nowhere", 1);
  EXPECT_EQ(SysShellOpen(".\\html\\index page.html"), -1);  // no xdg-open

  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(chdir(savedFolder), 0);
  char absolute[4096];
  ASSERT_TRUE(realpath((temp / "html/index page.html").c_str(), absolute));
  EXPECT_EQ(record, std::string("1:") + absolute);
  EXPECT_TRUE(NoChildLeft());
}

TEST(Process, MessageBoxWritesCaptionAndTextToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(SysMessageBox("Lancez Pelmora.exe", "Pelmora"), 1);
  EXPECT_EQ(SysMessageBox(nullptr, nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Pelmora: Lancez Pelmora.exe\n: \n");
}
