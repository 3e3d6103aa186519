// The generator's drawing toolkit: exact-area filling (partial pixels, holes, unions, shapes
// running off the picture), compositing, area resampling and the transparent-texel bleed.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/assets/raster/canvas.h"
#include "tools/assets/raster/coverage.h"
#include "tools/assets/raster/suit_shapes.h"

namespace assets {
namespace {

double Sum(const Mask& m) {
  double s = 0;
  for (float c : m.coverage) s += c;
  return s;
}

TEST(Coverage, FilledAreaMatchesTheShapesArea) {
  constexpr double kPi = 3.14159265358979323846;
  struct Case {
    const char* what;
    Path path;
    double area;
  };
  Path rect, offset, circle, ring, overlap, clipped, mirrored;
  rect.AddRect(2, 3, 10, 5);
  offset.AddRect(2.25, 3.5, 4.5, 2.75);
  circle.AddCircle(20, 20, 7.3);
  ring.AddCircle(20, 20, 10);
  ring.AddCircle(20, 20, 6, true);
  overlap.AddRect(0, 0, 10, 10);  // two same-way squares overlapping by a 5 × 10 strip
  overlap.AddRect(5, 0, 10, 10);
  clipped.AddRect(-5.5, -3, 10, 10);  // runs off the left and top edges: 4.5 × 7 remains
  mirrored.AddPath(overlap, Affine::Scale(-1, 1).Then(Affine::Translate(20, 0)));
  const Case cases[] = {
      {"whole-pixel rectangle", rect, 50},
      {"fractional rectangle", offset, 4.5 * 2.75},
      {"circle", circle, kPi * 7.3 * 7.3},
      {"ring: a hole inside a solid", ring, kPi * (100 - 36)},
      {"overlapping solids unite, never add up past full", overlap, 150},
      {"clipped at the picture's edges", clipped, 4.5 * 7},
      {"a mirrored path stays solid", mirrored, 150},
  };
  for (const Case& c : cases) {
    const Mask m = RasterizePath(c.path, Affine(), 64, 64);
    // Curves are flattened into chords, so the circle loses a sliver.
    EXPECT_NEAR(Sum(m), c.area, c.area * 0.005 + 0.01) << c.what;
    for (float v : m.coverage) ASSERT_TRUE(v >= 0 && v <= 1) << c.what;
  }
}

TEST(Coverage, EdgePixelsCarryTheirFraction) {
  Path p;
  p.AddRect(1.25, 1, 2.5, 1);  // covers pixel 1 by 0.75, pixel 2 fully, pixel 3 by 0.75
  const Mask m = RasterizePath(p, Affine(), 8, 8);
  EXPECT_NEAR(m.At(1, 1), 0.75, 1e-5);
  EXPECT_NEAR(m.At(2, 1), 1.0, 1e-5);
  EXPECT_NEAR(m.At(3, 1), 0.75, 1e-5);
  EXPECT_EQ(m.At(4, 1), 0);
  EXPECT_EQ(m.At(2, 0), 0);
  EXPECT_EQ(m.At(2, 2), 0);
}

TEST(Coverage, ShapesOutsideThePictureGiveNothing) {
  Path p;
  p.AddRect(100, 100, 5, 5);
  EXPECT_TRUE(RasterizePath(p, Affine(), 32, 32).coverage.empty());
  EXPECT_TRUE(RasterizePath(Path(), Affine(), 32, 32).coverage.empty());
}

TEST(SuitShapes, FillTheirUnitBoxAndAreMirrorSymmetric) {
  for (Suit s : {Suit::kSpades, Suit::kHearts, Suit::kDiamonds, Suit::kClubs}) {
    // 64 pixels a unit, centred in a 96 × 96 picture.
    const Affine toPixels = Affine::Scale(64, 64).Then(Affine::Translate(48, 48));
    const Mask m = RasterizePath(SuitShape(s), toPixels, 96, 96);
    int top = 96, bottom = -1;
    double asymmetry = 0, total = 0;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) {
        const float v = m.At(x, y);
        if (v > 0.5f) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
        asymmetry += std::fabs(v - m.At(95 - x, y));
        total += v;
      }
    }
    EXPECT_NEAR(top, 16, 1) << static_cast<int>(s);
    EXPECT_NEAR(bottom, 79, 1) << static_cast<int>(s);
    EXPECT_LT(asymmetry / total, 0.01) << "suit " << static_cast<int>(s) << " is not mirror symmetric";
  }
}

TEST(Canvas, SourceOverAndStraightReadBack) {
  Canvas c(4, 4, Hex(0x000000, 1.0f));
  Path p;
  p.AddRect(0, 0, 4, 4);
  c.Fill(p, Affine(), Hex(0xffffff, 0.5f));
  const Color mid = c.At(1, 1);
  EXPECT_NEAR(mid.r, 0.5, 1e-5);
  EXPECT_NEAR(mid.a, 1.0, 1e-5);
  Canvas t(4, 4);
  t.Fill(p, Affine(), Hex(0x336699, 0.25f));
  const Color straight = t.At(2, 2);  // premultiplied inside, straight outside
  EXPECT_NEAR(straight.r, 0x33 / 255.0, 1e-5);
  EXPECT_NEAR(straight.a, 0.25, 1e-5);
}

TEST(Canvas, ResamplingKeepsTheMeanColour) {
  Canvas c(55, 85);
  for (int y = 0; y < 85; ++y) {
    for (int x = 0; x < 55; ++x) c.Set(x, y, Color{(x % 7) / 6.0f, (y % 5) / 4.0f, 0.5f, 1});
  }
  const Canvas r = c.Resampled(32, 32);
  double in = 0, out = 0;
  for (int y = 0; y < 85; ++y) for (int x = 0; x < 55; ++x) in += c.At(x, y).r;
  for (int y = 0; y < 32; ++y) for (int x = 0; x < 32; ++x) out += r.At(x, y).r;
  EXPECT_NEAR(in / (55 * 85), out / (32 * 32), 1e-3);
  EXPECT_NEAR(r.At(5, 5).a, 1.0, 1e-5);
}

TEST(Canvas, TransparentTexelsTakeTheirNearestVisibleColour) {
  Canvas c(8, 8);
  c.Set(2, 2, Hex(0xff0000));
  c.Set(6, 6, Hex(0x0000ff, 0.5f));
  const std::vector<uint8_t> px = c.ToRgba8();
  auto at = [&](int x, int y) { return &px[(y * 8 + x) * 4]; };
  EXPECT_EQ(at(2, 2)[0], 255);
  EXPECT_EQ(at(0, 0)[0], 255) << "near the red texel";
  EXPECT_EQ(at(0, 0)[3], 0);
  EXPECT_EQ(at(7, 7)[2], 255) << "near the blue texel";
  EXPECT_EQ(at(7, 7)[3], 0);
  EXPECT_EQ(at(6, 6)[3], 128);
}

TEST(Masks, AreaResamplingOfAHalfTurnedMask) {
  Mask m;
  m.width = 8;
  m.height = 4;
  m.coverage.assign(32, 0.0f);
  for (int x = 0; x < 4; ++x) m.coverage[x] = 1;  // top-left quarter of the first row
  // Half a size, turned: the lit texels land bottom-right.
  const Mask r = ResampleMask(m, Affine::Scale(-0.5, -0.5).Then(Affine::Translate(4, 2)), 16, 16);
  double sum = 0;
  for (float v : r.coverage) sum += v;
  EXPECT_NEAR(sum, 4 * 0.25, 1e-4) << "area is kept";
  EXPECT_GT(r.At(3, 1), 0.2f);
  EXPECT_EQ(r.At(0, 0), 0.0f);
}

}  // namespace
}  // namespace assets
