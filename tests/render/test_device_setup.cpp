// Device set-up in a window and full screen on the recording backend: the factory, format and
// vertex-processing choices, the internal resources, render-target sets, the reset path of a second
// set-up, the best full-screen mode, and a release that leaves nothing of the layer alive; and the
// render-target sets on the OpenGL backend, drawn into, shown and made again by a reset frame. The
// window itself is the SDL OpenGL window on an X display (Xvfb when there is none).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lib3d/render/render.h"
#include "platform/gfx/backend.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/gfx/virtual_display.h"

namespace {

using namespace d3d8;
using Lines = std::vector<std::string>;

// The display stays up for the whole program, as the client's window does.
VirtualDisplay& Display() {
  static VirtualDisplay display;
  return display;
}

class DeviceSetUp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Display().Ready()) {
      if (std::getenv("CI")) FAIL() << Display().Why();
      GTEST_SKIP() << Display().Why();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // X11 only: SDL would otherwise fall back on a text driver without OpenGL when the display
    // refuses it.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    UseRecordingBackend(&log);
    renderer = std::make_unique<CRenderer>();
  }
  void TearDown() override {
    if (!renderer) return;
    renderer->FreeVideo();
    renderer.reset();
    EXPECT_EQ(LiveObjectCount(), 0);
  }
  Lines Calls() {
    Lines lines = log.Lines();
    log.calls.clear();
    return lines;
  }
  CRenderer& r() { return *renderer; }

  RecordingLog log;
  std::unique_ptr<CRenderer> renderer;
};

// The lines that start with one of the prefixes, in their order, cut before any " -> ".
Lines Picked(const Lines& lines, std::initializer_list<const char*> prefixes) {
  Lines out;
  for (const std::string& line : lines) {
    for (const char* prefix : prefixes) {
      if (line.rfind(prefix, 0) == 0) {
        out.push_back(line);
        break;
      }
    }
  }
  return out;
}

std::vector<uint16_t> Texels16(IDirect3DTexture8* texture) {
  D3DLOCKED_RECT locked{};
  std::vector<uint16_t> out;
  if (!texture || texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return out;
  for (int y = 0; y < 16; ++y) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    out.insert(out.end(), row, row + 16);
  }
  texture->UnlockRect(0);
  return out;
}

TEST_F(DeviceSetUp, AFirstWindowedSetUpMakesTheDeviceAndTheEnginesResources) {
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1) << LastRefusal();
  const Lines calls = Calls();
  EXPECT_EQ(Picked(calls, {"GetAdapter", "CheckDepthStencilMatch", "CreateDevice", "CreateVertexBuffer",
                           "CreateIndexBuffer", "CreateTexture", "GetBackBuffer", "SetRenderState",
                           "SetTextureStageState"}),
            (Lines{"GetAdapterCount() -> 1",
                   "GetAdapterDisplayMode(0)",
                   "CheckDepthStencilMatch(0, 1, X8R8G8B8, X8R8G8B8, D32)",
                   "CreateDevice(0, 1, 0x00000082, 320x240 X8R8G8B8 windowed depth D32) -> dev#1",
                   "CreateVertexBuffer(96, WRITEONLY, 0x00000142, MANAGED) -> vb#1",
                   "CreateVertexBuffer(64, WRITEONLY, 0x00000042, MANAGED) -> vb#2",
                   // The internal buffers, second, third, first and fourth, in the default pool
                   // under hardware vertex processing: flag words 0x83, 0x87, 0x3 and 0x687.
                   "CreateVertexBuffer(320000, WRITEONLY|DYNAMIC, 0x00000042, DEFAULT) -> vb#3",
                   "CreateIndexBuffer(40000, 0, INDEX16, DEFAULT) -> ib#1",
                   "CreateVertexBuffer(480000, WRITEONLY|DYNAMIC, 0x00000142, DEFAULT) -> vb#4",
                   "CreateIndexBuffer(40000, 0, INDEX16, DEFAULT) -> ib#2",
                   "CreateVertexBuffer(320000, WRITEONLY|DYNAMIC, 0x00000042, DEFAULT) -> vb#5",
                   "CreateIndexBuffer(40000, 0, INDEX16, DEFAULT) -> ib#3",
                   "CreateVertexBuffer(800000, WRITEONLY|DYNAMIC, 0x00000342, DEFAULT) -> vb#6",
                   "CreateIndexBuffer(40000, 0, INDEX16, DEFAULT) -> ib#4",
                   "CreateTexture(16, 16, 1, 0, R5G6B5, MANAGED) -> tex#1",
                   "CreateTexture(16, 16, 1, 0, R5G6B5, MANAGED) -> tex#2",
                   "GetBackBuffer(0) -> surf#1",
                   "SetRenderState(LIGHTING, 0)",
                   "SetRenderState(SPECULARENABLE, 0)",
                   "SetTextureStageState(0, MIPFILTER, NONE)",
                   "SetTextureStageState(0, MAGFILTER, LINEAR)",
                   "SetTextureStageState(0, MINFILTER, LINEAR)",
                   "SetTextureStageState(1, MIPFILTER, NONE)",
                   "SetTextureStageState(1, MAGFILTER, LINEAR)",
                   "SetTextureStageState(1, MINFILTER, LINEAR)"}))
      << ::testing::PrintToString(calls);
  EXPECT_EQ(r().Width, 320);
  EXPECT_EQ(r().Height, 240);
  EXPECT_EQ(r().currentTarget, kTargetScreen);
  EXPECT_EQ(r().stencilPresent, 0);
  // What the device can do, in the options and the process-wide flags.
  EXPECT_EQ(r().GetOption("D"), 2048);
  EXPECT_EQ(r().GetOption("T"), 1);
  EXPECT_EQ(r().GetOption("S"), 1);
  EXPECT_TRUE(g_capsMultitexture);
  EXPECT_TRUE(g_capsDot3);
  EXPECT_TRUE(g_capsPs14);
  EXPECT_TRUE(g_hardwareVertexProcessing);
  EXPECT_EQ(g_sharedRenderer, renderer.get());
  EXPECT_EQ(g_sharedDevice, r().device);
  // Render-target sizes from the internal texture size, within "D".
  EXPECT_EQ(r().renderTargetSize[0], 128);
  EXPECT_EQ(r().renderTargetSize[9], 256);
  // The black and the white internal texture.
  for (uint16_t texel : Texels16(r().blackTexture)) ASSERT_EQ(texel, 0x0000);
  for (uint16_t texel : Texels16(r().whiteTexture)) ASSERT_EQ(texel, 0xFFFF);
  ASSERT_EQ(Texels16(r().whiteTexture).size(), 256u);
}

TEST_F(DeviceSetUp, ASecondWindowedSetUpResetsTheDeviceAndGivesTheLightsBack) {
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1);
  IDirect3DDevice8* device = r().device;
  r().SetPointLight(1, 0, 100, 0, 1, 1, 1, 0.001f, 10000);
  r().EnableLight(1);
  Calls();
  ASSERT_EQ(r().InitDeviceWindowed(640, 480, 3), 1);
  const Lines calls = Calls();
  EXPECT_EQ(r().device, device);
  EXPECT_TRUE(Picked(calls, {"CreateDevice", "GetAdapterCount", "CreateTexture(16"}).empty());
  EXPECT_EQ(Picked(calls, {"Reset", "SetLight(1", "LightEnable(1"}),
            (Lines{"Reset(640x480, X8R8G8B8, windowed) -> D3D_OK",
                   "SetLight(1, POINT, diffuse (1 1 1 0), specular (1 1 1 0), ambient (0 0 0 0), position (0 100 0), "
                   "direction (0 0 0), range 10000, attenuation 1 0.001 0)",
                   "LightEnable(1, 1)"}));
  EXPECT_EQ(r().Width, 640);
  EXPECT_NE(r().backBuffer, nullptr);
}

TEST_F(DeviceSetUp, OptionROffMeansSoftwareVertexProcessing) {
  r().SetState(RS_HARDWARE_VERTICES_ALLOWED, 0);
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1);
  EXPECT_EQ(Picked(Calls(), {"CreateDevice"}),
            (Lines{"CreateDevice(0, 1, 0x00000022, 320x240 X8R8G8B8 windowed depth D32) -> dev#1"}));
  EXPECT_EQ(r().GetOption("T"), 0);
  EXPECT_FALSE(g_hardwareVertexProcessing);
}

TEST_F(DeviceSetUp, AFailedHardwareDeviceIsRetriedOnTheReferenceDevice) {
  log.failCreateDeviceAt = 1;
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1);
  const Lines created = Picked(Calls(), {"CreateDevice"});
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0].rfind("CreateDevice(0, 1, 0x00000082", 0), 0u) << created[0];
  EXPECT_EQ(created[1], "CreateDevice(0, 2, 0x00000020, 320x240 X8R8G8B8 windowed depth D32) -> dev#1");
  EXPECT_FALSE(g_hardwareVertexProcessing);
}

TEST_F(DeviceSetUp, AStencilAskedForGetsADepthBufferWithStencil) {
  r().stencilPresent = 1;
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1);
  EXPECT_EQ(r().stencilPresent, 1);
  EXPECT_EQ(r().presentParameters.AutoDepthStencilFormat, D3DFMT_D24S8);
  ASSERT_TRUE(r().BeginScene());
  Calls();
  r().Clear();
  EXPECT_EQ(Picked(Calls(), {"Clear"}), (Lines{"Clear(0, 7, 0x00000000, 1, 0)"}));
  r().EndScene();
}

TEST_F(DeviceSetUp, RenderTargetSetsAreMadeWithTheirViewports) {
  r().SetState(RS_TARGETS, 39);  // two sets
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1);
  EXPECT_EQ(r().renderTargetsEnabled, 1);
  EXPECT_EQ(r().renderTargetFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(Picked(Calls(), {"CreateTexture(128", "CreateTexture(256", "CreateDepthStencilSurface"}),
            (Lines{"CreateTexture(128, 128, 1, RENDERTARGET, X8R8G8B8, DEFAULT) -> tex#3",
                   "CreateDepthStencilSurface(128, 128, D24S8) -> surf#4",
                   "CreateTexture(256, 256, 1, RENDERTARGET, X8R8G8B8, DEFAULT) -> tex#4",
                   "CreateDepthStencilSurface(256, 256, D24S8) -> surf#6"}));
  EXPECT_EQ(r().renderTargetViewport[1].Width, 256u);
  EXPECT_EQ(r().renderTargetTexture[2], nullptr);
  // A reset frame releases the sets before the Reset (which refuses while they live) and remakes them.
  LoseDevice(r().device, 0);
  EXPECT_FALSE(r().BeginScene());
  EXPECT_EQ(Picked(Calls(), {"Reset"}), (Lines{"Reset(320x240, X8R8G8B8, windowed) -> D3D_OK"}));
  EXPECT_NE(r().renderTargetSurface[1], nullptr);
}

TEST_F(DeviceSetUp, ARenderTargetSetThatCannotBeMadeTurnsRenderTargetsOff) {
  r().SetState(RS_TARGETS, 42);  // five sets
  // Textures are counted from the backend's selection: the two internal ones, then one per set.
  log.failCreateTextureAt = 2 + 3;
  const int before = LiveObjectCount();
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1);
  EXPECT_EQ(r().renderTargetsEnabled, 0);
  for (int set = 0; set < kRenderTargetSetCount; ++set) {
    EXPECT_EQ(r().renderTargetTexture[set], nullptr) << set;
    EXPECT_EQ(r().renderTargetSurface[set], nullptr) << set;
    EXPECT_EQ(r().renderTargetDepth[set], nullptr) << set;
  }
  // Left alive: factory, device, its back buffer and depth surface, the two small vertex buffers,
  // the four internal buffers' vertex and index buffers and the two internal textures.
  EXPECT_EQ(LiveObjectCount() - before, 16);
}

// Set 1 (128 × 128) drawn with a red quad in its top-left quarter, then shown over the whole
// 64 × 64 back buffer through TextureId -1 (clamped, linear), and the frame written as a PNG.
gfxtest::Frame DrawSetOneAndShowIt(CRenderer& r, const std::string& name, float red, float green) {
  r.SetState(RS_PASS, 38);
  r.SetState(RS_DEPTH, 1);
  r.Clear();
  r.SetState(RS_BLEND, 0);
  r.BindTexture(kNoTexture);
  if (red > 0 || green > 0) r.DrawQuad2D(0, 0, 64, 64, 0, 0, 1, 1, red, green, 0);
  r.SetState(RS_PASS, kTargetScreen);
  r.Clear();
  r.BindTexture(-1);
  r.DrawQuad2D(0, 0, 64, 64, 0, 0, 1, 1, 1, 1, 1);
  r.EndScene();
  gfxtest::Frame frame = gfxtest::ReadBackBuffer(r.device);
  gfxtest::WritePng(frame, "DeviceSetUp." + name + ".png");
  return frame;
}

TEST_F(DeviceSetUp, OnOpenGLTheSetsAreMadeDrawnIntoAndMadeAgainByAResetFrame) {
  UseOpenGLBackend();
  r().SetState(RS_TARGETS, 39);  // two sets
  ASSERT_EQ(r().InitDeviceWindowed(64, 64, 3), 1) << LastRefusal();
  ASSERT_EQ(r().renderTargetsEnabled, 1);
  for (int set = 0; set < 2; ++set) {
    EXPECT_NE(r().renderTargetTexture[set], nullptr) << set;
    EXPECT_NE(r().renderTargetDepth[set], nullptr) << set;
  }
  EXPECT_EQ(r().renderTargetDepthFormat, D3DFMT_D24S8);
  r().InitViewport();
  ASSERT_TRUE(r().BeginScene());
  gfxtest::Frame frame = DrawSetOneAndShowIt(r(), "SetOneShown", 1, 0);
  // Away from the linear filter's edges: the quarter is red, the rest the set's clear colour.
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(8, 8) & 0xFFFFFF, 0xFF0000, 1));
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(24, 24) & 0xFFFFFF, 0xFF0000, 1));
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(40, 8) & 0xFFFFFF, 0x000000, 1));
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(8, 40) & 0xFFFFFF, 0x000000, 1));
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(56, 56) & 0xFFFFFF, 0x000000, 1));
  // A lost device: the reset frame releases the sets, resets, makes them again and clears them.
  LoseDevice(r().device, 0);
  EXPECT_FALSE(r().BeginScene());
  EXPECT_EQ(r().currentTarget, kTargetScreen);
  ASSERT_NE(r().renderTargetTexture[0], nullptr);
  ASSERT_TRUE(r().BeginScene());
  frame = DrawSetOneAndShowIt(r(), "SetOneAfterTheReset", 0, 0);
  for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel & 0xFFFFFF, 0u);
  ASSERT_TRUE(r().BeginScene());
  frame = DrawSetOneAndShowIt(r(), "SetOneDrawnAfterTheReset", 0, 1);
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(8, 8) & 0xFFFFFF, 0x00FF00, 1));
  EXPECT_TRUE(gfxtest::ColourNear(frame.At(56, 56) & 0xFFFFFF, 0x000000, 1));
}

TEST_F(DeviceSetUp, FullScreenTakesTheListedSizeOrTheBestBelowIt) {
  log.adapterModes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8},
                      {1024, 768, 60, D3DFMT_X8R8G8B8}};
  struct Case {
    int width, height;
    int expectedWidth, expectedHeight;
  } cases[] = {{1024, 768, 1024, 768}, {1000, 700, 800, 600}, {800, 600, 800, 600}, {700, 900, 640, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_EQ(r().InitDeviceFullscreen(c.width, c.height, 3), 1) << LastRefusal();
    EXPECT_EQ(r().Width, c.expectedWidth);
    EXPECT_EQ(r().Height, c.expectedHeight);
    EXPECT_EQ(r().presentParameters.BackBufferWidth, static_cast<UINT>(c.expectedWidth));
    EXPECT_FALSE(r().presentParameters.Windowed);
  }
  // The second and later calls reset the one device.
  EXPECT_EQ(Picked(Calls(), {"CreateDevice"}).size(), 1u);
}

TEST_F(DeviceSetUp, FullScreenPresentationIntervalFromOptionL) {
  struct Case {
    uint32_t vsync;
    UINT interval;
  } cases[] = {{68, D3DPRESENT_INTERVAL_ONE}, {73, D3DPRESENT_INTERVAL_TWO}, {74, D3DPRESENT_INTERVAL_THREE},
               {69, D3DPRESENT_INTERVAL_IMMEDIATE}};
  for (const Case& c : cases) {
    r().SetState(RS_VSYNC, c.vsync);
    ASSERT_EQ(r().InitDeviceFullscreen(1024, 768, 3), 1);
    EXPECT_EQ(r().presentParameters.FullScreen_PresentationInterval, c.interval) << c.vsync;
  }
}

TEST_F(DeviceSetUp, AFullScreenDeviceThatCannotBeMadeLeavesNoFactory) {
  // Sixteen-bit colour: the layer has no 16-bit back buffer, so both devices are refused.
  EXPECT_EQ(r().InitDeviceFullscreen(1024, 768, 1), 0);
  EXPECT_EQ(r().d3d, nullptr);
  EXPECT_EQ(r().device, nullptr);
  EXPECT_EQ(r().adapter, -1);
  EXPECT_EQ(Picked(Calls(), {"CreateDevice"}).size(), 2u);
  EXPECT_FALSE(r().BeginScene());
  EXPECT_EQ(LiveObjectCount(), 0);
}

TEST_F(DeviceSetUp, ReleaseLeavesNothingOfTheLayerAlive) {
  r().SetState(RS_TARGETS, 39);
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1);
  const uint8_t pixel[4] = {1, 2, 3, 4};
  r().CreateTexture(1, pixel, 1, 0);
  r().SetTextureGroup("VYX3D_GROUP_1");
  r().CreateTexture(1, pixel, 1, 0);
  r().SetTextureGroup(nullptr);
  ASSERT_TRUE(r().BeginScene());
  r().SetState(RS_PASS, 38);
  r().EndScene();
  r().FreeVideo();
  EXPECT_EQ(LiveObjectCount(), 0);
  EXPECT_EQ(r().device, nullptr);
  EXPECT_EQ(r().adapter, -1);
  EXPECT_EQ(g_sharedDevice, nullptr);
  // A later set-up starts afresh.
  ASSERT_EQ(r().InitDeviceWindowed(320, 240, 3), 1);
  EXPECT_EQ(g_sharedDevice, r().device);
}

}  // namespace
