#include "platform/sys/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <climits>
#include <cstdlib>
#include <string>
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

int SysStartProgram(const char* path, const char* argument, int* programId) {
  if (!path || !*path) return -1;
  char* argv[] = {const_cast<char*>(path), const_cast<char*>(argument), nullptr};
  // The pipe closes at the program's exec; an error number arrives on it when exec fails. The
  // intermediate child hands the program's process id over a second pipe.
  int report[2], started[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  if (pipe2(started, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }

  pid_t child = fork();
  if (child < 0) {
    for (int fd : {report[0], report[1], started[0], started[1]}) close(fd);
    return -1;
  }
  if (child == 0) {
    close(report[0]);
    close(started[0]);
    pid_t program = fork();
    if (program == 0) {
      execv(path, argv);
      ReportError(report[1], errno);
      _exit(127);
    }
    if (program < 0) ReportError(report[1], errno);
    ReportError(started[1], static_cast<int>(program));
    _exit(0);
  }

  close(report[1]);
  close(started[1]);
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
  return n == 0 ? 0 : -1;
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
}  // namespace

bool SysEndProgram(int programId, const char* path) {
  if (programId <= 0 || !path) return true;
  if (!RunsProgram(programId, path)) return true;
  kill(programId, SIGKILL);
  for (int i = 0; i < 100; ++i) {
    if (!RunsProgram(programId, path)) return true;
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
