// The D3DX matrix helpers against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/gfx/d3dx8_math.h"

using namespace d3d8;

namespace {

// Fills row by row: value 13, counting from 0, lands in m[3][1]. Pass exactly 16 values, since a
// 17th would index past the last row.
D3DXMATRIX Rows(std::initializer_list<float> v) {
  D3DXMATRIX m;
  int i = 0;
  for (float f : v) {
    m.m[i / 4][i % 4] = f;
    ++i;
  }
  return m;
}

}  // namespace

TEST(D3dxMath, MultiplyAppliesTheLeftMatrixFirst) {
  // a translates by (1,2,3), b scales by 2: a·b moves a point then scales it.
  D3DXMATRIX a = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  D3DXMATRIX b = Rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, &a, &b);
  // The translation row (1, 2, 3) comes out doubled; with the operands swapped it would stay (1,
  // 2, 3).
  EXPECT_FLOAT_EQ(r._41, 2);
  EXPECT_FLOAT_EQ(r._42, 4);
  EXPECT_FLOAT_EQ(r._43, 6);
  EXPECT_FLOAT_EQ(r._11, 2);
  // The result overwrites the left operand, so the product must not read elements it has already
  // replaced.
  D3DXMatrixMultiply(&a, &a, &b);  // aliasing the output
  EXPECT_FLOAT_EQ(a._41, 2);
}

TEST(D3dxMath, InverseOfRandomAffineMatricesGivesIdentity) {
  // The fixed seed repeats the same 200 matrices on every run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3, 3);
  for (int n = 0; n < 200; ++n) {
    D3DXMATRIX m;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) m.m[i][j] = u(rng);
    // A fourth column of 0, 0, 0, 1 is what makes the matrix affine with row vectors.
    m._14 = m._24 = m._34 = 0;
    m._44 = 1;
    m._11 += 4;  // keeps it well away from singular
    m._22 += 4;
    m._33 += 4;
    D3DXMATRIX inv, prod;
    ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
    D3DXMatrixMultiply(&prod, &m, &inv);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(prod.m[i][j], i == j ? 1.0f : 0.0f, 1e-4f);
  }
}

TEST(D3dxMath, InverseOfASingularMatrixFails) {
  // The second row is twice the first, so the determinant is exactly 0.
  D3DXMATRIX m = Rows({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  // The nines and the 5 are markers: a failed inverse must leave the output matrix alone yet still
  // store the determinant.
  D3DXMATRIX out = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  float det = 5;
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(out._11, 9.0f);
}

TEST(D3dxMath, PerspectiveFovLhClosedForm) {
  D3DXMATRIX p;
  const float fovy = 0.8f, aspect = 1.5f, zn = 0.5f, zf = 200.0f;
  D3DXMatrixPerspectiveFovLH(&p, fovy, aspect, zn, zf);
  float ys = 1.0f / std::tan(fovy / 2);
  EXPECT_FLOAT_EQ(p._11, ys / aspect);
  EXPECT_FLOAT_EQ(p._22, ys);
  EXPECT_FLOAT_EQ(p._33, zf / (zf - zn));
  EXPECT_FLOAT_EQ(p._34, 1);
  EXPECT_FLOAT_EQ(p._43, -zn * zf / (zf - zn));
  EXPECT_EQ(p._44, 0);
  // The near plane maps to depth 0 and the far plane to 1 (z/w).
  for (float z : {zn, zf}) {
    // Transforms the row vector (0, 0, z, 1). For z = 200, cz is (40000 - 100) / 199.5 = 200 and
    // cw is 200, giving depth 1.
    float cz = z * p._33 + p._43, cw = z * p._34;
    EXPECT_NEAR(cz / cw, z == zn ? 0.0f : 1.0f, 1e-6f);
  }
}
