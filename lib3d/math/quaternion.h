// Quaternions, w first in memory and in every argument list, and their spherical interpolation.
#pragma once

#include "lib3d/math/vector.h"

struct CQuaternion {
  float w, x, y, z;

  void SetIdentity() {
    w = 1.0f;
    x = y = z = 0.0f;
  }
  // The rotation by angle radians about the axis, normalised first (a zero axis stays zero).
  void SetAxisAngle(CVector3 axis, float angle);
  void SetAxisAngle(float axisX, float axisY, float axisZ, float angle) {
    SetAxisAngle(CVector3{axisX, axisY, axisZ}, angle);
  }
  static float Dot(const CQuaternion& a, const CQuaternion& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  }
  float Length() const;
  // Divides all four components by the length; the quaternion must not be zero.
  void Normalize();
  // The Hamilton product this · q.
  CQuaternion Multiply(CQuaternion q) const;
};

// Spherical interpolation from a (t = 0) to b (t = 1) along the arc the two give as they
// stand: b's sign is never flipped, so a negative dot product takes the longer arc, and the
// result is not renormalised. Nearly opposite inputs turn through a quaternion perpendicular
// to b; nearly equal ones interpolate linearly.
void Slerp(CQuaternion* out, const CQuaternion* a, const CQuaternion* b, float t);
