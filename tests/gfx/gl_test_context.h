// Test support for pixel tests on a real GL context: a headless EGL surfaceless context (Mesa
// llvmpipe), a device on the OpenGL backend, back-buffer read-back and PNG frames for a look.
// A test that needs GL starts with REQUIRE_GL_CONTEXT(): it skips with a message when no context
// can be made, and fails instead when the environment variable CI is set.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/d3d8.h"
#include "tests/gfx/windowed_parameters.h"

namespace gfxtest {

// Makes the process's headless GL context current (created on first use); false with why set.
bool MakeGlContextCurrent(std::string* why);
// Whether a missing context is a failure (the CI variable is set).
bool GlContextRequired();

#define REQUIRE_GL_CONTEXT()                                        \
  do {                                                              \
    std::string why_gl_;                                            \
    if (!::gfxtest::MakeGlContextCurrent(&why_gl_)) {               \
      if (::gfxtest::GlContextRequired()) FAIL() << why_gl_;        \
      GTEST_SKIP() << "no GL context: " << why_gl_;                 \
    }                                                               \
  } while (0)

// The back buffer as 0xAARRGGBB values, top row first, read through LockRect(READONLY).
struct Frame {
  unsigned width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(unsigned x, unsigned y) const { return pixels[size_t(y) * width + x]; }
};
Frame ReadBackBuffer(d3d8::IDirect3DDevice8* device);

// Writes the frame as an RGB PNG (for a look at what a test drew); false when it cannot.
bool WritePng(const Frame& frame, const std::string& path);

// Channel-wise comparison with a tolerance, for EXPECT_PRED_FORMAT-style messages.
::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance);

}  // namespace gfxtest
