// CMovable: the pose of everything that stands on the table (the table model, every card and
// every container): a position and a w-first orientation, drawn as a rotation about the
// object's own origin followed by the translation. A default pose is all zeros; the zero
// quaternion turns into the identity rotation, so it draws unrotated at the origin.
#pragma once

#include "lib3d/engine.h"

struct CMovable {
  CVector3 position{0.0f, 0.0f, 0.0f};
  CQuaternion orientation{0.0f, 0.0f, 0.0f, 0.0f};

  void Set(float x, float y, float z, float qw, float qx, float qy, float qz) {
    position.Set(x, y, z);
    SetOrientation(qw, qx, qy, qz);
  }
  CVector3& GetPosition() { return position; }
  CQuaternion& GetOrientation() { return orientation; }
  void SetOrientation(float qw, float qx, float qy, float qz) {
    orientation.w = qw;
    orientation.x = qx;
    orientation.y = qy;
    orientation.z = qz;
  }
  void Translate(float dx, float dy, float dz) {
    position.x += dx;
    position.y += dy;
    position.z += dz;
  }
};

// The rotation of q from the identity: row 0 is the local X axis in world space, row 2 the
// local Z axis.
inline CMatrix RotationOf(const CQuaternion& q) {
  CMatrix m;
  m.SetIdentity();
  m.RotateQuaternion(q.w, q.x, q.y, q.z);
  return m;
}

// The world matrix of a pose: rotation about the origin, then translation to the position.
inline CMatrix PoseMatrix(const CVector3& position, const CQuaternion& q) {
  CMatrix m = RotationOf(q);
  m.Translate(position.x, position.y, position.z);
  return m;
}

// The local direction v turned by the rotation (no translation).
inline CVector3 RotateDirection(const CVector3& v, const CMatrix& rotation) {
  CMatrix r = rotation;
  r.m[12] = r.m[13] = r.m[14] = 0.0f;
  CVector3 out;
  TransformPoint(&out, &v, &r);
  return out;
}

inline CVector3 Sum(CVector3 a, CVector3 b) { return CVector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline CVector3 Difference(CVector3 a, CVector3 b) { return CVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
