// The intro drawn on llvmpipe with the game folder's images and our outline: the solid logo
// against a reference computed here (projection, sphere-map uv and bilinear texel), a mid-spin
// frame for a look, and the black last frame.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "client/logo/logo_intro.h"
#include "client/logo/logo_scene.h"
#include "client/logo/logo_scripts.h"
#include "lib3d/image/image.h"
#include "lib3d/image/png_reader.h"
#include "lib3d/render/render.h"
#include "platform/gfx/backend.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/render/recording_renderer.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Projected {
  float x, y, w;  // screen pixels, clip w
};

class LogoPixels : public ::testing::Test {
 public:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(GAME_FOLDER), 0);  // the intro reads data/logo/ from the game folder
    d3d8::UseOpenGLBackend();
    renderer = std::make_unique<CRender>();
    ASSERT_TRUE(AttachNewDevice(*renderer, kWidth, kHeight)) << d3d8::LastRefusal();
    CRender& r = *renderer;
    // The client's scene defaults before the intro.
    SetUpVector(0, 1, 0);
    r.focal = static_cast<float>(r.Width);
    r.InitViewport();
    const int states[][2] = {{RS_DEPTH, 1},    {RS_CULL, 1},     {RS_CULL, 5},     {RS_TEXTURE0, 1}, {RS_TEXTURE1, 1},
                             {RS_BLEND, 1},    {RS_LIGHTING, 1}, {RS_SPECULAR, 1}, {RS_OPTION_K, 51}};
    for (const auto& s : states) r.SetState(s[0], s[1]);
    r.EnableLight(0);
    r.SetState(RS_DEPTH, 1);
    LogoInit(&r);
    ASSERT_TRUE(CurrentLogoScene());
  }
  void TearDown() override {
    LogoRelease();
    if (renderer) renderer->FreeVideo();
    renderer.reset();
    if (previous[0]) { EXPECT_EQ(chdir(previous), 0); }
  }

  // Draws one frame of the chosen layers at t = 0 and reads it back before it is presented.
  gfxtest::Frame Draw(unsigned layers, const std::string& name) {
    CRender& r = *renderer;
    LogoStep(0.0f, layers);
    gfxtest::Frame frame = gfxtest::ReadBackBuffer(r.device);
    gfxtest::WritePng(frame, std::string(previous) + "/" + name + ".png");
    return frame;
  }

  Projected Project(const CVector3& p, const CMatrix& world) {
    CMatrix wv, wvp;
    MatrixMultiply(&wv, &world, &view);
    MatrixMultiply(&wvp, &wv, &projection);
    const float* m = wvp.m;
    const float cx = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    const float cy = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
    const float cw = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    return Projected{(cx / cw + 1.0f) * 0.5f * kWidth, (1.0f - cy / cw) * 0.5f * kHeight, cw};
  }
  void ReadDeviceMatrices() {
    renderer->device->GetTransform(d3d8::D3DTS_VIEW, reinterpret_cast<d3d8::D3DMATRIX*>(&view));
    renderer->device->GetTransform(d3d8::D3DTS_PROJECTION, reinterpret_cast<d3d8::D3DMATRIX*>(&projection));
  }

  char previous[PATH_MAX] = {};
  std::unique_ptr<CRender> renderer;
  CMatrix view, projection;
};

uint32_t Bilinear(const CImage& image, float u, float v) {
  const float fx = std::fmin(std::fmax(u * image.width - 0.5f, 0.0f), image.width - 1.0f);
  const float fy = std::fmin(std::fmax(v * image.height - 0.5f, 0.0f), image.height - 1.0f);
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
  const float ax = fx - x0, ay = fy - y0;
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    auto at = [&](int x, int y) { return static_cast<float>(image.pixels[4 * (y * image.width + x) + c]); };
    const float value = (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x1, y0)) + ay * ((1 - ax) * at(x0, y1) + ax * at(x1, y1));
    out |= static_cast<uint32_t>(std::lround(value)) << (16 - 8 * c);
  }
  return out;
}

float EdgeFunction(const Projected& a, const Projected& b, float x, float y) {
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// The solid logo alone: pixels well inside one front-facing face show the sphere-mapped texel.
void CheckSolid(LogoPixels& test, float spin, const gfxtest::Frame& frame, int* checked) {
  LogoScene& scene = *CurrentLogoScene();
  CMatrix world;
  world.SetIdentity();
  world.RotateXYZDegrees(0, spin, 0);
  CImage images[kLogoMaterials];
  const char* files[kLogoMaterials] = {"data/logo/env.png", "data/logo/env1.png", "data/logo/env2.png"};
  for (int m = 0; m < kLogoMaterials; ++m) ASSERT_TRUE(ReadPng(files[m], &images[m], 0));
  // Every front-facing face on screen (clockwise on screen, as counter-clockwise ones are culled).
  struct ScreenFace {
    Projected p[3];
    CVector3 n[3];
    int material;
  };
  std::vector<ScreenFace> faces;
  for (int m = 0; m < kLogoMaterials; ++m) {
    const CObject3D& mesh = scene.materialMeshes[m];
    for (int32_t f = 0; f < mesh.faceCount; ++f) {
      ScreenFace s{};
      s.material = m;
      for (int k = 0; k < 3; ++k) {
        const CVertex3D& v = mesh.vertices[mesh.faces[f].indices[k]];
        s.p[k] = test.Project(v.position, world);
        CVector3 n;
        const CVector3 zero{0, 0, 0};
        CVector3 origin, tip;
        TransformPoint(&origin, &zero, &world);
        TransformPoint(&tip, &v.normal, &world);
        n = CVector3{tip.x - origin.x, tip.y - origin.y, tip.z - origin.z};
        s.n[k] = n;
      }
      if (EdgeFunction(s.p[0], s.p[1], s.p[2].x, s.p[2].y) > 0) faces.push_back(s);
    }
  }
  std::vector<bool> lit(static_cast<size_t>(kWidth) * kHeight, false);
  int found = 0;
  for (size_t i = 0; i < faces.size() && found < 12; i += faces.size() / 600 + 1) {
    const ScreenFace& s = faces[i];
    const float x = std::floor((s.p[0].x + s.p[1].x + s.p[2].x) / 3) + 0.5f;
    const float y = std::floor((s.p[0].y + s.p[1].y + s.p[2].y) / 3) + 0.5f;
    if (x < 2 || y < 2 || x > kWidth - 2 || y > kHeight - 2) continue;
    // At least 2 pixels inside its three edges, and inside no other front face.
    bool inside = true;
    float e[3];
    for (int k = 0; k < 3; ++k) {
      const Projected& a = s.p[k];
      const Projected& b = s.p[(k + 1) % 3];
      e[k] = EdgeFunction(a, b, x, y);
      const float length = std::hypot(b.x - a.x, b.y - a.y);
      inside = inside && e[k] / length >= 2.0f;
    }
    if (!inside) continue;
    bool alone = true;
    for (size_t j = 0; j < faces.size() && alone; ++j) {
      if (j == i) continue;
      const ScreenFace& o = faces[j];
      bool in = true;
      for (int k = 0; k < 3; ++k) in = in && EdgeFunction(o.p[k], o.p[(k + 1) % 3], x, y) >= -1.5f * std::hypot(o.p[(k + 1) % 3].x - o.p[k].x, o.p[(k + 1) % 3].y - o.p[k].y);
      alone = !in;
    }
    if (!alone) continue;
    // Perspective-correct barycentrics: edge weights over clip w.
    const float l0 = e[1], l1 = e[2], l2 = e[0];
    const float q0 = l0 / s.p[0].w, q1 = l1 / s.p[1].w, q2 = l2 / s.p[2].w, q = q0 + q1 + q2;
    float u = 0, v = 0;
    const float qs[3] = {q0, q1, q2};
    for (int k = 0; k < 3; ++k) {
      u += qs[k] / q * (0.5f + 0.5f * s.n[k].x);
      v += qs[k] / q * (0.5f + 0.5f * s.n[k].y);
    }
    const uint32_t expected = Bilinear(images[s.material], u, v);
    EXPECT_TRUE(gfxtest::ColourNear(frame.At(static_cast<unsigned>(x), static_cast<unsigned>(y)), expected, 3))
        << "face of material " << s.material << " at " << x << ", " << y << " uv " << u << ", " << v;
    ++found;
  }
  *checked = found;
  for (CImage& image : images) FreeImage(&image);
}

TEST_F(LogoPixels, SolidLogoShowsItsSphereMap) {
  for (float spin : {0.0f, 300.0f}) {
    SCOPED_TRACE(spin);
    LogoScene& scene = *CurrentLogoScene();
    scene.spin = spin;
    scene.intensity = spin / 720.0f;
    scene.cameraZ = 3.0f * scene.intensity - 3.1f;
    if (spin == 0.0f) scene.cameraZ = -3.1f;
    scene.fade = 256.0f;
    gfxtest::Frame frame = Draw(kLayerSolid, "logo_solid_" + std::to_string(static_cast<int>(spin)));
    ReadDeviceMatrices();
    int checked = 0;
    CheckSolid(*this, spin, frame, &checked);
    EXPECT_GE(checked, 8);
    // The corners stay black.
    EXPECT_TRUE(gfxtest::ColourNear(frame.At(1, 1), 0xFF000000u, 0));
    EXPECT_TRUE(gfxtest::ColourNear(frame.At(kWidth - 2, kHeight - 2), 0xFF000000u, 0));
  }
}

TEST_F(LogoPixels, OrientationOfTheOutline) {
  // At rest the outline's +x is screen-right and its +y screen-down: the P's stem stands on the
  // left, the heart in the upper right.
  LogoScene& scene = *CurrentLogoScene();
  scene.spin = 0.0f;
  scene.intensity = 0.0f;
  scene.cameraZ = -3.1f;
  gfxtest::Frame frame = Draw(kLayerSolid, "logo_orientation");
  const float focal = static_cast<float>(kWidth * 768 / 1024);
  auto screen = [&](float x, float y) {
    return std::pair<unsigned, unsigned>(static_cast<unsigned>(kWidth / 2 + x * focal / 3.1f),
                                         static_cast<unsigned>(kHeight / 2 + y * focal / 3.1f));
  };
  // The top of the l's loop (material 0) and of the heart (material 2), from our outline.
  const LogoContourList contours = BuildLogoContours();
  CVector3 stem = contours[1].points[0];
  for (const CVector3& p : contours[1].points) if (p.y < stem.y) stem = p;
  CVector3 heart = contours[4].points[0];
  for (const CVector3& p : contours[4].points) if (p.y < heart.y) heart = p;  // its top lobe
  ASSERT_LT(stem.x, -0.1f);
  ASSERT_GT(heart.x, 0.2f);
  ASSERT_LT(heart.y, -0.2f);
  const auto [sx, sy] = screen(stem.x, stem.y);
  const auto [hx, hy] = screen(heart.x, heart.y);
  EXPECT_FALSE(gfxtest::ColourNear(frame.At(sx, sy), 0xFF000000u, 8)) << sx << "," << sy;
  EXPECT_FALSE(gfxtest::ColourNear(frame.At(hx, hy), 0xFF000000u, 8)) << hx << "," << hy;
  // Their mirror images are empty.
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(kWidth - sx, sy), 0xFF000000u, 0));
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(hx, kHeight - hy), 0xFF000000u, 0));
}

// A glow of that radius in pixels around the screen's middle: at its brightest there, half as
// bright halfway out, a fifth at four fifths, nothing beyond its radius.
void ExpectRoundGlow(const gfxtest::Frame& frame, float radius) {
  auto grey = [&](float dx, float dy) {
    return static_cast<int>(frame.At(static_cast<unsigned>(kWidth / 2 + dx), static_cast<unsigned>(kHeight / 2 + dy)) & 0xFF);
  };
  const int centre = grey(0, 0);
  EXPECT_GT(centre, 100);
  for (float angle : {0.0f, 0.785f, 1.571f, 2.356f, 3.927f}) {
    SCOPED_TRACE(angle);
    const float c = std::cos(angle), s = std::sin(angle);
    EXPECT_NEAR(grey(0.5f * radius * c, 0.5f * radius * s), centre / 2, 6);
    EXPECT_NEAR(grey(0.8f * radius * c, 0.8f * radius * s), centre / 5, 10);
    EXPECT_EQ(grey(1.1f * radius * c, 1.1f * radius * s), 0);
  }
}

// A star near the camera, under the ambient light the client's video start gives: round, at its
// brightest in the middle, half as bright halfway out, nothing beyond its radius.
TEST_F(LogoPixels, AStarIsARoundGlowFadingToItsRim) {
  LogoScene& scene = *CurrentLogoScene();
  renderer->SetAmbient(0.8f, 0.8f, 0.8f);
  scene.spin = 720.0f * 2.8f / 3.0f;  // the timeline puts the camera at -0.3
  for (CVector3& star : scene.stars) star = CVector3{2.9f, 2.9f, 2.9f};  // out of sight
  scene.stars[0] = CVector3{0.0f, 0.0f, 0.0f};
  gfxtest::Frame frame = Draw(kLayerStars, "logo_star");
  ExpectRoundGlow(frame, 0.02f / 0.3f * static_cast<float>(kWidth * 768 / 1024));
}

// A bolt struck at one point before the camera: its strip has no width, its ends glow as one
// round light, at its brightest in the middle, half as bright halfway out, nothing beyond its
// radius (a tenth of a unit), as the star's glow.
TEST_F(LogoPixels, BoltEndsGlowRoundAndFadeToTheirRim) {
  renderer->SetAmbient(0.8f, 0.8f, 0.8f);
  LogoScene& scene = *CurrentLogoScene();
  scene.spin = 720.0f * 2.0f / 3.0f;  // the camera at -1.1
  const CVector3 point{0.0f, 0.0f, 0.0f}, aside{50.0f, 50.0f, 0.0f};
  scene.bolts.assign(kLogoMaxBolts, Bolt{aside, aside, 1.0f, 0, 0.0f});  // out of sight; full: none comes
  scene.bolts[0] = Bolt{point, point, 0.45f, 0, 0.0f};
  gfxtest::Frame frame = Draw(kLayerBolts, "logo_bolt_ends");
  ExpectRoundGlow(frame, 0.1f / 1.1f * static_cast<float>(kWidth * 768 / 1024));
  EXPECT_LT(frame.At(kWidth / 2, kHeight / 2) & 0xFF, 250u);  // not clipped at white
}

// The echoes, the bolts' ends, the shafts and the glow drawn at a quarter of the resolution,
// softened and stretched: frames through the spin beside the same frames with all of it at full
// resolution. The sums of light are the same, only the finest streaks and the edges soften.
TEST_F(LogoPixels, SoftLightAtAQuarterOfTheResolutionKeepsTheFrame) {
  renderer->SetAmbient(0.8f, 0.8f, 0.8f);
  LogoScene& scene = *CurrentLogoScene();
  while (scene.bolts.size() < kLogoMaxBolts) LogoStep(0.0f, 0);  // no bolt comes or goes from here on
  for (float spin : {650.0f, 360.0f, 120.0f}) {
    SCOPED_TRACE(spin);
    scene.spin = spin;
    scene.intensity = spin / 720.0f;
    scene.cameraZ = 3.0f * scene.intensity - 3.1f;
    gfxtest::Frame frames[2];
    for (int k = 0; k < 2; ++k) {
      scene.softLightDivisor = k == 0 ? 1 : kLogoSoftLightDivisor;
      std::srand(5);  // the same jumps of the first echo
      frames[k] = Draw(kAllLayers, "logo_soft_light_" + std::to_string(static_cast<int>(spin)) + (k ? "_reduced" : "_full"));
    }
    double difference = 0, sum[2] = {};
    size_t far = 0;
    for (size_t i = 0; i < frames[0].pixels.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((frames[0].pixels[i] >> shift) & 0xFF);
        const int b = static_cast<int>((frames[1].pixels[i] >> shift) & 0xFF);
        difference += std::abs(a - b);
        sum[0] += a;
        sum[1] += b;
        far += std::abs(a - b) > 48;
      }
    }
    const double channels = 3.0 * frames[0].pixels.size();
    EXPECT_LT(difference / channels, 4.0);
    EXPECT_NEAR(sum[0] / channels, sum[1] / channels, 1.0);
    EXPECT_LT(far / channels, 0.005);
    EXPECT_NE(frames[0].pixels, frames[1].pixels);  // the layer was drawn apart
  }
  scene.softLightDivisor = kLogoSoftLightDivisor;
}

// The echoes alone in the quarter-resolution layer, faded towards their silhouettes and, with
// their echo buffers taken away, unfaded: the steps the softened stretch leaves at their edges
// (jumps of more than 12 between neighbouring pixels in the brightest channel) are fewer than a
// quarter as many once faded, and most of their light stays. (Near 650 degrees, where the two echoes
// fill the screen seen almost edge-on and add up to white, the fade takes off only a third of
// the steps.)
TEST_F(LogoPixels, EchoesFadeTowardsTheirEdgesSoTheStretchedLayerShowsNoSteps) {
  renderer->SetAmbient(0.8f, 0.8f, 0.8f);
  LogoScene& scene = *CurrentLogoScene();
  ASSERT_TRUE(scene.echoBuffers[0] && scene.echoBuffers[1] && scene.echoBuffers[2]);
  for (float spin : {700.0f, 540.0f, 360.0f}) {
    SCOPED_TRACE(spin);
    scene.spin = spin;
    scene.intensity = spin / 720.0f;
    scene.cameraZ = 3.0f * scene.intensity - 3.1f;
    size_t steps[2] = {};
    double sum[2] = {};
    for (int k = 0; k < 2; ++k) {
      CVertexBuffer* echoes[kLogoMaterials];
      std::copy(std::begin(scene.echoBuffers), std::end(scene.echoBuffers), echoes);
      if (k == 1) std::fill(std::begin(scene.echoBuffers), std::end(scene.echoBuffers), nullptr);
      std::srand(5);  // the same jumps of the first echo
      const gfxtest::Frame frame =
          Draw(kLayerEchoes, "logo_echo_edges_" + std::to_string(static_cast<int>(spin)) + (k ? "_unfaded" : "_faded"));
      std::copy(echoes, echoes + kLogoMaterials, scene.echoBuffers);
      auto red = [&](int x, int y) {  // the brightest channel: the echoes are red and pink
        const uint32_t p = frame.At(x, y);
        return static_cast<int>(std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}));
      };
      for (int y = 0; y + 1 < kHeight; ++y) {
        for (int x = 0; x + 1 < kWidth; ++x) {
          steps[k] += std::abs(red(x + 1, y) - red(x, y)) > 12;
          steps[k] += std::abs(red(x, y + 1) - red(x, y)) > 12;
          sum[k] += red(x, y);
        }
      }
    }
    EXPECT_GT(steps[1], 200u);  // the unfaded edges do step
    EXPECT_LT(steps[0] * 4, steps[1]);
    EXPECT_GT(sum[0], 0.6 * sum[1]);
  }
}

// The brightest channel of a frame's pixel.
int Brightest(const gfxtest::Frame& frame, int x, int y) {
  const uint32_t p = frame.At(x, y);
  return static_cast<int>(std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}));
}

// The shafts alone as the intro draws them, both windings in one pass: at full resolution the
// frame of the glow script's two culled passes; in the softened quarter-resolution layer no jump
// between neighbouring pixels' brightest channels larger than 40 levels along their edges, where
// at full resolution they jump by more than 100, and the same light within 3 %.
TEST_F(LogoPixels, ShaftsInOnePassAreTheTwoPassesAndShowNoStepInTheSoftenedLayer) {
  renderer->SetAmbient(0.8f, 0.8f, 0.8f);
  for (float spin : {650.0f, 540.0f, 360.0f, 180.0f}) {
    SCOPED_TRACE(spin);
    const struct {
      const char* script;
      int divisor;
      const char* name;
    } kinds[] = {{kLogoShaftScript, 1, "full"}, {kLogoGlowScript, 1, "two_passes"}, {kLogoShaftScript, kLogoSoftLightDivisor, "reduced"}};
    gfxtest::Frame frames[3];
    for (int k = 0; k < 3; ++k) {
      LogoSources sources = DefaultLogoSources();
      sources.glowScript = kinds[k].script;
      LogoInitFrom(renderer.get(), sources);
      LogoScene& scene = *CurrentLogoScene();
      ASSERT_TRUE(scene.edgeBuffer);
      scene.spin = spin;
      scene.intensity = spin / 720.0f;
      scene.cameraZ = 3.0f * scene.intensity - 3.1f;
      scene.softLightDivisor = kinds[k].divisor;
      frames[k] = Draw(kLayerShafts, "logo_shafts_" + std::to_string(static_cast<int>(spin)) + "_" + kinds[k].name);
    }
    const size_t differing = std::inner_product(frames[0].pixels.begin(), frames[0].pixels.end(), frames[1].pixels.begin(),
                                                size_t{0}, std::plus<>(), std::not_equal_to<>());
    int largest[3] = {};
    double sum[3] = {};
    for (int k = 0; k < 3; ++k) {
      for (int y = 0; y + 1 < kHeight; ++y) {
        for (int x = 0; x + 1 < kWidth; ++x) {
          const int v = Brightest(frames[k], x, y);
          largest[k] = std::max({largest[k], std::abs(Brightest(frames[k], x + 1, y) - v), std::abs(Brightest(frames[k], x, y + 1) - v)});
          sum[k] += v;
        }
      }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(largest[0], 100);
    EXPECT_LE(largest[2], 40);
    EXPECT_NEAR(sum[2], sum[0], 0.03 * sum[0]);
  }
}

TEST_F(LogoPixels, MidSpinFrameAndTheBlackEnd) {
  std::srand(11);
  for (int frame = 0; frame < 100; ++frame) LogoStep(0.5f, 0);  // 250 degrees on, bolts alive
  gfxtest::Frame mid = Draw(kAllLayers, "logo_mid_spin");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  size_t lit = 0;
  for (uint32_t p : mid.pixels) lit += (p & 0xFFFFFFu) != 0;
  EXPECT_GT(lit, mid.pixels.size() / 20);
  for (int frame = 0; frame < 150; ++frame) LogoStep(0.5f, 0);  // late in the spin, for a look
  gfxtest::Frame late = Draw(kAllLayers, "logo_late_spin");
  EXPECT_NE(late.pixels, mid.pixels);
  LogoScene& scene = *CurrentLogoScene();
  scene.spin = 0.0f;
  scene.fade = 0.0f;
  gfxtest::Frame last = Draw(kAllLayers, "logo_last");
  for (uint32_t p : last.pixels) ASSERT_EQ(p & 0xFFFFFFu, 0u);
}

}  // namespace
