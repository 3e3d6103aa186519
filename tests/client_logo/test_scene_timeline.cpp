// The intro's timeline, events, bolts and stars on the recording device, with t driven by the
// test or by the frame timer on a fake clock.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "client/timer.h"
#include "tests/client_logo/logo_fixture.h"

namespace {

using logotest::LogoOnRecording;

// Frames at t until the intro reports its end, at most limit.
int FramesUntilDone(float t, unsigned layers, int limit = 2000) {
  for (int frame = 1; frame <= limit; ++frame)
    if (LogoStep(t, layers)) return frame;
  return -1;
}

TEST_F(LogoOnRecording, FiftyFramesASecondSpinThenFade) {
  Start();
  for (int frame = 1; frame <= 288; ++frame) ASSERT_FALSE(LogoStep(0.5f, 0)) << frame;
  EXPECT_EQ(Scene().spin, 0.0f);
  EXPECT_EQ(Scene().fade, 256.0f);
  for (int frame = 289; frame <= 416; ++frame) ASSERT_FALSE(LogoStep(0.5f, 0)) << frame;
  EXPECT_EQ(Scene().fade, 0.0f);
  recording->Forget();
  EXPECT_TRUE(LogoStep(0.5f, kLayerFade));
  // The last frame is drawn: a black quad over the screen at full alpha.
  const std::vector<d3d8::RecordedCall>& calls = recording->log.calls;
  bool blackQuad = false;
  for (const d3d8::RecordedCall& call : calls) {
    if (call.text.rfind("DrawPrimitiveUP", 0) != 0 || call.data.size() < 4 * 28) continue;
    uint32_t colour;
    std::memcpy(&colour, call.data.data() + 16, 4);  // x, y, z, rhw, then the colour
    blackQuad = blackQuad || colour == 0xFF000000u;
  }
  EXPECT_TRUE(blackQuad);
  EXPECT_EQ(Count("Present"), 1u);
}

TEST_F(LogoOnRecording, CameraKeepsTheDepthOfTheUnclampedIntensity) {
  Start();
  Scene().spin = 1.0f;
  LogoStep(0.5f, 0);
  EXPECT_FLOAT_EQ(Scene().cameraZ, -3.10625f);
  EXPECT_EQ(Scene().spin, 0.0f);
  EXPECT_EQ(Scene().intensity, 0.0f);
  LogoStep(0.5f, 0);
  EXPECT_FLOAT_EQ(Scene().cameraZ, -3.10625f);
}

TEST_F(LogoOnRecording, LostDeviceEndsOnTheSameFrame) {
  Start();
  d3d8::LoseDevice(recording->renderer->device, 1 << 30);
  EXPECT_EQ(FramesUntilDone(0.5f, kAllLayers), 417);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  EXPECT_EQ(Count("DrawPrimitive"), 0u);
}

TEST_F(LogoOnRecording, StallKeepsEverythingInRange) {
  Start();
  LogoStep(0.5f, 0);
  LogoStep(200.0f, kLayerStars);
  for (const CVector3& star : Scene().stars) {
    ASSERT_GE(star.z, -3.0f);
    ASSERT_LT(star.z, 3.0f);
    ASSERT_TRUE(std::isfinite(star.x) && std::isfinite(star.y));
  }
  EXPECT_EQ(Scene().spin, 0.0f);
  EXPECT_EQ(Scene().intensity, 0.0f);
  EXPECT_TRUE(std::isfinite(Scene().cameraZ));
  LogoStep(1000.0f, 0);
  EXPECT_EQ(Scene().fade, 0.0f);
  for (const Bolt& bolt : Scene().bolts) {
    EXPECT_TRUE(std::isfinite(bolt.life) && std::isfinite(bolt.age));
    EXPECT_GE(bolt.seed, 0);
    EXPECT_LT(bolt.seed, kBoltRandomCount);
  }
  EXPECT_EQ(Scene().bolts.size(), 1u);  // every old bolt died, one new one
}

TEST_F(LogoOnRecording, StarsWrapAndDim) {
  Start();
  LogoScene& scene = Scene();
  scene.stars[0] = CVector3{0, 0, -2.98f};
  scene.stars[1] = CVector3{0, 0, -1000.0f};
  MoveStars(scene, 0.5f);
  EXPECT_NEAR(scene.stars[0].z, 2.97f, 1e-5f);
  EXPECT_GE(scene.stars[1].z, -3.0f);
  EXPECT_LT(scene.stars[1].z, 3.0f);
}

// The 1,500 stars are one draw of two triangles each, textured with the glow's fade, and leave
// the states the drawing after them expects: no depth test, no texture, no blending.
TEST_F(LogoOnRecording, StarsAreOneDrawOfTwoTrianglesEach) {
  Start();
  ASSERT_NE(Scene().starField, nullptr);
  EXPECT_TRUE(recording->renderer->IsTextureValid(Scene().starGlow));
  recording->Forget();
  LogoStep(0.0f, kLayerStars);
  const std::vector<std::string> calls = recording->log.Lines();
  const std::vector<std::string> draws = recording->log.Lines("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0], "DrawIndexedPrimitive(TRIANGLELIST, 0, " + std::to_string(4 * kLogoStarCount) + ", 0, " +
                          std::to_string(2 * kLogoStarCount) + ")");
  const auto draw = std::find(calls.begin(), calls.end(), draws[0]);
  const auto last = [&](const std::string& prefix) {
    std::string found;
    for (auto it = calls.begin(); it != draw; ++it)
      if (it->rfind(prefix, 0) == 0) found = *it;
    return found;
  };
  EXPECT_EQ(last("SetRenderState(ZENABLE"), "SetRenderState(ZENABLE, 0)");
  EXPECT_EQ(last("SetRenderState(DESTBLEND"), "SetRenderState(DESTBLEND, ONE)");
  EXPECT_EQ(last("SetTexture(0"), "SetTexture(0, tex#" + std::to_string(Scene().starGlow + 1) + ")");
  // The stars' whole draw mode: none of it is left to what the frame drew before.
  EXPECT_EQ(last("SetRenderState(CULLMODE"), "SetRenderState(CULLMODE, CCW)");
  EXPECT_EQ(last("SetRenderState(ALPHABLENDENABLE"), "SetRenderState(ALPHABLENDENABLE, 1)");
  EXPECT_EQ(last("SetRenderState(SRCBLEND"), "SetRenderState(SRCBLEND, SRCALPHA)");
}

// Sub-millisecond frames through the frame timer: the intro still ends after about 8.3 s.
TEST_F(LogoOnRecording, ShortFramesThroughTheTimerEndOnTime) {
  static uint64_t now;
  now = 1000000000ull;
  FrameTimer.clock = [] { return now; };
  Start();
  d3d8::LoseDevice(recording->renderer->device, 1 << 30);  // nothing drawn: only the timeline runs
  const uint64_t start = now;
  int frames = 0;
  do {
    now += 300000;  // 0.3 ms
    ++frames;
    recording->Forget();
  } while (!LogoFrame() && frames < 100000);
  const double seconds = static_cast<double>(now - start) / 1e9;
  FrameTimer.clock = nullptr;
  EXPECT_GT(seconds, 7.9);
  EXPECT_LT(seconds, 8.6);
}

TEST_F(LogoOnRecording, KeyReleaseEndsBeforeAnyDraw) {
  logotest::SdlEvents sdl;
  ASSERT_TRUE(sdl.ok) << SDL_GetError();
  Start();
  sdl.Push(SDL_KEYUP);
  sdl.Push(SDL_MOUSEBUTTONDOWN);  // queued after the key release: left for the main loop
  EXPECT_TRUE(LogoStep(0.5f, kAllLayers));
  EXPECT_EQ(Count("BeginScene"), 0u);
  EXPECT_EQ(Count("Draw"), 0u);
  EXPECT_EQ(Scene().spin, 720.0f);
  SDL_Event left;
  ASSERT_EQ(SDL_PollEvent(&left), 1);
  EXPECT_EQ(left.type, SDL_MOUSEBUTTONDOWN);
}

// Clicks and key presses during the intro are dropped; a close request (the window's button,
// SIGTERM, SIGINT) ends the intro and stays queued for the client, which then ends.
TEST_F(LogoOnRecording, ClicksChangeNothingACloseRequestEndsTheIntro) {
  logotest::SdlEvents sdl;
  ASSERT_TRUE(sdl.ok) << SDL_GetError();
  Start();
  for (Uint8 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEMOTION, SDL_KEYDOWN}) sdl.Push(type);
  EXPECT_FALSE(LogoStep(0.5f, 0));
  EXPECT_EQ(Scene().spin, 717.5f);
  SDL_Event e;
  EXPECT_EQ(SDL_PollEvent(&e), 0);  // all dropped

  for (Uint8 type : {SDL_MOUSEMOTION, SDL_QUIT, SDL_MOUSEBUTTONDOWN}) sdl.Push(type);
  EXPECT_TRUE(LogoStep(0.5f, 0));
  EXPECT_EQ(Scene().spin, 717.5f) << "the intro ends where it was";
  int quits = 0;
  while (SDL_PollEvent(&e)) quits += e.type == SDL_QUIT;
  EXPECT_EQ(quits, 1) << "the close request is left queued";
}

TEST_F(LogoOnRecording, BoltsOneAFrameUpToFifteen) {
  std::srand(7);
  Start();
  for (size_t frame = 1; frame <= 20; ++frame) {
    LogoStep(0.01f, 0);  // long-lived bolts
    EXPECT_EQ(Scene().bolts.size(), std::min<size_t>(frame, kLogoMaxBolts)) << frame;
  }
  // A bolt pushed out into space links a logo point with the point five times as far.
  int pushed = 0;
  for (const Bolt& bolt : Scene().bolts) {
    if (std::fabs(bolt.a.x - 5.0f * bolt.b.x) < 1e-5f && std::fabs(bolt.a.y - 5.0f * bolt.b.y) < 1e-5f &&
        std::fabs(bolt.a.z - 5.0f * bolt.b.z) < 1e-5f)
      ++pushed;
  }
  EXPECT_GT(pushed, 0);
  EXPECT_LT(pushed, kLogoMaxBolts);
}

TEST_F(LogoOnRecording, SameSeedSameBolt) {
  std::srand(3);
  Start();
  LogoScene& scene = Scene();
  const CVector3 a{-1, 0.5f, 0}, b{1, -0.5f, 0.2f};
  scene.boltRandomIndex = 100;
  LightningBolt(scene, 0, kBoltPointCount - 1, a, b);
  EXPECT_EQ(scene.boltRandomIndex, 230);  // 130 values, depth first
  std::vector<CVector3> first(scene.boltPoints, scene.boltPoints + kBoltPointCount);
  scene.boltRandomIndex = 100;
  LightningBolt(scene, 0, kBoltPointCount - 1, a, b);
  for (int k = 0; k < kBoltPointCount; ++k) {
    EXPECT_EQ(first[k].x, scene.boltPoints[k].x);
    EXPECT_EQ(first[k].z, scene.boltPoints[k].z);
  }
  EXPECT_EQ(first[0].x, a.x);
  EXPECT_EQ(first[33].y, b.y);
  // Each point stays within a ninth of its span from the straight line.
  for (int k = 0; k < kBoltPointCount; ++k) EXPECT_LT(std::fabs(first[k].y + first[k].x * 0.5f), 0.5f);
  // The strip: 64 vertices along points 0..31, at least 0.15 behind the logo's plane.
  BuildBoltMesh(scene, a, b, 0.25f);
  for (int v = 0; v < kBoltStripVertices; ++v) EXPECT_GE(scene.boltStrip.vertices[v].position.z, 0.15f);
  EXPECT_EQ(scene.boltStrip.faces[123].colour[3], 0.25f);
  EXPECT_EQ(scene.boltStrip.vertices[0].uv0.v, 0.125f);
}

}  // namespace
