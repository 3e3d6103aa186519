// Length, normalisation and the basis axes of CVector3.
#include <cmath>

#include "lib3d/math/abs_float.h"
#include "lib3d/math/vector.h"

float CVector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

void CVector3::Normalize() {
  const float length = Length();
  if (!(length > 0.0f)) return;
  x /= length;
  y /= length;
  z /= length;
}

void CVector3::SetBasisAxis(CVector3 direction, int which) {
  direction.Normalize();
  CVector3 reference{0.0f, -1.0f, 0.0f};
  float along = DotProduct(reference, direction);
  // Near the reference, removing the part along direction would leave almost nothing to normalise,
  // so another reference takes over.
  if (AbsFloat(along) > 0.999f) {
    reference.Set(0.0f, 0.0f, -1.0f);
    along = DotProduct(reference, direction);
  }
  // Subtracting the part along direction leaves a vector perpendicular to it. Direction (0, 0, 1)
  // gives (0, -1, 0) here, and (1, 0, 0) for the other axis.
  CVector3 upAxis{reference.x - along * direction.x, reference.y - along * direction.y,
                  reference.z - along * direction.z};
  upAxis.Normalize();
  if (which == 0) {
    *this = upAxis;
    return;
  }
  *this = CrossProduct(direction, upAxis);
  Normalize();
}
