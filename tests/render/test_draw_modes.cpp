// The draw modes on a recording device: each mode gives the same device states whatever mode
// came before it, a pending 2D batch is drawn before any of them changes, and a texture bound
// after the mode stays bound.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib3d/render/draw_mode.h"
#include "lib3d/render/render_state.h"
#include "tests/render/recording_renderer.h"

namespace {

const std::vector<DrawMode> kModes = {DrawMode::kOpaqueLit,    DrawMode::kCardFace,     DrawMode::kFlatDecal,
                                      DrawMode::kFlatOverlay,  DrawMode::kOverlay2D,    DrawMode::kShade2D,
                                      DrawMode::kAdditiveGlow, DrawMode::kAdditiveUntextured,
                                      DrawMode::kOpaqueInOrder};

// The last value each render state was given, from "SetRenderState(NAME, VALUE)" lines.
std::map<std::string, std::string> LastRenderStates(const std::vector<std::string>& calls) {
  std::map<std::string, std::string> last;
  const std::string prefix = "SetRenderState(";
  for (const std::string& call : calls) {
    if (call.rfind(prefix, 0) != 0) continue;
    const size_t comma = call.find(", ");
    last[call.substr(prefix.size(), comma - prefix.size())] = call.substr(comma + 2, call.size() - comma - 3);
  }
  return last;
}

struct Expected {
  DrawMode mode;
  const char *depth, *cull, *blend, *destination, *lighting;
};

TEST(DrawModes, EachModeGivesItsStates) {
  const Expected rows[] = {
      {DrawMode::kOpaqueLit, "1", "CCW", "0", nullptr, "1"},
      {DrawMode::kCardFace, "1", "CCW", "1", "INVSRCALPHA", "1"},
      {DrawMode::kFlatDecal, "1", "NONE", "1", "INVSRCALPHA", "0"},
      {DrawMode::kFlatOverlay, "0", "NONE", "1", "INVSRCALPHA", "0"},
      {DrawMode::kOverlay2D, "0", "NONE", "1", "INVSRCALPHA", "0"},
      {DrawMode::kShade2D, "0", "NONE", "1", "INVSRCALPHA", "0"},
      {DrawMode::kAdditiveGlow, "0", "CCW", "1", "ONE", "1"},
      {DrawMode::kAdditiveUntextured, "0", "CCW", "1", "ONE", "1"},
      {DrawMode::kOpaqueInOrder, "0", "CCW", "0", nullptr, "1"},
  };
  for (const Expected& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.mode));
    RecordingRenderer recording;
    CRenderer& r = *recording.renderer;
    recording.Forget();
    r.SetDrawMode(row.mode);
    auto states = LastRenderStates(recording.Calls());
    EXPECT_EQ(states["ZENABLE"], row.depth);
    EXPECT_EQ(states["ZWRITEENABLE"], row.depth);
    EXPECT_EQ(states["CULLMODE"], row.cull);
    EXPECT_EQ(states["ALPHABLENDENABLE"], row.blend);
    if (row.destination) {
      EXPECT_EQ(states["DESTBLEND"], row.destination);
    }
    EXPECT_EQ(states["LIGHTING"], row.lighting);
    EXPECT_EQ(states["SPECULARENABLE"], row.lighting);
  }
}

TEST(DrawModes, AModeGivesTheSameStatesAfterEveryOtherMode) {
  for (DrawMode mode : kModes) {
    RecordingRenderer alone;
    alone.Forget();
    alone.renderer->SetDrawMode(mode);
    const auto expected = LastRenderStates(alone.Calls());
    for (DrawMode before : kModes) {
      SCOPED_TRACE(std::to_string(static_cast<int>(before)) + " then " + std::to_string(static_cast<int>(mode)));
      RecordingRenderer recording;
      CRenderer& r = *recording.renderer;
      r.SetDrawMode(before);
      recording.Forget();
      r.SetDrawMode(mode);
      EXPECT_EQ(LastRenderStates(recording.Calls()), expected);
    }
  }
}

TEST(DrawModes, PendingQuadsAreDrawnUnderTheirOwnStatesFirst) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.device->BeginScene();
  r.SetDrawMode(DrawMode::kOverlay2D);
  r.SetState(RS_BATCH2D, 1);
  r.DrawQuad2D(1, 2, 3, 4, 0, 0, 1, 1, 1, 1, 1);
  recording.Forget();
  r.SetDrawMode(DrawMode::kOpaqueLit);
  const std::vector<std::string> calls = recording.Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[1], "DrawPrimitiveUP(TRIANGLELIST, 2, 28)");
  EXPECT_EQ(r.batch2DCount, 0);
}

TEST(DrawModes, ATextureBoundAfterTheModeStaysBound) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  const uint8_t white[4 * 4 * 4] = {255};
  const TextureId texture = r.CreateTexture(4, white, 4, 0);
  for (DrawMode mode : kModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    r.SetDrawMode(mode);
    r.BindTexture(texture);
    EXPECT_EQ(r.currentTexture0, texture);
  }
  // An unlit or untextured mode unbinds both stages.
  for (DrawMode mode : {DrawMode::kFlatDecal, DrawMode::kOverlay2D, DrawMode::kShade2D, DrawMode::kAdditiveUntextured}) {
    r.BindTexture(texture);
    r.SetDrawMode(mode);
    EXPECT_EQ(r.currentTexture0, kNoTexture) << static_cast<int>(mode);
  }
  r.ReleaseTexture(texture);
}

}  // namespace
