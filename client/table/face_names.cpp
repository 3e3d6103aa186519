#include "client/table/face_names.h"

#include <cstring>

bool IsSafeDataName(const char* name) {
  if (!name || name[0] == '\0' || name[0] == '.') return false;
  if (std::strstr(name, "..")) return false;
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string CardFaceFolder(const std::string& set, const std::string& languageFolder,
                           const std::string& tarotFolder) {
  if (set == "tarot") return "data\\cards\\tarot\\" + tarotFolder + "\\" + languageFolder + "\\";
  return "data\\cards\\" + set + "\\" + languageFolder + "\\";
}
