#include "common/user_folder.h"

#include <cstring>

#include "platform/sys/files.h"
#include "platform/sys/profile.h"

char GamePath[1024];

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

int ReadGamePath() {
  GetPrivateProfileWholeString("Path", "GamePath", ".\\", GamePath, sizeof GamePath, ".\\game.ini");
  MakeDirectories(GamePath);
  return std::strpbrk(GamePath, "/\\") ? 1 : 0;
}

int MakeDirectories(const char* path) {
  if (!path) return 0;
  char folder[1024];
  size_t length = strnlen(path, sizeof folder - 1);
  std::memcpy(folder, path, length);
  folder[length] = 0;

  char* separator = std::strpbrk(folder, "/\\");
  if (!separator) return 0;
  for (char* p = separator + 1; *p; ++p) {
    if (!IsSeparator(*p)) continue;
    const char kept = *p;
    *p = 0;
    SysMakeFolder(folder);
    *p = kept;
  }
  return 1;
}
