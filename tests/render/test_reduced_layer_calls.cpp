// Layers at a lower resolution on a recording device: the target's size, its clearing, the way
// back to the screen's targets and viewport, a target the device refuses (asked for once, the
// draws left on the screen), and its release before a reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/render/recording_renderer.h"

namespace {

using namespace d3d8;
using Lines = std::vector<std::string>;

bool Contains(const Lines& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

struct LayerOnRecording : ::testing::Test {
  LayerOnRecording() : recording(100, 60), r(*recording.renderer) {
    r.device->GetViewport(&r.viewport);
    recording.Forget();
  }
  RecordingRenderer recording;
  CRenderer& r;
};

TEST_F(LayerOnRecording, TheTargetIsTheViewportDividedRoundedUpAndEachLayerStartsBlack) {
  const struct {
    int divisor;
    std::string texture;
  } cases[] = {{4, "CreateTexture(25, 15, 1, RENDERTARGET, X8R8G8B8, DEFAULT)"},
               {3, "CreateTexture(34, 20, 1, RENDERTARGET, X8R8G8B8, DEFAULT)"},
               {16, "CreateTexture(7, 4, 1, RENDERTARGET, X8R8G8B8, DEFAULT)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.divisor);
    for (int frame = 0; frame < 2; ++frame) {
      ASSERT_TRUE(r.BeginReducedLayer(c.divisor));
      const Lines begin = recording.Calls();
      // Made at the first layer of that size only.
      EXPECT_EQ(Contains(begin, c.texture), frame == 0) << ::testing::PrintToString(begin);
      EXPECT_TRUE(Contains(begin, "Clear(0, 1, 0x00000000, 1, 0)")) << ::testing::PrintToString(begin);
      EXPECT_FALSE(r.BeginReducedLayer(c.divisor));  // one layer at a time
      r.EndReducedLayer();
      const Lines end = recording.Calls();
      EXPECT_TRUE(Contains(end, "SetViewport(0, 0, 100, 60, 0, 1)")) << ::testing::PrintToString(end);
      EXPECT_TRUE(Contains(end, "DrawPrimitiveUP(")) << ::testing::PrintToString(end);
      EXPECT_EQ(r.currentTexture0, kNoTexture);
    }
  }
  // Nothing is open any more: a second end does nothing.
  r.EndReducedLayer();
  EXPECT_TRUE(recording.Calls().empty());
}

TEST_F(LayerOnRecording, DivisorsOutsideOneToSixteenAreRefused) {
  for (int divisor : {0, -4, 17, 1 << 30}) {
    SCOPED_TRACE(divisor);
    EXPECT_FALSE(r.BeginReducedLayer(divisor));
    EXPECT_TRUE(recording.Calls().empty());
  }
}

// The layer's target refused, or its softened copy's: neither is asked for again, and the one
// made is given back.
TEST_F(LayerOnRecording, ARefusedTargetLeavesTheDrawsOnTheScreenAndIsAskedForOnce) {
  for (int refused : {1, 2}) {
    SCOPED_TRACE(refused);
    ReleaseReducedLayer(r);
    const int live = LiveObjectCount();
    recording.log.createTextureCalls = 0;
    recording.log.failCreateTextureAt = refused;
    for (int frame = 0; frame < 3; ++frame) {
      EXPECT_FALSE(r.BeginReducedLayer(4));
      r.EndReducedLayer();
    }
    EXPECT_EQ(recording.log.createTextureCalls, refused);
    EXPECT_FALSE(Contains(recording.Calls(), "SetRenderTarget("));
    EXPECT_EQ(LiveObjectCount(), live);
    EXPECT_EQ(r.reducedTexture, nullptr);
    EXPECT_EQ(r.reducedSoftTexture, nullptr);
  }
}

TEST_F(LayerOnRecording, TheTargetGoesBeforeAResetAndComesBackAtTheNextLayer) {
  r.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &r.backBuffer);
  ASSERT_TRUE(r.BeginReducedLayer(4));
  r.EndReducedLayer();
  const int live = LiveObjectCount();
  LoseDevice(r.device, 0);
  recording.Forget();
  EXPECT_FALSE(r.BeginScene());
  const Lines calls = recording.Calls();
  // The layer allows the reset only once nothing of the default pool is held.
  EXPECT_TRUE(Contains(calls, "Reset(100x60, X8R8G8B8, windowed) -> D3D_OK")) << ::testing::PrintToString(calls);
  EXPECT_EQ(r.reducedTexture, nullptr);
  EXPECT_EQ(LiveObjectCount(), live - 4);  // the two textures and their surfaces
  EXPECT_EQ(r.reducedSoftTexture, nullptr);
  ASSERT_TRUE(r.BeginReducedLayer(4));
  EXPECT_TRUE(Contains(recording.Calls(), "CreateTexture(25, 15, 1, RENDERTARGET, X8R8G8B8, DEFAULT)"));
  r.EndReducedLayer();
}

}  // namespace
