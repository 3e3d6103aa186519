// The engine's math types: the edge cases its callers rely on (vector and quaternion rules,
// composition order, the sense of the two rotations, view handedness, the inverse).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "lib3d/math/math_types.h"

namespace {

constexpr float kPi = 3.1415927f;

void ExpectNear(const CVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

void ExpectNear(const CQuaternion& q, const CQuaternion& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(q.w, expected.w, tolerance);
  EXPECT_NEAR(q.x, expected.x, tolerance);
  EXPECT_NEAR(q.y, expected.y, tolerance);
  EXPECT_NEAR(q.z, expected.z, tolerance);
}

CVector3 Apply(const CMatrix& m, float x, float y, float z) {
  CVector3 in{x, y, z}, out;
  return *TransformPoint(&out, &in, &m);
}

CMatrix IdentityMatrix() {
  CMatrix m;
  m.SetIdentity();
  return m;
}

// Restores the engine's initial up vector after a test that changes it.
struct UpVectorScope {
  UpVectorScope(float x, float y, float z) { SetUpVector(x, y, z); }
  ~UpVectorScope() { SetUpVector(0.0f, -1.0f, 0.0f); }
};

TEST(MathLayout, TypesAreTheirFloatsInDocumentedOrder) {
  static_assert(sizeof(CVector2) == 8 && sizeof(CVector3) == 12 && sizeof(CVector4) == 16, "");
  static_assert(sizeof(CQuaternion) == 16 && sizeof(CMatrix) == 64, "");
  CQuaternion q{};
  q.SetIdentity();
  float raw[4];
  std::memcpy(raw, &q, sizeof raw);
  EXPECT_EQ(raw[0], 1.0f);  // w first
  EXPECT_EQ(raw[1] + raw[2] + raw[3], 0.0f);
  CMatrix t = IdentityMatrix();
  t.Translate(1, 2, 3);
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  ExpectNear(Apply(t, 0, 0, 0), 1, 2, 3);
}

TEST(MathVector, NormalizeAndAbsFloat) {
  struct Case {
    CVector3 in, expected;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         // zero length: unchanged, no NaN
      {{3, 0, 4}, {0.6f, 0, 0.8f}},   // the classic triangle
      {{0, -2, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    CVector3 v = c.in;
    v.Normalize();
    ExpectNear(v, c.expected.x, c.expected.y, c.expected.z);
  }
  CVector3 nan{std::nanf(""), 0, 0};
  nan.Normalize();
  EXPECT_EQ(nan.y, 0.0f);  // a NaN length leaves the other fields alone too

  EXPECT_EQ(AbsFloat(-2.5f), 2.5f);
  EXPECT_EQ(AbsFloat(2.5f), 2.5f);
  EXPECT_TRUE(std::signbit(AbsFloat(-0.0f)));  // zeros keep their sign
  EXPECT_TRUE(std::isnan(AbsFloat(std::nanf(""))));

  CVector3 scaled = 2.0f * CVector3{1, -2, 3};
  ExpectNear(scaled, 2, -4, 6);
  CVector4 plane{0, 1, 0, -5};
  EXPECT_FLOAT_EQ(plane.PlaneDistance(7, 8, 9), 3.0f);
}

TEST(MathVector, SetBasisAxisGivesAnOrthonormalPairPerpendicularToTheDirection) {
  const CVector3 directions[] = {{1, 0, 0}, {0, 0, 5}, {1, 2, 3}, {0, -1, 0}, {0, 3, 0.001f}};
  for (const CVector3& d : directions) {
    CVector3 e0, e1, n = d;
    n.Normalize();
    e0.SetBasisAxis(d, 0);
    e1.SetBasisAxis(d, 1);
    EXPECT_NEAR(e0.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(e1.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(DotProduct(e0, n), 0.0f, 1e-5f);
    EXPECT_NEAR(DotProduct(e1, n), 0.0f, 1e-5f);
    EXPECT_NEAR(DotProduct(e0, e1), 0.0f, 1e-5f);
    ExpectNear(CrossProduct(n, e0), e1.x, e1.y, e1.z);  // which != 0 is direction x axis 0
  }
  // Away from the vertical the first axis leans towards the fixed reference (0, -1, 0).
  CVector3 e0;
  e0.SetBasisAxis(CVector3{1, 0, 0}, 0);
  ExpectNear(e0, 0, -1, 0);
  // Along the vertical the reference becomes (0, 0, -1).
  e0.SetBasisAxis(CVector3{0, 1, 0}, 0);
  ExpectNear(e0, 0, 0, -1);
}

TEST(MathQuaternion, ProductAxisAngleAndNormalize) {
  CQuaternion qz;
  qz.SetAxisAngle(0, 0, 7, kPi / 2);  // the axis is normalised
  ExpectNear(qz, CQuaternion{std::cos(kPi / 4), 0, 0, std::sin(kPi / 4)});
  CQuaternion zero;
  zero.SetAxisAngle(0, 0, 0, 1.0f);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_FALSE(std::isnan(zero.x));

  // i · j = k and j · i = -k in the w-first layout.
  const CQuaternion i{0, 1, 0, 0}, j{0, 0, 1, 0};
  ExpectNear(i.Multiply(j), CQuaternion{0, 0, 0, 1});
  ExpectNear(j.Multiply(i), CQuaternion{0, 0, 0, -1});
  // Two quarter turns about z compose to a half turn.
  ExpectNear(qz.Multiply(qz), CQuaternion{0, 0, 0, 1});

  CQuaternion q{2, 0, 0, 0};
  EXPECT_FLOAT_EQ(q.Length(), 2.0f);
  q.Normalize();
  ExpectNear(q, CQuaternion{1, 0, 0, 0});
}

TEST(MathQuaternion, SlerpBranches) {
  CQuaternion a, b, out;
  a.SetAxisAngle(0, 1, 0, 0.3f);
  b.SetAxisAngle(0, 1, 0, 1.9f);
  struct Case {
    const char* why;
    CQuaternion a, b;
    float t;
    CQuaternion expected;
  };
  const float s45 = std::sin(kPi / 4);
  const CQuaternion minusA{-a.w, -a.x, -a.y, -a.z};
  // Perpendicular construction for b = -a: p = (b.z, -b.y, b.x, -b.w).
  const CQuaternion p{minusA.z, -minusA.y, minusA.x, -minusA.w};
  CQuaternion mid;  // rotation about y by the mean angle
  mid.SetAxisAngle(0, 1, 0, 1.1f);
  const Case cases[] = {
      {"general branch, t = 0 gives a", a, b, 0.0f, a},
      {"general branch, t = 1 gives b", a, b, 1.0f, b},
      {"general branch, halfway is the mean rotation", a, b, 0.5f, mid},
      {"equal inputs take the linear branch", a, a, 0.25f, a},
      {"opposite inputs turn through the perpendicular quaternion", a, minusA, 0.5f,
       CQuaternion{s45 * a.w + s45 * p.w, s45 * a.x + s45 * p.x, s45 * a.y + s45 * p.y, s45 * a.z + s45 * p.z}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Slerp(&out, &c.a, &c.b, c.t);
    ExpectNear(out, c.expected);
  }

  // Negative dot product: b is not flipped, so the path runs along the longer arc. The
  // shorter arc (through -b) would give a positive y halfway.
  CQuaternion start, end;
  start.SetIdentity();
  end.SetAxisAngle(0, 1, 0, 2.0f);
  end = CQuaternion{-end.w, -end.x, -end.y, -end.z};
  ASSERT_LT(CQuaternion::Dot(start, end), 0.0f);
  Slerp(&out, &start, &end, 0.5f);
  const float omega = std::acos(CQuaternion::Dot(start, end));
  const float w = std::sin(0.5f * omega) / std::sin(omega);
  ExpectNear(out, CQuaternion{w * (start.w + end.w), w * (start.x + end.x), w * (start.y + end.y),
                              w * (start.z + end.z)});
  EXPECT_LT(out.y, 0.0f);
  EXPECT_NEAR(out.Length(), 1.0f, 1e-5f);
  // Aliasing: out may be one of the inputs.
  CQuaternion alias = a;
  Slerp(&alias, &alias, &b, 1.0f);
  ExpectNear(alias, b);
}

TEST(MathMatrix, RotationSensesAndCompositionOrder) {
  CMatrix xyz = IdentityMatrix();
  xyz.RotateXYZ(0, 0, kPi / 2);
  ExpectNear(Apply(xyz, 1, 0, 0), 0, -1, 0);  // +x turns towards -y

  CQuaternion q;
  q.SetAxisAngle(0, 0, 1, kPi / 2);
  CMatrix byQ = IdentityMatrix();
  byQ.RotateQuaternion(q.w, q.x, q.y, q.z);
  ExpectNear(Apply(byQ, 1, 0, 0), 0, 1, 0);  // the opposite sense
  CMatrix byQ2 = IdentityMatrix();
  byQ2.RotateByQuaternion(q.w, q.x, q.y, q.z);
  EXPECT_EQ(std::memcmp(&byQ, &byQ2, sizeof byQ), 0);

  CMatrix degrees = IdentityMatrix();
  degrees.RotateXYZDegrees(0, 0, 90);
  ExpectNear(Apply(degrees, 1, 0, 0), 0, -1, 0);
  CMatrix aboutX = IdentityMatrix();
  aboutX.RotateXYZ(kPi / 2, 0, 0);
  ExpectNear(Apply(aboutX, 0, 1, 0), 0, 0, -1);
  CMatrix aboutY = IdentityMatrix();
  aboutY.RotateXYZ(0, kPi / 2, 0);
  ExpectNear(Apply(aboutY, 0, 0, 1), -1, 0, 0);

  // Translate then rotate: the point moves first, then turns about the origin.
  CMatrix m = IdentityMatrix();
  m.Translate(1, 0, 0);
  m.RotateQuaternion(q.w, q.x, q.y, q.z);
  ExpectNear(Apply(m, 1, 0, 0), 0, 2, 0);
  // Scale, then rotate, then translate, in call order.
  CMatrix srt = IdentityMatrix();
  srt.Scale(2, 3, 4);
  srt.RotateQuaternion(q.w, q.x, q.y, q.z);
  srt.Translate(10, 20, 30);
  ExpectNear(Apply(srt, 1, 1, 1), 10 - 3, 20 + 2, 30 + 4);

  CMatrix flipped;
  flipped.SetFlipped(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const float expected[16] = {1, -2, -3, 4, 5, -6, -7, 8, 9, -10, -11, 12, 13, -14, -15, 16};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(flipped.m[i], expected[i]) << i;

  CMatrix a, b, ab;
  a.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  b.Set(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);  // swaps columns 0/1 and 2/3
  MatrixMultiply(&ab, &a, &b);
  const float swapped[16] = {2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ab.m[i], swapped[i]) << i;
}

// The renderer's view set-up negates the view's second column before the device sees it.
CVector3 DeviceView(CMatrix view, const CVector3& world) {
  for (int r = 0; r < 4; ++r) view.m[4 * r + 1] = -view.m[4 * r + 1];
  CVector3 out;
  return *TransformPoint(&out, &world, &view);
}

TEST(MathMatrix, LookAtHandednessAndParallelUpFallback) {
  UpVectorScope up(0, 1, 0);
  CMatrix view = IdentityMatrix();
  view.LookAt(0, 500, 2000, 0, -500, -2000, 0);
  const CVector3 eye{0, 500, 2000};
  ExpectNear(Apply(view, eye.x, eye.y, eye.z), 0, 0, 0, 1e-2f);
  const CVector3 origin = DeviceView(view, CVector3{0, 0, 0});
  EXPECT_NEAR(origin.x, 0, 1e-2f);
  EXPECT_NEAR(origin.y, 0, 1e-2f);
  EXPECT_NEAR(origin.z, std::sqrt(500.0f * 500 + 2000.0f * 2000), 0.1f);  // ahead of the camera
  const CVector3 right = DeviceView(view, CVector3{1, 0, 0});
  EXPECT_GT(right.x - origin.x, 0.99f);  // world +x on the right of the screen
  const CVector3 above = DeviceView(view, CVector3{0, 1, 0});
  EXPECT_GT(above.y - origin.y, 0.9f);  // world up is up on the screen

  // Straight down along the up vector: the rotated auxiliary axis still gives a basis.
  CMatrix down = IdentityMatrix();
  down.LookAt(0, 10, 0, 0, -1, 0, 0);
  for (const float v : down.m) ASSERT_FALSE(std::isnan(v));
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      const float dot = down.m[a] * down.m[b] + down.m[4 + a] * down.m[4 + b] + down.m[8 + a] * down.m[8 + b];
      EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5f) << a << "," << b;
    }
  }
  ExpectNear(Apply(down, 0, 0, 0), 0, 0, 10, 1e-4f);

  // The engine's initial up is (0, -1, 0), used by the logo scene.
  SetUpVector(0, -1, 0);
  CMatrix logo = IdentityMatrix();
  logo.LookAt(0, 0, 50, 0, 0, -50, 0);
  const CVector3 logoUp = DeviceView(logo, CVector3{0, -1, 0});
  EXPECT_GT(logoUp.y, 0.99f);
}

TEST(MathMatrix, InvertAndShadow) {
  const CMatrix identity = IdentityMatrix();
  CMatrix inverse;
  inverse.Invert(identity);
  EXPECT_EQ(std::memcmp(&inverse, &identity, sizeof identity), 0);

  // Leading zero on the diagonal: only the row swap makes this invertible.
  CMatrix permutation;
  permutation.Set(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
  inverse.Invert(permutation);
  CMatrix product;
  MatrixMultiply(&product, &permutation, &inverse);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], identity.m[i], 1e-6f) << i;
  // Inverting into itself is allowed.
  CMatrix self = permutation;
  self.Invert(self);
  EXPECT_EQ(std::memcmp(&self, &inverse, sizeof self), 0);

  CMatrix shadow;
  shadow.SetShadow(CVector4{0, 10, 0, 1}, CVector4{0, 1, 0, 0});
  const float p[4] = {1, 5, 0, 1};
  float out[4];
  for (int c = 0; c < 4; ++c) {
    out[c] = p[0] * shadow.m[c] + p[1] * shadow.m[4 + c] + p[2] * shadow.m[8 + c] + p[3] * shadow.m[12 + c];
  }
  EXPECT_FLOAT_EQ(out[0], 10);
  EXPECT_FLOAT_EQ(out[1], 0);
  EXPECT_FLOAT_EQ(out[2], 0);
  EXPECT_FLOAT_EQ(out[3], 5);
  // A directional light straight down projects along y.
  shadow.SetShadow(CVector4{0, 1, 0, 0}, CVector4{0, 1, 0, 0});
  const CVector3 dropped = Apply(shadow, 3, 7, -2);
  ExpectNear(dropped, 3, 0, -2);
}

TEST(MathMatrix, InverseOfRandomAffineMatricesRestoresIdentity) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> angle(-kPi, kPi), scale(0.2f, 5.0f), offset(-100.0f, 100.0f);
  for (int n = 0; n < 200; ++n) {
    CMatrix m = IdentityMatrix();
    m.Scale(scale(random), scale(random), scale(random));
    m.RotateXYZ(angle(random), angle(random), angle(random));
    CQuaternion q;
    q.SetAxisAngle(offset(random), offset(random), offset(random), angle(random));
    m.RotateQuaternion(q.w, q.x, q.y, q.z);
    m.Translate(offset(random), offset(random), offset(random));
    CMatrix inverse, product;
    inverse.Invert(m);
    MatrixMultiply(&product, &m, &inverse);
    for (int i = 0; i < 16; ++i) {
      ASSERT_NEAR(product.m[i], i % 5 == 0 ? 1.0f : 0.0f, 2e-4f) << "matrix " << n << " element " << i;
    }
  }
}

}  // namespace
