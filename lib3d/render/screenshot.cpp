// CRenderer::Screenshot: the back buffer read back, converted by its format into RGB and written
// as a numbered PNG file.
#include <cstddef>
#include <new>

#include "lib3d/image/screenshot.h"
#include "lib3d/render/renderer.h"

using namespace d3d8;

namespace {

// One pixel of the locked row as R, G, B; false for a format the engine does not read.
bool ReadPixel(D3DFORMAT format, const uint8_t* row, int x, uint8_t* rgb) {
  switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8: {
      const uint8_t* p = row + x * 4;
      rgb[0] = p[2];
      rgb[1] = p[1];
      rgb[2] = p[0];
      return true;
    }
    case D3DFMT_R5G6B5: {
      const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
      rgb[0] = static_cast<uint8_t>((v >> 8) & 0xF8);
      rgb[1] = static_cast<uint8_t>((v >> 3) & 0xFC);
      rgb[2] = static_cast<uint8_t>((v & 31) * 8);
      return true;
    }
    case D3DFMT_X1R5G5B5: {
      const unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
      rgb[0] = static_cast<uint8_t>((v >> 7) & 0xF8);
      rgb[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
      rgb[2] = static_cast<uint8_t>((v & 31) * 8);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool CRenderer::Screenshot(const char* prefix) {
  if (!backBuffer || !prefix) return false;
  D3DSURFACE_DESC description{};
  if (backBuffer->GetDesc(&description) != D3D_OK || description.Width < 1 || description.Height < 1) return false;
  D3DLOCKED_RECT locked{};
  if (backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK || !locked.pBits) return false;

  const int width = static_cast<int>(description.Width);
  const int height = static_cast<int>(description.Height);
  CImage image;
  image.pixels = new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 4];
  bool readable = image.pixels != nullptr;
  for (int y = 0; readable && y < height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
    uint8_t* out = image.pixels + static_cast<size_t>(y) * width * 4;
    for (int x = 0; readable && x < width; ++x, out += 4) {
      readable = ReadPixel(description.Format, row, x, out);
      out[3] = 255;
    }
  }
  backBuffer->UnlockRect();
  image.width = width;
  image.height = height;
  const bool written = readable && SaveScreenshot(prefix, &image);
  FreeImage(&image);
  return written;
}
