// The renderer drawing for real on a GL context (Mesa llvmpipe, headless): 2D quads, a textured lit
// quad through the renderer's transforms, lights and texture manager, and a screenshot that libpng
// decodes to the frame's 5-6-5 colours, and a layer at a lower resolution. Every test writes its frame as a PNG beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// A layer at a quarter of the resolution: a rectangle drawn into it comes onto the screen
// softened, stretched and added to what was there, each pixel as the bilinear, edge-clamped
// sample of the softened target computed here; the next layer starts black; the draws after the
// layer reach the whole screen again. The rectangle is in the target's pixels, the colours as
// the engine packs them.
constexpr int kDivisor = 4, kTarget = kSize / kDivisor;
constexpr int kX0 = 4, kY0 = 5, kX1 = 12, kY1 = 9;
constexpr int kLayer[3] = {127, 63, 191};      // 0.5, 0.25, 0.75
constexpr int kBackground[3] = {63, 127, 31};  // 0.25, 0.5, 0.125

void DrawLayerBackground(CRender& r) {
  r.SetState(RS_DEPTH, 0);
  r.SetState(RS_BLEND, 0);
  r.BindTexture(kNoTexture);  // no texture reads as white: the vertex colour shows
  r.DrawQuad2D(0, 0, kSize, kSize, 0, 0, 1, 1, 0.25f, 0.5f, 0.125f);
}

// The target's texel: the rectangle's share of one channel, 0 or 1.
float Texel(int x, int y) {
  x = std::clamp(x, 0, kTarget - 1);
  y = std::clamp(y, 0, kTarget - 1);
  return x >= kX0 && x < kX1 && y >= kY0 && y < kY1 ? 1.0f : 0.0f;
}

// The softened target's texel: the mean of the target's square of four from (x, y), whose
// centre lies half a texel right of and below the texel's.
float Softened(int x, int y) {
  x = std::clamp(x, 0, kTarget - 1);
  y = std::clamp(y, 0, kTarget - 1);
  return 0.25f * (Texel(x, y) + Texel(x + 1, y) + Texel(x, y + 1) + Texel(x + 1, y + 1));
}

// The bilinear sample of the softened target under the centre of screen pixel (x, y).
float Stretched(int x, int y) {
  const float tx = (x + 0.5f) / kDivisor - 1.0f, ty = (y + 0.5f) / kDivisor - 1.0f;
  const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
  const float ax = tx - x0, ay = ty - y0;
  return (1 - ay) * ((1 - ax) * Softened(x0, y0) + ax * Softened(x0 + 1, y0)) +
         ay * ((1 - ax) * Softened(x0, y0 + 1) + ax * Softened(x0 + 1, y0 + 1));
}

uint32_t Expected(int x, int y) {
  const float share = Stretched(x, y);
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const int value = std::min(255, kBackground[c] + static_cast<int>(std::lround(share * kLayer[c])));
    out |= static_cast<uint32_t>(value) << (16 - 8 * c);
  }
  return out;
}

TEST_F(RendererPixels, ALayerAtAQuarterOfTheResolutionComesOnTheScreenStretchedAndAdded) {
  DrawLayerBackground(r());
  ASSERT_TRUE(r().BeginReducedLayer(kDivisor));
  r().SetState(RS_BLEND, 0);
  r().BindTexture(kNoTexture);
  // Screen quads inside a layer are in the target's pixels.
  r().DrawQuad2D(kX0, kY0, kX1 - kX0, kY1 - kY0, 0, 0, 1, 1, 0.5f, 0.25f, 0.75f);
  r().EndReducedLayer();
  // After the layer, a white square in the screen's last corner.
  r().SetState(RS_BLEND, 0);
  r().BindTexture(kNoTexture);
  r().DrawQuad2D(kSize - 8, kSize - 8, 8, 8, 0, 0, 1, 1, 1, 1, 1);
  const gfxtest::Frame frame = Finish();
  int lit = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint32_t expected = x >= kSize - 8 && y >= kSize - 8 ? 0xFFFFFFu : Expected(x, y);
      ASSERT_TRUE(ColourNear(frame.At(x, y) & 0xFFFFFF, expected, 2)) << x << "," << y;
      lit += Stretched(x, y) == 1.0f;
    }
  }
  // The middle of the rectangle holds its whole colour: a texel less on each side than the
  // rectangle's, then another to the stretch, (kX1 - kX0 - 2) x (kY1 - kY0 - 2) x 16 pixels.
  EXPECT_EQ(lit, (kX1 - kX0 - 2) * (kY1 - kY0 - 2) * kDivisor * kDivisor);
}

TEST_F(RendererPixels, TheNextLayerStartsBlack) {
  DrawLayerBackground(r());
  ASSERT_TRUE(r().BeginReducedLayer(kDivisor));
  r().DrawQuad2D(0, 0, kTarget, kTarget, 0, 0, 1, 1, 1, 1, 1);
  r().EndReducedLayer();
  r().SetState(RS_BLEND, 0);
  r().BindTexture(kNoTexture);
  r().DrawQuad2D(0, 0, kSize, kSize, 0, 0, 1, 1, 0.25f, 0.5f, 0.125f);
  ASSERT_TRUE(r().BeginReducedLayer(kDivisor));
  r().EndReducedLayer();
  const gfxtest::Frame frame = Finish();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_TRUE(ColourNear(frame.At(x, y) & 0xFFFFFF, 0x3F7F1F, 0)) << x << "," << y;
}

}  // namespace
