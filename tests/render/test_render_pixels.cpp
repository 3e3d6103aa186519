// The renderer drawing for real on a GL context (Mesa llvmpipe, headless): 2D quads, a textured lit
// quad through the renderer's transforms, lights and texture manager, and a screenshot that libpng
// decodes to the frame's 5-6-5 colours. Every test writes its frame as a PNG beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lib3d/render/camera.h"
#include "lib3d/render/texture_manager.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/image/libpng_oracle.h"
#include "tests/render/recording_renderer.h"
#include "tests/sys/temp_folder.h"

namespace {

using namespace d3d8;
using gfxtest::ColourNear;

constexpr int kSize = 64;

struct LitVertex {  // XYZ | NORMAL | TEX1
  float x, y, z, nx, ny, nz, u, v;
};

class RendererPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    UseOpenGLBackend();
    renderer = std::make_unique<CRender>();
    ASSERT_TRUE(AttachNewDevice(*renderer, kSize, kSize)) << LastRefusal();
    r().InitViewport();
    ASSERT_TRUE(r().BeginScene());
    r().Clear();
  }
  void TearDown() override {
    if (!renderer) return;
    r().FreeVideo();
    renderer.reset();
    EXPECT_EQ(LiveObjectCount(), 0);
  }
  CRender& r() { return *renderer; }

  gfxtest::Frame Finish(const std::string& suffix = "") {
    r().EndScene();
    gfxtest::Frame frame = gfxtest::ReadBackBuffer(r().device);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    gfxtest::WritePng(frame, std::string(info->test_suite_name()) + "." + info->name() + suffix + ".png");
    return frame;
  }

  std::unique_ptr<CRender> renderer;
};

// Every pixel against the colour of the first region (x0, y0, x1, y1, colour) holding it, else the
// background.
struct Region {
  int x0, y0, x1, y1;
  uint32_t colour;
};
void ExpectRegions(const gfxtest::Frame& frame, const std::vector<Region>& regions, uint32_t background,
                   int tolerance) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      uint32_t expected = background;
      for (const Region& region : regions) {
        if (x >= region.x0 && x < region.x1 && y >= region.y0 && y < region.y1) {
          expected = region.colour;
          break;
        }
      }
      ASSERT_TRUE(ColourNear(frame.At(x, y) & 0xFFFFFF, expected, tolerance)) << x << "," << y;
    }
  }
}

TEST_F(RendererPixels, QuadsCoverTheirPixelsAndBlendOverEachOther) {
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batched" : "drawn at once");
    r().SetState(RS_BATCH2D, batched ? 1 : 0);
    r().Clear();
    r().SetState(RS_DEPTH, 1);
    r().SetState(RS_BLEND, 0);
    r().BindTexture(kNoTexture);  // no texture reads as white: the vertex colour shows
    r().DrawQuad2D(10, 20, 30, 16, 0, 0, 1, 1, 1, 1, 1);
    // Over it, at the same depth, half a red quad: it still passes the depth test.
    r().SetState(RS_BLEND, 1);
    r().DrawQuad2DAlpha(25, 20, 15, 16, 0, 0, 1, 1, 1, 0, 0, 0.5f);
    const gfxtest::Frame frame = Finish();
    // Source alpha 127 / 255 of red over white: (255, 128, 128).
    ExpectRegions(frame, {{10, 20, 25, 36, 0xFFFFFF}, {25, 20, 40, 36, 0xFF8080}}, 0x000000, 1);
    ASSERT_TRUE(r().BeginScene());
  }
}

// A 2 x 2 texel checker on a quad facing the camera, lit by the ambient light alone, point sampled.
TEST_F(RendererPixels, TexturedLitQuadThroughTheRenderer) {
  const uint32_t texels[4] = {0xFFE03010, 0xFF20C040, 0xFF3060F0, 0xFFF0F0F0};
  std::vector<uint8_t> rgba;
  for (uint32_t t : texels) {
    rgba.insert(rgba.end(), {static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t),
                             static_cast<uint8_t>(t >> 24)});
  }
  const TextureId texture = r().CreateTexture(2, rgba.data(), 2, kTextureAlpha);

  r().focal = static_cast<float>(kSize);
  r().nearPlane = 100.0f;
  r().farPlane = 10000.0f;
  SetUpVector(0.0f, 1.0f, 0.0f);
  CCamera camera(0, 0, 500, 0, 0, 0);
  r().SetProjection();
  CMatrix view;
  r().SetView(camera.GetViewMatrix(view));
  CMatrix world;
  world.SetIdentity();
  r().SetWorld(world);

  r().SetState(RS_DEPTH, 1);
  r().SetState(RS_CULL, 0);
  r().SetState(RS_TEXTURE0, 1);
  r().SetState(RS_BLEND, 0);
  r().SetState(RS_SPECULAR, 0);
  r().SetState(RS_LIGHTING, 1);
  r().SetState(RS_FILTER, 86);
  r().BindTexture(texture);

  // The quad spans world x and y -200..200 at z 0; u grows with x, v downwards with y.
  const LitVertex quad[6] = {
      {-200, 200, 0, 0, 0, 1, 0, 0}, {200, 200, 0, 0, 0, 1, 1, 0},   {200, -200, 0, 0, 0, 1, 1, 1},
      {-200, 200, 0, 0, 0, 1, 0, 0}, {200, -200, 0, 0, 0, 1, 1, 1},  {-200, -200, 0, 0, 0, 1, 0, 1},
  };
  struct Case {
    float ambient;
    bool pointLight;
    float factor;
    const char* what;
    const char* suffix;
  } cases[] = {
      {1.0f, false, 1.0f, "full ambient shows the texture", ".full"},
      {0.2f, false, 0.2f, "a fifth of the ambient", ".fifth"},
      // A point light at the eye, lighting each vertex (at 574.46 from it, N.L = 500 / 574.46) with
      // attenuation 1 / (1 + 0.001 d): 0.87039 x 0.63514 = 0.5528 everywhere on the quad.
      {0.0f, true, 0.5528f, "a point light at the eye", ".light"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r().Clear();
    r().SetAmbient(c.ambient, c.ambient, c.ambient);
    if (c.pointLight) {
      r().SetPointLight(0, 0, 0, 500, 1, 1, 1, 0.001f, 10000);
      r().EnableLight(0);
    }
    r().device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    ASSERT_EQ(r().device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(LitVertex)), D3D_OK) << LastRefusal();
    const gfxtest::Frame frame = Finish(c.suffix);
    // At distance 500 the view's half height is 500 · 64 / (2 · 64) = 250: the quad covers
    // 64 · 400 / 500 = 51 pixels around the centre, each texel a quarter of it.
    const int quarter = 32 - 13, threeQuarters = 32 + 12;
    const int xs[2] = {quarter, threeQuarters}, ys[2] = {quarter, threeQuarters};
    for (int ty = 0; ty < 2; ++ty) {
      for (int tx = 0; tx < 2; ++tx) {
        const uint32_t t = texels[ty * 2 + tx];
        auto scale = [&](int shift) { return static_cast<uint32_t>(((t >> shift) & 0xFF) * c.factor + 0.5f) << shift; };
        const uint32_t expected = scale(16) | scale(8) | scale(0);
        EXPECT_TRUE(ColourNear(frame.At(xs[tx], ys[ty]) & 0xFFFFFF, expected, 3)) << tx << "," << ty;
      }
    }
    EXPECT_TRUE(ColourNear(frame.At(2, 2) & 0xFFFFFF, 0, 0));
    ASSERT_TRUE(r().BeginScene());
  }
}

TEST_F(RendererPixels, AScreenshotDecodesToTheFramesCutColours) {
  r().SetState(RS_BLEND, 0);
  r().BindTexture(kNoTexture);
  r().DrawQuad2D(0, 0, 32, 64, 0, 0, 1, 1, 1, 1, 1);
  r().DrawQuad2D(32, 0, 32, 32, 0, 0, 1, 1, 0.3f, 0.6f, 0.9f);
  const gfxtest::Frame frame = Finish();
  r().Present();
  ASSERT_EQ(r().device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &r().backBuffer), D3D_OK);
  TempFolder folder;
  r().Screenshot((folder / "shot").c_str());
  const std::string file = ReadFileText(folder / "shot0000.png");
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  ASSERT_TRUE(LibpngDecodeRgba(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &rgba, &width, &height));
  ASSERT_EQ(width, kSize);
  ASSERT_EQ(height, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint32_t pixel = frame.At(x, y);
      const uint8_t* decoded = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
      ASSERT_EQ(decoded[0], (pixel >> 16) & 0xF8) << x << "," << y;
      ASSERT_EQ(decoded[1], (pixel >> 8) & 0xFC) << x << "," << y;
      ASSERT_EQ(decoded[2], pixel & 0xF8) << x << "," << y;
    }
  }
  // White stores 248, 252, 248.
  EXPECT_EQ(rgba[0], 248);
  EXPECT_EQ(rgba[1], 252);
  EXPECT_EQ(rgba[2], 248);
}

}  // namespace
