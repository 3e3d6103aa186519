// 2D quads on a recording device: the fan drawn at once, the packed colours, and the batch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/render/recording_renderer.h"

namespace {

using Lines = std::vector<std::string>;

std::vector<CQuadVertex> Vertices(const d3d8::RecordedCall& call) {
  std::vector<CQuadVertex> out(call.data.size() / sizeof(CQuadVertex));
  std::memcpy(out.data(), call.data.data(), out.size() * sizeof(CQuadVertex));
  return out;
}

const d3d8::RecordedCall* LastDraw(const d3d8::RecordingLog& log) {
  for (auto it = log.calls.rbegin(); it != log.calls.rend(); ++it) {
    if (it->text.rfind("DrawPrimitiveUP(", 0) == 0) return &*it;
  }
  return nullptr;
}

class Quads : public ::testing::Test {
 protected:
  Quads() {
    r.nearPlane = 100.0f;
    r.farPlane = 10000.0f;
    r.device->BeginScene();
    recording.Forget();
  }
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
};

TEST_F(Quads, WithoutABatchOneFanIsDrawnAtOnce) {
  r.DrawQuad2D(10, 20, 100, 50, 0, 0, 1, 1, 1, 1, 1);
  EXPECT_EQ(recording.log.Lines(), (Lines{"SetVertexShader(0x00000144)", "DrawPrimitiveUP(TRIANGLEFAN, 2, 28)"}));
  const std::vector<CQuadVertex> fan = Vertices(*LastDraw(recording.log));
  ASSERT_EQ(fan.size(), 4u);
  const float corners[4][4] = {{10, 20, 0, 0}, {110, 20, 1, 0}, {110, 70, 1, 1}, {10, 70, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fan[i].x, corners[i][0]);
    EXPECT_EQ(fan[i].y, corners[i][1]);
    EXPECT_EQ(fan[i].u, corners[i][2]);
    EXPECT_EQ(fan[i].v, corners[i][3]);
    EXPECT_EQ(fan[i].z, 0.01f);
    EXPECT_EQ(fan[i].rhw, 2.0f / 10100.0f);
    EXPECT_EQ(fan[i].colour, 0xFFFFFFFFu);
  }
}

TEST_F(Quads, ColoursArePackedByTruncation) {
  struct Case {
    float r, g, b, alpha;
    bool withAlpha;
    uint32_t colour;
  } cases[] = {
      {1, 1, 1, 0.5f, true, 0x7FFFFFFF},   // 0.5 x 255 = 127.5 truncates to 127
      {1, 0.5f, 0, 0, false, 0xFFFF7F00},  // DrawQuad2D is opaque
      {0.2f, 0.4f, 0.6f, 1, true, 0xFF336699},
      {0, 0, 0, 0, true, 0x00000000},
      // Values no int holds pack as 0 instead of overflowing.
      {1e20f, -1e20f, 1, std::nanf(""), true, 0x000000FF},
  };
  for (const Case& c : cases) {
    if (c.withAlpha) r.DrawQuad2DAlpha(0, 0, 8, 8, 0, 0, 1, 1, c.r, c.g, c.b, c.alpha);
    else r.DrawQuad2D(0, 0, 8, 8, 0, 0, 1, 1, c.r, c.g, c.b);
    EXPECT_EQ(Vertices(*LastDraw(recording.log))[2].colour, c.colour);
  }
}

TEST_F(Quads, TheBatchHoldsTwoTrianglesAQuadAndFlushesWhenFull) {
  r.SetState(RS_BATCH2D, 1);
  for (int i = 0; i < 256; ++i) r.DrawQuad2D(static_cast<float>(i), 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
  EXPECT_TRUE(recording.log.Lines().empty());
  EXPECT_EQ(r.batch2DCount, 512);

  // The 257th quad draws the 256 waiting ones first and starts a new batch.
  r.DrawQuad2D(500, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1);
  EXPECT_EQ(recording.log.Lines(), (Lines{"SetVertexShader(0x00000144)", "DrawPrimitiveUP(TRIANGLELIST, 512, 28)"}));
  const std::vector<CQuadVertex> list = Vertices(*LastDraw(recording.log));
  ASSERT_EQ(list.size(), 1536u);
  // Quad 3 as its two triangles: (x, y), (x + w, y), (x + w, y + h); (x, y), (x + w, y + h), (x, y + h).
  const float expected[6][2] = {{3, 0}, {4, 0}, {4, 1}, {3, 0}, {4, 1}, {3, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list[18 + i].x, expected[i][0]);
    EXPECT_EQ(list[18 + i].y, expected[i][1]);
    EXPECT_EQ(list[18 + i].rhw, 100.1f);
  }
  EXPECT_EQ(r.batch2DCount, 2);
  recording.Forget();

  // The end of the scene draws what waits; an empty batch draws nothing.
  r.EndScene();
  EXPECT_EQ(recording.log.Lines(),
            (Lines{"SetVertexShader(0x00000144)", "DrawPrimitiveUP(TRIANGLELIST, 2, 28)", "EndScene()"}));
  recording.Forget();
  r.Flush2D();
  EXPECT_TRUE(recording.log.Lines().empty());
}

}  // namespace
