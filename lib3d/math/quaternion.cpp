// Axis-angle construction, normalisation, product and interpolation of CQuaternion.
#include <cmath>

#include "lib3d/math/quaternion.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kNearlyParallel = 0.0001f;

}  // namespace

void CQuaternion::SetAxisAngle(CVector3 axis, float angle) {
  // A zero axis leaves x, y and z at 0 and w at cos(angle / 2), which is generally not a unit
  // quaternion.
  axis.Normalize();
  const float s = std::sin(angle * 0.5f);
  w = std::cos(angle * 0.5f);
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
}

float CQuaternion::Length() const { return std::sqrt(w * w + x * x + y * y + z * z); }

void CQuaternion::Normalize() {
  const float length = Length();
  w /= length;
  x /= length;
  y /= length;
  z /= length;
}

CQuaternion CQuaternion::Multiply(CQuaternion q) const {
  // For unit quaternions the product turns by q first and then by this one.
  return CQuaternion{w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                     w * q.y - x * q.z + y * q.w + z * q.x, w * q.z + x * q.y - y * q.x + z * q.w};
}

void Slerp(CQuaternion* out, const CQuaternion* a, const CQuaternion* b, float t) {
  const float c = CQuaternion::Dot(*a, *b);
  CQuaternion target = *b;
  float weightA, weightB;
  // Written so that a NaN dot product also takes the first branch.
  if (!(1.0f + c > kNearlyParallel)) {
    // The dot product of this with b is w·z - x·y + y·x - z·w = 0.
    target = CQuaternion{b->z, -b->y, b->x, -b->w};
    weightA = std::sin((1.0f - t) * kPi * 0.5f);
    weightB = std::sin(t * kPi * 0.5f);
  } else if (1.0f - c <= kNearlyParallel) {
    weightA = 1.0f - t;
    weightB = t;
  } else {
    // Here c lies strictly between -1 and 1, so acos is defined and sinOmega is not zero. With c =
    // 0 and t = 0.5 both weights are 0.7071.
    const float omega = std::acos(c);
    const float sinOmega = std::sin(omega);
    weightA = std::sin((1.0f - t) * omega) / sinOmega;
    weightB = std::sin(t * omega) / sinOmega;
  }
  // Each component of a is read before the same one of out is written, and b was copied, so out
  // may be a or b.
  out->w = weightA * a->w + weightB * target.w;
  out->x = weightA * a->x + weightB * target.x;
  out->y = weightA * a->y + weightB * target.y;
  out->z = weightA * a->z + weightB * target.z;
}
