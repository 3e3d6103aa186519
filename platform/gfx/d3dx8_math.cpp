// Matrix product, inverse and the left-handed perspective projection.
#include "platform/gfx/d3dx8_math.h"

#include <cmath>
#include <cstring>

namespace d3d8 {

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  std::memset(out, 0, sizeof *out);
  out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  // Built in a local, because writing out directly would spoil a or b halfway through when out is
  // one of them.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

// Gauss-Jordan elimination with partial pivoting, in double precision.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  // The left half starts as m and the right half as the identity; once the left half is reduced to
  // the identity, the right half holds the inverse.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m->m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  double det = 1.0;
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // No usable pivot means a singular matrix. out has not been written yet, so it keeps its old
    // contents.
    if (a[pivot][col] == 0.0) {
      if (determinant) *determinant = 0.0f;
      return nullptr;
    }
    // Swapping two rows flips the determinant's sign.
    if (pivot != col) {
      for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
      det = -det;
    }
    // Copied first, since the division below turns a[col][col] into 1.
    double p = a[col][col];
    det *= p;
    for (int j = 0; j < 8; ++j) a[col][j] /= p;
    for (int r = 0; r < 4; ++r) {
      if (r == col || a[r][col] == 0.0) continue;
      double f = a[r][col];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = float(a[i][j + 4]);
  if (determinant) *determinant = float(det);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn, float zf) {
  float ys = 1.0f / std::tan(fovy * 0.5f);
  float xs = ys / aspect;
  std::memset(out, 0, sizeof *out);
  out->_11 = xs;
  out->_22 = ys;
  out->_33 = zf / (zf - zn);
  out->_34 = 1.0f;
  // With this term z = zn maps to 0 and z = zf to 1 after the divide by w.
  out->_43 = -zn * zf / (zf - zn);
  return out;
}

}  // namespace d3d8
