// What the logo's two vertex programs compute, three ways that share no code: the closed forms
// of the scene (sphere map and light shafts), the device layer's vs.1.1 interpreter running the
// effect text, and the compiler's software program. Random matrices, parameters and vertices.
#include <gtest/gtest.h>

#include <cmath>

#include "client/logo/logo_scripts.h"
#include "tests/shader/logo_closed_forms.h"

namespace {

using shader_test::LogoVertex;
using shader_test::VertexOutputs;

float Clamp01(float x) { return x < 0 ? 0 : x > 1 ? 1 : x; }

void ExpectNear(const float* actual, const float* expected, int components, const char* what, int vertex) {
  for (int c = 0; c < components; ++c) {
    float tolerance = 1e-5f * std::max(1.0f, std::fabs(expected[c]));
    EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " component " << c << " of vertex " << vertex;
  }
}

void CheckVertex(const char* script, const std::string& effectText, int pass, const LogoVertex& v, int vertex) {
  VertexOutputs interpreted, software;
  std::string error;
  ASSERT_TRUE(shader_test::RunEffectVertex(effectText, pass, v.parameters, v.inputs, &interpreted, &error)) << error;
  ASSERT_TRUE(shader_test::RunSoftwareVertex(script, pass, v.parameters, v.inputs, &software, &error)) << error;
  float clamped[4];
  for (int i = 0; i < 4; ++i) clamped[i] = Clamp01(v.diffuse[i]);
  ExpectNear(interpreted.position, v.position, 4, "vs.1.1", vertex);
  ExpectNear(interpreted.color[0], clamped, 4, "vs.1.1", vertex);  // the rasterizer's clamp
  ExpectNear(interpreted.texCoord[0], v.uv, 2, "vs.1.1", vertex);
  ExpectNear(software.position, v.position, 4, "software", vertex);
  ExpectNear(software.color[0], v.diffuse, 4, "software", vertex);
  ExpectNear(software.texCoord[0], v.uv, 2, "software", vertex);
}

TEST(LogoVertexValues, SphereMapPositionTextureCoordinateAndColour) {
  shader_test::Compiled effect = shader_test::Compile(kLogoSphereMapScript, SHADER_TARGET_D3D8);
  ASSERT_TRUE(effect.ok) << effect.errors;
  std::mt19937 random(20240611);
  for (int vertex = 0; vertex < 24; ++vertex)
    CheckVertex(kLogoSphereMapScript, effect.texts[0], 0, shader_test::SphereMapVertex(random), vertex);
}

// The glow script's two passes, and the one pass of the shaft script the intro draws.
TEST(LogoVertexValues, GlowShaftsStretchAwayFromTheLightInBothPasses) {
  const struct {
    const char* script;
    int passes;
  } cases[] = {{kLogoGlowScript, 2}, {kLogoShaftScript, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passes);
    shader_test::Compiled effect = shader_test::Compile(c.script, SHADER_TARGET_D3D8);
    ASSERT_TRUE(effect.ok) << effect.errors;
    std::mt19937 random(20240612);
    int stretched = 0;
    for (int vertex = 0; vertex < 48; ++vertex) {
      bool away = false;
      LogoVertex v = shader_test::GlowVertex(random, &away);
      stretched += away;
      for (int pass = 0; pass < c.passes; ++pass) CheckVertex(c.script, effect.texts[0], pass, v, vertex);
    }
    EXPECT_GT(stretched, 5);  // both kinds of vertex occur
    EXPECT_LT(stretched, 43);
  }
}

}  // namespace
