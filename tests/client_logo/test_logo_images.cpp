// The game folder's five logo images, checked for how the intro samples them: square 128 or 256
// pictures; sphere maps lit from the upper left with the rim colour out to the corners; a light
// streak texture symmetric across the stretch; a bolt texture whose rows are all alike, opaque
// white-blue at the middle and transparent at both edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lib3d/image/image.h"
#include "lib3d/image/png_reader.h"

namespace {

struct Picture {
  explicit Picture(const char* name) {
    ok = ReadPng((std::string(GAME_FOLDER) + "/data/logo/" + name).c_str(), &image, 0);
  }
  ~Picture() { FreeImage(&image); }
  const uint8_t* At(float u, float v) const {
    const int x = std::min(image.width - 1, static_cast<int>(u * image.width));
    const int y = std::min(image.height - 1, static_cast<int>(v * image.height));
    return image.pixels + 4 * (y * image.width + x);
  }
  int Brightness(float u, float v) const { return At(u, v)[0] + At(u, v)[1] + At(u, v)[2]; }
  CImage image;
  bool ok = false;
};

TEST(LogoImages, SquareAndOfTheExpectedKind) {
  const struct {
    const char* name;
    bool alpha;
  } files[] = {{"env.png", false}, {"env1.png", false}, {"env2.png", false}, {"light.png", false}, {"thunder.png", true}};
  for (const auto& f : files) {
    Picture p(f.name);
    ASSERT_TRUE(p.ok) << f.name;
    EXPECT_EQ(p.image.width, p.image.height) << f.name;
    EXPECT_TRUE(p.image.width == 128 || p.image.width == 256) << f.name;
    EXPECT_EQ(p.image.hasAlpha, f.alpha ? 1 : 0) << f.name;
    EXPECT_EQ(p.image.grey, 0) << f.name;
  }
}

TEST(LogoImages, SphereMapsLitFromTheUpperLeft) {
  for (const char* name : {"env.png", "env1.png", "env2.png"}) {
    Picture p(name);
    ASSERT_TRUE(p.ok) << name;
    // u, v = 0.5 + 0.5 n: the highlight at small u and v, darker towards the rim, and the rim
    // colour out to the corners, where the echoes' magnified normals sample.
    EXPECT_GT(p.Brightness(0.3f, 0.3f), p.Brightness(0.5f, 0.5f)) << name;
    EXPECT_GT(p.Brightness(0.5f, 0.5f), p.Brightness(0.7f, 0.7f)) << name;
    for (float u : {0.0f, 0.99f})
      for (float v : {0.0f, 0.99f}) {
        EXPECT_LT(p.Brightness(u, v), p.Brightness(0.5f, 0.5f)) << name;
        EXPECT_GT(p.Brightness(u, v), 60) << name;
      }
  }
}

TEST(LogoImages, LightStreaksSymmetricAcrossTheStretch) {
  Picture p("light.png");
  ASSERT_TRUE(p.ok);
  for (float u : {0.05f, 0.3f, 0.62f, 0.9f})
    for (float v : {0.05f, 0.2f, 0.4f}) EXPECT_NEAR(p.Brightness(u, v), p.Brightness(u, 1.0f - v - 1e-3f), 6) << u << " " << v;
  EXPECT_GT(p.Brightness(0.5f, 0.5f), 3 * 120);  // bright
  EXPECT_GE(p.At(0.5f, 0.5f)[0], p.At(0.5f, 0.5f)[2]);  // warm
}

TEST(LogoImages, BoltTextureRowsAlikeWithAClearEdge) {
  Picture p("thunder.png");
  ASSERT_TRUE(p.ok);
  const int w = p.image.width;
  for (int y = 1; y < p.image.height; ++y)
    ASSERT_EQ(0, std::memcmp(p.image.pixels, p.image.pixels + 4 * y * w, 4 * static_cast<size_t>(w))) << y;
  EXPECT_EQ(p.At(0.0f, 0.125f)[3], 0);
  EXPECT_EQ(p.At(0.999f, 0.125f)[3], 0);
  const uint8_t* core = p.At(0.5f, 0.125f);
  EXPECT_EQ(core[3], 255);
  EXPECT_GE(core[2], 240);  // white-blue
  EXPECT_GE(core[0], 200);
}

}  // namespace
