// Products, elementary transforms, the planar shadow and the inverse of CMatrix.
#include <cmath>
#include <utility>

#include "lib3d/math/abs_float.h"
#include "lib3d/math/matrix.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

CMatrix Identity() {
  CMatrix identity;
  identity.SetIdentity();
  return identity;
}

// M = M · X.
void MultiplyInto(CMatrix* matrix, const CMatrix& x) {
  // The product goes into a local first: MatrixMultiply writes out while still reading a and b, so
  // writing straight into *matrix would spoil elements that later sums need.
  CMatrix product;
  MatrixMultiply(&product, matrix, &x);
  *matrix = product;
}

}  // namespace

CMatrix* MatrixMultiply(CMatrix* out, const CMatrix* a, const CMatrix* b) {
  for (int r = 0; r < 4; ++r) {
    const float* row = a->m + 4 * r;
    for (int c = 0; c < 4; ++c) {
      out->m[4 * r + c] = row[0] * b->m[c] + row[1] * b->m[4 + c] + row[2] * b->m[8 + c] + row[3] * b->m[12 + c];
    }
  }
  return out;
}

CVector3* TransformPoint(CVector3* out, const CVector3* point, const CMatrix* matrix) {
  const float* m = matrix->m;
  // All three coordinates are read before out is written, so out may be the same vector as point.
  const float x = point->x, y = point->y, z = point->z;
  out->x = x * m[0] + y * m[4] + z * m[8] + m[12];
  out->y = x * m[1] + y * m[5] + z * m[9] + m[13];
  out->z = x * m[2] + y * m[6] + z * m[10] + m[14];
  return out;
}

void CMatrix::SetIdentity() {
  // Elements 0, 5, 10 and 15 form the diagonal, and these are the multiples of 5 below 16.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void CMatrix::Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
                  float m10, float m11, float m12, float m13, float m14, float m15) {
  const float values[16] = {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
  for (int i = 0; i < 16; ++i) m[i] = values[i];
}

void CMatrix::SetFlipped(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                         float m9, float m10, float m11, float m12, float m13, float m14, float m15) {
  // Negating columns 1 and 2 is the same as multiplying the given matrix on the right by a scale
  // of (1, -1, -1).
  Set(m0, -m1, -m2, m3, m4, -m5, -m6, m7, m8, -m9, -m10, m11, m12, -m13, -m14, m15);
}

void CMatrix::Translate(float x, float y, float z) {
  CMatrix t = Identity();
  t.m[12] = x;
  t.m[13] = y;
  t.m[14] = z;
  MultiplyInto(this, t);
}

void CMatrix::Scale(float x, float y, float z) {
  CMatrix s = Identity();
  s.m[0] = x;
  s.m[5] = y;
  s.m[10] = z;
  MultiplyInto(this, s);
}

void CMatrix::RotateXYZ(float ax, float ay, float az) {
  const float cx = std::cos(ax), sx = std::sin(ax);
  const float cy = std::cos(ay), sy = std::sin(ay);
  const float cz = std::cos(az), sz = std::sin(az);
  CMatrix r;
  // This is X · Y · Z multiplied out, so a row vector is turned about x first, then y, then z.
  // Changing the order of the angles changes the result.
  r.Set(cy * cz, -cy * sz, sy, 0.0f,                                  //
        sx * sy * cz + cx * sz, cx * cz - sx * sy * sz, -sx * cy, 0.0f,  //
        sx * sz - cx * sy * cz, sx * cz + cx * sy * sz, cx * cy, 0.0f,   //
        0.0f, 0.0f, 0.0f, 1.0f);
  MultiplyInto(this, r);
}

void CMatrix::RotateXYZDegrees(float ax, float ay, float az) {
  RotateXYZ(ax * kRadiansPerDegree, ay * kRadiansPerDegree, az * kRadiansPerDegree);
}

void CMatrix::RotateQuaternion(float w, float x, float y, float z) {
  CMatrix q;
  // With w = z = 0.7071, a quarter turn about z, row 0 becomes (0, 1, 0), so +x goes to +y. The
  // formula assumes unit length; other lengths generally give a matrix that is no pure rotation.
  q.Set(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f,  //
        2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f,  //
        2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f,  //
        0.0f, 0.0f, 0.0f, 1.0f);
  MultiplyInto(this, q);
}

void CMatrix::RotateByQuaternion(float w, float x, float y, float z) { RotateQuaternion(w, x, y, z); }

void CMatrix::SetShadow(CVector4 light, CVector4 plane) {
  const float l[4] = {light.x, light.y, light.z, light.w};
  const float p[4] = {plane.x, plane.y, plane.z, plane.w};
  const float k = l[0] * p[0] + l[1] * p[1] + l[2] * p[2] + l[3] * p[3];
  for (int r = 0; r < 4; ++r) {
    // A point v maps to k·v - (v·p)·l, so a point on the plane only gets scaled by k. With plane
    // (0, 1, 0, 0) and light (1, 1, 0, 0), k is 1 and (2, 3, 4, 1) goes to (-1, 0, 4, 1). In
    // general w is not 1, so the result needs a divide by w.
    for (int c = 0; c < 4; ++c) m[4 * r + c] = (r == c ? k : 0.0f) - p[r] * l[c];
  }
}

void CMatrix::Invert(CMatrix source) {
  float* s = source.m;
  // Every row operation below is done on both s and this matrix. Once s has been reduced to the
  // identity, the operations collected here make up the inverse.
  SetIdentity();
  for (int i = 0; i < 4; ++i) {
    // Each candidate is compared with the diagonal element, not with the best so far: the
    // last row below whose magnitude exceeds the diagonal's becomes the pivot.
    int pivot = i;
    // With 1 on the diagonal and 0, 3, 2 below it, the row holding 2 is taken. A zero diagonal is
    // replaced whenever a non-zero element stands below it.
    for (int j = i + 1; j < 4; ++j) {
      if (AbsFloat(s[4 * j + i]) > AbsFloat(s[4 * i + i])) pivot = j;
    }
    if (pivot != i) {
      for (int c = 0; c < 4; ++c) {
        std::swap(s[4 * i + c], s[4 * pivot + c]);
        std::swap(m[4 * i + c], m[4 * pivot + c]);
      }
    }
    // Taken before the loop, because the loop overwrites the diagonal element with 1.
    const float scale = 1.0f / s[4 * i + i];
    for (int c = 0; c < 4; ++c) {
      s[4 * i + c] *= scale;
      m[4 * i + c] *= scale;
    }
    // Rows above the pivot are cleared as well as those below, so no back substitution is needed
    // afterwards.
    for (int k = 0; k < 4; ++k) {
      if (k == i) continue;
      // Saved first, since the loop turns this very element to zero while later columns still need
      // the factor.
      const float f = s[4 * k + i];
      for (int c = 0; c < 4; ++c) {
        s[4 * k + c] -= f * s[4 * i + c];
        m[4 * k + c] -= f * m[4 * i + c];
      }
    }
  }
}
