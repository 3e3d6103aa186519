// 4x4 float matrices in the device's own layout: row-major, row vectors on the left
// (p' = p · M), the translation in elements 12, 13 and 14. A CMatrix has exactly the size
// and layout of the device's matrix type, so it is handed over by address unchanged.
// Every operation that applies a transform replaces M by M · X, so calls take effect on a
// point in the order they are made.
#pragma once

#include <type_traits>

#include "lib3d/math/vector.h"

struct CMatrix {
  float m[16];  // element (row r, column c) is m[4r + c]

  void SetIdentity();
  void Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
           float m10, float m11, float m12, float m13, float m14, float m15);
  // Set with columns 1 and 2 negated (elements 1, 2, 5, 6, 9, 10, 13, 14).
  void SetFlipped(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                  float m9, float m10, float m11, float m12, float m13, float m14, float m15);

  void Translate(float x, float y, float z);
  void Scale(float x, float y, float z);
  // The rotation of the three angles in radians; for a row vector a positive z angle turns
  // +x towards -y, the opposite sense of RotateQuaternion for the same axis and angle.
  void RotateXYZ(float ax, float ay, float az);
  void RotateXYZDegrees(float ax, float ay, float az);
  // The rotation of the quaternion (w, x, y, z), taken as it is (not normalised). Row 0 of
  // the rotation is the object's local x axis in world space, row 2 its local z axis.
  void RotateQuaternion(float w, float x, float y, float z);
  void RotateByQuaternion(float w, float x, float y, float z);

  // Replaces M by the view of a camera at position looking along direction, oriented by the
  // global up vector (SetUpVector) and turned by angle degrees about the view axis. With
  // angle 0, view x is direction x up (screen right) and view y is the negated up axis;
  // the renderer negates the second column for the device.
  void LookAt(CVector3 position, CVector3 direction, float angleDegrees);
  void LookAt(float px, float py, float pz, float dx, float dy, float dz, float angleDegrees) {
    LookAt(CVector3{px, py, pz}, CVector3{dx, dy, dz}, angleDegrees);
  }

  // Replaces M by the projection onto plane (a, b, c, d) along lines from the light: a point
  // light at (x, y, z) when light.w = 1, a light from the direction (x, y, z) when light.w = 0.
  void SetShadow(CVector4 light, CVector4 plane);

  // M = the inverse of source by Gauss-Jordan elimination with row swaps. There is no
  // singularity test: a singular source gives numbers that are not finite. Since the source
  // is a copy, m.Invert(m) is allowed.
  void Invert(CMatrix source);
};

static_assert(sizeof(CMatrix) == 16 * sizeof(float) && std::is_standard_layout<CMatrix>::value &&
                  std::is_trivially_copyable<CMatrix>::value,
              "CMatrix must stay layout-compatible with a plain array of 16 floats");

// out = a · b; out must be neither a nor b. Returns out.
CMatrix* MatrixMultiply(CMatrix* out, const CMatrix* a, const CMatrix* b);

// out = (x, y, z, 1) · M without a divide by w. Returns out.
CVector3* TransformPoint(CVector3* out, const CVector3* point, const CMatrix* matrix);

// Sets the process-wide up vector that LookAt orients views by; it starts as (0, -1, 0).
void SetUpVector(float x, float y, float z);
