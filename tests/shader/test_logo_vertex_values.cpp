// What the logo's two vertex programs compute, three ways that share no code: the closed forms
// of the scene (sphere map and light shafts), the device layer's vs.1.1 interpreter running the
// effect text, and the compiler's software program. Random matrices, parameters and vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "client/logo/logo_scripts.h"
#include "tests/shader/shader_test_support.h"

namespace {

using shader_test::Parameters;
using shader_test::VertexInputs;
using shader_test::VertexOutputs;

struct Vec4 {
  float v[4];
};

// p * M for a row vector (M row-major).
Vec4 Times(const Vec4& p, const std::vector<float>& m, int rows = 4) {
  Vec4 out = {{0, 0, 0, 0}};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < rows; ++r) out.v[c] += p.v[r] * m[r * 4 + c];
  return out;
}

float Clamp01(float x) { return x < 0 ? 0 : x > 1 ? 1 : x; }

class LogoVertexValues : public ::testing::Test {
 protected:
  std::mt19937 random_{20240611};
  float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }

  // An affine WORLD (last column 0, 0, 0, 1) and a general VIEWPROJ.
  std::vector<float> Matrix(bool affine) {
    std::vector<float> m(16);
    for (float& x : m) x = Uniform(-1.5f, 1.5f);
    if (affine) m[3] = m[7] = m[11] = 0, m[15] = 1;
    return m;
  }

  VertexInputs Vertex() {
    VertexInputs in;
    float n[3] = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
    float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-3f;
    for (int i = 0; i < 3; ++i) {
      in.v[0][i] = Uniform(-1, 1);
      in.v[3][i] = n[i] / length;
    }
    in.v[0][3] = in.v[3][3] = 1;
    in.v[7][0] = Uniform(0, 1);
    in.v[7][1] = Uniform(0, 1);
    in.v[7][3] = 1;
    return in;
  }

  static void ExpectNear(const float* actual, const float* expected, int components, const char* what, int vertex) {
    for (int c = 0; c < components; ++c) {
      float tolerance = 1e-5f * std::max(1.0f, std::fabs(expected[c]));
      EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " component " << c << " of vertex " << vertex;
    }
  }
};

TEST_F(LogoVertexValues, SphereMapPositionTextureCoordinateAndColour) {
  shader_test::Compiled effect = shader_test::Compile(kLogoSphereMapScript, SHADER_TARGET_D3D8);
  ASSERT_TRUE(effect.ok) << effect.errors;
  for (int vertex = 0; vertex < 24; ++vertex) {
    std::vector<float> world = Matrix(true), viewProj = Matrix(false);
    std::vector<float> alpha = {Uniform(0, 1), Uniform(0, 1), Uniform(0, 1), 0};
    std::vector<float> color = {Uniform(0, 1), Uniform(0, 1), Uniform(0, 1), 0};
    Parameters parameters = {{"WORLD", world}, {"VIEWPROJ", viewProj}, {"alpha", alpha}, {"color", color}};
    VertexInputs in = Vertex();

    Vec4 p = {{in.v[0][0], in.v[0][1], in.v[0][2], 1}};
    Vec4 n = {{in.v[3][0], in.v[3][1], in.v[3][2], 0}};
    Vec4 position = Times(Times(p, world), viewProj);
    Vec4 normal = Times(n, world, 3);
    float uv[2] = {0.5f + 0.5f * normal.v[0], 0.5f + 0.5f * normal.v[1]};
    float diffuse[4] = {alpha[0] * color[0], alpha[1] * color[1], alpha[2] * color[2], 1};

    VertexOutputs gpuForm, software;
    std::string error;
    ASSERT_TRUE(shader_test::RunEffectVertex(effect.texts[0], 0, parameters, in, &gpuForm, &error)) << error;
    ASSERT_TRUE(shader_test::RunSoftwareVertex(kLogoSphereMapScript, 0, parameters, in, &software, &error)) << error;
    for (const VertexOutputs* out : {&gpuForm, &software}) {
      const char* who = out == &gpuForm ? "vs.1.1" : "software";
      ExpectNear(out->position, position.v, 4, who, vertex);
      ExpectNear(out->texCoord[0], uv, 2, who, vertex);
      ExpectNear(out->color[0], diffuse, 4, who, vertex);
    }
  }
}

TEST_F(LogoVertexValues, GlowShaftsStretchAwayFromTheLightInBothPasses) {
  shader_test::Compiled effect = shader_test::Compile(kLogoGlowScript, SHADER_TARGET_D3D8);
  ASSERT_TRUE(effect.ok) << effect.errors;
  int stretched = 0;
  for (int vertex = 0; vertex < 48; ++vertex) {
    std::vector<float> world = Matrix(true), viewProj = Matrix(false);
    float length = Uniform(0, 3);
    std::vector<float> light = {Uniform(-3, 3), Uniform(-3, 3), Uniform(-3, 3), 0};
    Parameters parameters = {{"WORLD", world},     {"VIEWPROJ", viewProj}, {"longueur", {length, length, length, 0}},
                             {"Light", light},     {"Decal", {0.2f, 0.2f, 0.2f, 0}}};
    VertexInputs in = Vertex();

    Vec4 p = {{in.v[0][0], in.v[0][1], in.v[0][2], 1}};
    Vec4 n = {{in.v[3][0], in.v[3][1], in.v[3][2], 0}};
    Vec4 worldPosition = Times(p, world);
    Vec4 worldNormal = Times(n, world, 3);
    float u[3], dot = 0, uu = 0;
    for (int i = 0; i < 3; ++i) {
      u[i] = worldPosition.v[i] - light[i];
      dot += u[i] * worldNormal.v[i];
      uu += u[i] * u[i];
    }
    float s = dot >= 0 ? 1.0f : 0.0f;
    stretched += static_cast<int>(s);
    Vec4 moved = worldPosition;
    for (int i = 0; i < 3; ++i) moved.v[i] += length * s * u[i] / std::sqrt(uu);
    Vec4 position = Times(moved, viewProj);
    float diffuse[4], diffuseClamped[4];
    for (int i = 0; i < 4; ++i) {
      diffuse[i] = 0.5f - s;
      diffuseClamped[i] = Clamp01(diffuse[i]);
    }
    float uv[2] = {in.v[7][0], in.v[7][1]};

    for (int pass = 0; pass < 2; ++pass) {
      VertexOutputs gpuForm, software;
      std::string error;
      ASSERT_TRUE(shader_test::RunEffectVertex(effect.texts[0], pass, parameters, in, &gpuForm, &error)) << error;
      ASSERT_TRUE(shader_test::RunSoftwareVertex(kLogoGlowScript, pass, parameters, in, &software, &error)) << error;
      ExpectNear(gpuForm.position, position.v, 4, "vs.1.1", vertex);
      ExpectNear(gpuForm.color[0], diffuseClamped, 4, "vs.1.1", vertex);
      ExpectNear(gpuForm.texCoord[0], uv, 2, "vs.1.1", vertex);
      ExpectNear(software.position, position.v, 4, "software", vertex);
      ExpectNear(software.color[0], diffuse, 4, "software", vertex);
      ExpectNear(software.texCoord[0], uv, 2, "software", vertex);
    }
  }
  EXPECT_GT(stretched, 5);  // both kinds of vertex occur
  EXPECT_LT(stretched, 43);
}

}  // namespace
