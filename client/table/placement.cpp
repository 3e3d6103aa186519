#include "client/table/placement.h"

#include "client/table/movable.h"

CQuaternion AxisAngle(const CVector3& axis, float angle) {
  CQuaternion q;
  q.SetAxisAngle(axis, angle);
  return q;
}

CVector3 LocalX(const CQuaternion& q) { return RotateDirection(CVector3{1, 0, 0}, RotationOf(q)); }
CVector3 LocalY(const CQuaternion& q) { return RotateDirection(CVector3{0, 1, 0}, RotationOf(q)); }
CVector3 LocalZ(const CQuaternion& q) { return RotateDirection(CVector3{0, 0, 1}, RotationOf(q)); }

CQuaternion Flip(const CQuaternion& q) { return AxisAngle(LocalZ(q), kPi).Multiply(q); }

CQuaternion OrientationFromDegrees(float x, float y, float z) {
  const CQuaternion qx = AxisAngle(CVector3{1, 0, 0}, x * kPi / 180.0f);
  const CQuaternion qy = AxisAngle(CVector3{0, 1, 0}, y * kPi / 180.0f);
  const CQuaternion qz = AxisAngle(CVector3{0, 0, 1}, z * kPi / 180.0f);
  return qx.Multiply(qz).Multiply(qy);
}
