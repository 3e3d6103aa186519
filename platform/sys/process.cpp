#include "platform/sys/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

int SysStartProgram(const char* path, const char* argument) {
  if (!path || !*path) return -1;
  char* argv[] = {const_cast<char*>(path), const_cast<char*>(argument), nullptr};
  // The pipe closes at the program's exec; an error number arrives on it when exec fails.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;

  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (child == 0) {
    close(report[0]);
    pid_t program = fork();
    if (program == 0) {
      execv(path, argv);
      ReportError(report[1], errno);
      _exit(127);
    }
    if (program < 0) ReportError(report[1], errno);
    _exit(0);
  }

  close(report[1]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return n == 0 ? 0 : -1;
}

std::string SysCommandLineRest(int argc, char** argv) {
  std::string rest;
  for (int i = 1; i < argc; i++) {
    if (i > 1) rest += ' ';
    rest += argv[i];
  }
  return rest;
}
