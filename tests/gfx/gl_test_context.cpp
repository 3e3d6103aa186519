// The headless GL context and frame helpers of the pixel tests.
#include "tests/gfx/gl_test_context.h"

#include "platform/gfx/headless_gl.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace gfxtest {

// The final 0 tells setenv not to overwrite, so a thread count already in the environment wins.
// The variable has to be set before the context is created, because llvmpipe reads it when it
// starts up.
bool MakeGlContextCurrent(std::string* why) {
  // Few rasterizer threads: the suite runs many test programs side by side.
  setenv("LP_NUM_THREADS", "2", 0);
  return gfx::MakeHeadlessGlContextCurrent(why);
}

bool GlContextRequired() { return std::getenv("CI") != nullptr; }

// When the back buffer cannot be fetched or locked, the result is a 0×0 frame with no pixels, on
// which At() must not be called.
Frame ReadBackBuffer(d3d8::IDirect3DDevice8* device) {
  Frame f;
  d3d8::IDirect3DSurface8* back = nullptr;
  if (device->GetBackBuffer(0, d3d8::D3DBACKBUFFER_TYPE_MONO, &back) != d3d8::D3D_OK) return f;
  d3d8::D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  d3d8::D3DLOCKED_RECT lr;
  if (back->LockRect(&lr, nullptr, d3d8::D3DLOCK_READONLY) == d3d8::D3D_OK) {
    f.width = desc.Width;
    f.height = desc.Height;
    f.pixels.resize(size_t(f.width) * f.height);
    // Rows are copied one at a time because Pitch, the byte distance between surface rows, may
    // exceed width * 4, while Frame packs its rows tightly.
    for (unsigned y = 0; y < f.height; ++y)
      std::memcpy(&f.pixels[size_t(y) * f.width], static_cast<const uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch,
                  f.width * 4);
    back->UnlockRect();
  }
  // GetBackBuffer handed out a reference; keeping it would upset the reference counts the pixel
  // fixture checks in TearDown.
  back->Release();
  return f;
}

bool WritePng(const Frame& frame, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports later errors by jumping back to this setjmp, which then returns non-zero, so
  // creation and write failures share one cleanup path.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(frame.width) * 3);
  for (unsigned y = 0; y < frame.height; ++y) {
    for (unsigned x = 0; x < frame.width; ++x) {
      uint32_t c = frame.At(x, y);
      // PNG wants the bytes in R, G, B order: 0xFF336699 becomes 33 66 99, and alpha is dropped.
      row[x * 3] = uint8_t(c >> 16);
      row[x * 3 + 1] = uint8_t(c >> 8);
      row[x * 3 + 2] = uint8_t(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  return true;
}

::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance) {
  // Shifts 0, 8 and 16 compare blue, green and red; alpha is ignored. The tolerance is inclusive:
  // 0xFD against 0xFF passes with 2 and fails with 1.
  for (int shift = 0; shift < 24; shift += 8) {
    int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "colour 0x%06X, expected 0x%06X within %d", actual & 0xFFFFFF,
                    expected & 0xFFFFFF, tolerance);
      return ::testing::AssertionFailure() << buf;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace gfxtest
