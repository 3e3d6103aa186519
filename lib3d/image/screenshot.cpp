/*
 * Saves an image as a PNG under the first numbered name that cannot be opened for reading,
 * counting up from 0 on each call.
 */
#include <cstdio>
#include <strings.h>

#include "lib3d/image/png_writer.h"
#include "lib3d/image/screenshot.h"
#include "platform/sys/files.h"

namespace {

bool CanOpen(const std::string& path) {
  FILE* file = SysOpenFile(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace

std::string ScreenshotName(const char* prefix) {
  std::string stem = prefix ? prefix : "";
  // Drops the extension in any case, so "shot.PNG" yields "shot0000.png".
  if (stem.size() >= 4 && strcasecmp(stem.c_str() + stem.size() - 4, ".png") == 0) stem.resize(stem.size() - 4);
  for (unsigned long n = 0;; ++n) {
    std::string number = std::to_string(n);
    // Pads to four digits; from 10000 on the number simply gets longer.
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    std::string name = stem + number + ".png";
    if (!CanOpen(name)) return name;
  }
}

bool SaveScreenshot(const char* prefix, const CImage* image) {
  if (!image || !image->pixels) return false;
  return WritePng(ScreenshotName(prefix).c_str(), image, 1);
}
