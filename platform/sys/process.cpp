#include "platform/sys/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

int SysProgramBeside(const char* name, char* out, int size) {
  if (!name || !out || size <= 0) return -1;
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  std::string path(self, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return -1;
  path.replace(slash + 1, std::string::npos, name);
  if (path.size() + 1 > static_cast<size_t>(size)) return -1;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 0;
}

namespace {
// Writes all of a small record to a pipe from a forked child (async-signal-safe calls only).
void ReportError(int fd, int error) {
  while (write(fd, &error, sizeof error) < 0 && errno == EINTR) {
  }
}
}  // namespace

namespace {
// The watcher's part, in a forked child (async-signal-safe calls only): it holds none of the
// caller's files but the end report (so that sockets and files stay the caller's alone), stands
// outside the caller's working folder, waits for the program and writes how it ended.
[[noreturn]] void WatchUntilEnd(pid_t program, int endFd) {
  struct sigaction plain {};
  plain.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &plain, nullptr);  // a caller that stopped reading: the write just fails
  plain.sa_handler = SIG_DFL;
  sigaction(SIGINT, &plain, nullptr);
  sigaction(SIGTERM, &plain, nullptr);
  if (endFd != 3) dup2(endFd, 3);
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
#endif
    for (int fd = 4; fd < 4096; ++fd) close(fd);
  if (chdir("/") != 0) {
  }
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  ReportError(3, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  _exit(0);
}
}  // namespace

int SysStartProgram(const char* path, const char* argument, int* programId, int* endReport) {
  if (endReport) *endReport = -1;
  if (!path || !*path) return -1;
  char* argv[] = {const_cast<char*>(path), const_cast<char*>(argument), nullptr};
  // The pipe closes at the program's exec; an error number arrives on it when exec fails. The
  // intermediate child hands the program's process id over a second pipe; the watcher, when
  // asked for, writes the program's end on a third.
  int report[2], started[2], ended[2] = {-1, -1};
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  if (pipe2(started, O_CLOEXEC) != 0 || (endReport && pipe2(ended, O_CLOEXEC) != 0)) {
    for (int fd : {report[0], report[1], started[0], started[1], ended[0], ended[1]})
      if (fd >= 0) close(fd);
    return -1;
  }

  pid_t child = fork();
  if (child < 0) {
    for (int fd : {report[0], report[1], started[0], started[1], ended[0], ended[1]})
      if (fd >= 0) close(fd);
    return -1;
  }
  if (child == 0) {
    close(report[0]);
    close(started[0]);
    if (endReport) {
      close(ended[0]);
      // The watcher is a child of this intermediate one, left to the system as it ends here.
      const pid_t watcher = fork();
      if (watcher < 0) ReportError(report[1], errno), ReportError(started[1], -1);
      if (watcher != 0) _exit(0);
    }
    pid_t program = fork();
    if (program == 0) {
      execv(path, argv);
      ReportError(report[1], errno);
      _exit(127);
    }
    if (program < 0) ReportError(report[1], errno);
    ReportError(started[1], static_cast<int>(program));
    if (!endReport || program < 0) _exit(0);
    close(report[1]);
    close(started[1]);
    WatchUntilEnd(program, ended[1]);
  }

  close(report[1]);
  close(started[1]);
  if (ended[1] >= 0) close(ended[1]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int program = -1;
  ssize_t n;
  while ((n = read(started[0], &program, sizeof program)) < 0 && errno == EINTR) {
  }
  close(started[0]);
  if (programId) *programId = n == sizeof program ? program : -1;
  int error = 0;
  while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n != 0) {
    if (ended[0] >= 0) close(ended[0]);
    return -1;
  }
  if (endReport) {
    fcntl(ended[0], F_SETFL, O_NONBLOCK);
    *endReport = ended[0];
  }
  return 0;
}

bool SysProgramEnded(int* endReport, int* exitCode) {
  if (!endReport || *endReport < 0) return false;
  int code = -1;
  ssize_t n;
  while ((n = read(*endReport, &code, sizeof code)) < 0 && errno == EINTR) {
  }
  if (n < 0 && errno == EAGAIN) return false;
  if (exitCode) *exitCode = n == sizeof code ? code : -1;
  close(*endReport);
  *endReport = -1;
  return true;
}

void SysCloseEndReport(int* endReport) {
  if (!endReport || *endReport < 0) return;
  close(*endReport);
  *endReport = -1;
}

namespace {
// True while process id runs the program at path (its zombie no longer does).
bool RunsProgram(int id, const char* path) {
  char exe[4096];
  const std::string link = "/proc/" + std::to_string(id) + "/exe";
  const ssize_t length = readlink(link.c_str(), exe, sizeof exe - 1);
  if (length <= 0) return false;
  exe[length] = 0;
  char wanted[4096];
  return realpath(path, wanted) && std::strcmp(exe, wanted) == 0;
}
// True once the process has closed its files: it is gone or a zombie. Its program's link goes
// as its memory is released, before its sockets close (a large program takes a while between).
bool HasClosedItsFiles(int id) {
  char stat[512];
  const std::string path = "/proc/" + std::to_string(id) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const ssize_t length = read(fd, stat, sizeof stat - 1);
  close(fd);
  if (length <= 0) return true;
  stat[length] = 0;
  const char* name = std::strrchr(stat, ')');  // the state follows the name, which may hold ')'
  return !name || name[1] != ' ' || name[2] == 'Z' || name[2] == 'X' || name[2] == 'x';
}
}  // namespace

bool SysEndProgram(int programId, const char* path) {
  if (programId <= 0 || !path) return true;
  if (!RunsProgram(programId, path)) return true;
  kill(programId, SIGKILL);
  for (int i = 0; i < 100; ++i) {
    if (HasClosedItsFiles(programId)) return true;
    usleep(10000);
  }
  return false;
}

std::string SysCommandLineRest(int argc, char** argv) {
  std::string rest;
  for (int i = 1; i < argc; i++) {
    if (i > 1) rest += ' ';
    rest += argv[i];
  }
  return rest;
}
