// Screenshot files: numbered names after the caller's prefix, written as 5-6-5 RGB PNG.
#pragma once

#include <string>

#include "lib3d/image/image.h"

// The prefix without a trailing ".png" (any case), followed by the first number n = 0, 1, 2,
// ... written with at least four digits under which no file can be opened for reading, and
// ".png": "shot0000.png", then "shot0001.png", ..., "shot9999.png", "shot10000.png".
std::string ScreenshotName(const char* prefix);

// Writes image (RGBA) under ScreenshotName(prefix) through WritePng with filter Sub.
// False when the image is empty or the file cannot be written.
bool SaveScreenshot(const char* prefix, const CImage* image);
