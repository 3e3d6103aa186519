#include "platform/sys/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/process.h"

namespace {
std::string SlashPath(const char* path) {
  std::string mapped(path);
  for (char& c : mapped)
    if (c == '\\') c = '/';
  return mapped;
}

// The first executable file of that name in the folders of PATH; empty when none.
std::string FindInPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::string();
}
}  // namespace

FILE* SysOpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // 'e': close-on-exec, so that programs we start inherit no open file.
  return std::fopen(SlashPath(path).c_str(), (std::string(mode) + "e").c_str());
}

int SysMakeFolder(const char* path) {
  if (!path) return -1;
  const std::string mapped = SlashPath(path);
  if (mkdir(mapped.c_str(), 0755) == 0) return 0;
  struct stat info;
  return errno == EEXIST && stat(mapped.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : -1;
}

int SysShellOpen(const char* path) {
  if (!path) return -1;
  char absolute[PATH_MAX];
  if (!realpath(SlashPath(path).c_str(), absolute)) return -1;
  const std::string viewer = FindInPath("xdg-open");
  if (viewer.empty()) return -1;
  return SysStartProgram(viewer.c_str(), absolute);
}
