#include "tests/shader/logo_closed_forms.h"

#include <cmath>

namespace shader_test {

namespace {

float Uniform(std::mt19937& random, float low, float high) {
  return std::uniform_real_distribution<float>(low, high)(random);
}

// An affine WORLD (last column 0, 0, 0, 1) or a general VIEWPROJ.
std::vector<float> Matrix(std::mt19937& random, bool affine) {
  std::vector<float> m(16);
  for (float& x : m) x = Uniform(random, -1.5f, 1.5f);
  if (affine) m[3] = m[7] = m[11] = 0, m[15] = 1;
  return m;
}

// p · M for a row vector p of `rows` components (M row-major).
void Times(const float* p, const std::vector<float>& m, int rows, float* out) {
  for (int c = 0; c < 4; ++c) {
    out[c] = 0;
    for (int r = 0; r < rows; ++r) out[c] += p[r] * m[r * 4 + c];
  }
}

VertexInputs Inputs(std::mt19937& random) {
  VertexInputs in;
  float n[3] = {Uniform(random, -1, 1), Uniform(random, -1, 1), Uniform(random, -1, 1)};
  float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-3f;
  for (int i = 0; i < 3; ++i) {
    in.v[0][i] = Uniform(random, -1, 1);
    in.v[3][i] = n[i] / length;
  }
  in.v[0][3] = in.v[3][3] = 1;
  in.v[7][0] = Uniform(random, 0, 1);
  in.v[7][1] = Uniform(random, 0, 1);
  in.v[7][3] = 1;
  return in;
}

}  // namespace

LogoVertex SphereMapVertex(std::mt19937& random) {
  LogoVertex v;
  std::vector<float> world = Matrix(random, true), viewProj = Matrix(random, false);
  std::vector<float> alpha = {Uniform(random, 0, 1), Uniform(random, 0, 1), Uniform(random, 0, 1), 0};
  std::vector<float> color = {Uniform(random, 0, 1), Uniform(random, 0, 1), Uniform(random, 0, 1), 0};
  v.parameters = {{"WORLD", world}, {"VIEWPROJ", viewProj}, {"alpha", alpha}, {"color", color}};
  v.inputs = Inputs(random);
  float p[4] = {v.inputs.v[0][0], v.inputs.v[0][1], v.inputs.v[0][2], 1}, worldPosition[4], normal[4];
  Times(p, world, 4, worldPosition);
  Times(worldPosition, viewProj, 4, v.position);
  Times(v.inputs.v[3], world, 3, normal);
  v.uv[0] = 0.5f + 0.5f * normal[0];
  v.uv[1] = 0.5f + 0.5f * normal[1];
  for (int i = 0; i < 3; ++i) v.diffuse[i] = alpha[i] * color[i];
  v.diffuse[3] = 1;
  return v;
}

LogoVertex GlowVertex(std::mt19937& random, bool* stretched) {
  LogoVertex v;
  std::vector<float> world = Matrix(random, true), viewProj = Matrix(random, false);
  float length = Uniform(random, 0, 3);
  std::vector<float> light = {Uniform(random, -3, 3), Uniform(random, -3, 3), Uniform(random, -3, 3), 0};
  v.parameters = {{"WORLD", world}, {"VIEWPROJ", viewProj}, {"longueur", {length, length, length, 0}},
                  {"Light", light}, {"Decal", {0.2f, 0.2f, 0.2f, 0}}};
  v.inputs = Inputs(random);
  float p[4] = {v.inputs.v[0][0], v.inputs.v[0][1], v.inputs.v[0][2], 1}, worldPosition[4], normal[4];
  Times(p, world, 4, worldPosition);
  Times(v.inputs.v[3], world, 3, normal);
  float u[3], dot = 0, uu = 0;
  for (int i = 0; i < 3; ++i) {
    u[i] = worldPosition[i] - light[i];
    dot += u[i] * normal[i];
    uu += u[i] * u[i];
  }
  float s = dot >= 0 ? 1.0f : 0.0f;
  *stretched = s > 0;
  for (int i = 0; i < 3; ++i) worldPosition[i] += length * s * u[i] / std::sqrt(uu);
  Times(worldPosition, viewProj, 4, v.position);
  for (float& d : v.diffuse) d = 0.5f - s;
  v.uv[0] = v.inputs.v[7][0];
  v.uv[1] = v.inputs.v[7][1];
  return v;
}

}  // namespace shader_test
