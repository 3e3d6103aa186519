#include "platform/sys/files.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace {
std::string SlashPath(const char* path) {
  std::string mapped(path);
  for (char& c : mapped)
    if (c == '\\') c = '/';
  return mapped;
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
