// The orientation arithmetic of the containers' placement rules, on the engine's w-first
// quaternions: a rotation about an axis, the half turn of a card about its own long axis
// (face down), and the orientation of three angles in degrees as the server gives them.
#pragma once

#include "lib3d/engine.h"

// The single-precision pi of the placement rules.
constexpr float kPi = 3.1415927f;

// A(u, a): a rotation by a radians about the axis u (normalised).
CQuaternion AxisAngle(const CVector3& axis, float angle);
// The local axes of q in world space: (1,0,0), (0,1,0) and (0,0,1) turned by q.
CVector3 LocalX(const CQuaternion& q);
CVector3 LocalY(const CQuaternion& q);
CVector3 LocalZ(const CQuaternion& q);
// A half turn about q's own local Z axis: the card's face points the other way.
CQuaternion Flip(const CQuaternion& q);
// qX ⊗ qZ ⊗ qY of the three angles in degrees.
CQuaternion OrientationFromDegrees(float x, float y, float z);
