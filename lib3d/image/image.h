// The engine's in-memory picture: what the PNG reader fills and the writers take.
#pragma once

#include <cstdint>

// Largest width and height, in pixels, that the PNG codec reads or writes.
constexpr int kMaxPngSide = 16384;

struct CImage {
  // RGBA, 4 bytes a pixel (R first), rows top to bottom, each row exactly width pixels.
  // Allocated with new[]; the owner frees it (FreeImage).
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t hasAlpha = 0;  // 1 when the file's pixels carry alpha
  int32_t grey = 0;      // 1 when the file was a grey image; its pixels are still RGBA
};

// Frees the pixels and empties the image.
void FreeImage(CImage* image);
