// The process-wide up vector and the view matrix built from it.
#include "lib3d/math/abs_float.h"
#include "lib3d/math/matrix.h"

namespace {

// The engine's initial up; the client sets (0, 1, 0) when it starts the video.
CVector3 upVector = {0.0f, -1.0f, 0.0f};

}  // namespace

void SetUpVector(float x, float y, float z) { upVector.Set(x, y, z); }

void CMatrix::LookAt(CVector3 position, CVector3 direction, float angleDegrees) {
  CMatrix toCamera;
  toCamera.SetIdentity();
  toCamera.Translate(-position.x, -position.y, -position.z);

  CVector3 forward = direction;
  forward.Normalize();
  CVector3 up = upVector;
  float along = DotProduct(up, forward);
  if (AbsFloat(along) > 0.9999f) {
    // Looking along the up vector: its components rotated by one place give another axis.
    up.Set(upVector.z, upVector.x, upVector.y);
    along = DotProduct(up, forward);
  }
  CVector3 upAxis{up.x - along * forward.x, up.y - along * forward.y, up.z - along * forward.z};
  upAxis.Normalize();
  CVector3 right = CrossProduct(forward, upAxis);
  right.Normalize();

  CMatrix basis;
  basis.Set(upAxis.x, right.x, forward.x, 0.0f,  //
            upAxis.y, right.y, forward.y, 0.0f,  //
            upAxis.z, right.z, forward.z, 0.0f,  //
            0.0f, 0.0f, 0.0f, 1.0f);
  MatrixMultiply(this, &toCamera, &basis);
  RotateXYZDegrees(0.0f, 0.0f, angleDegrees + 90.0f);
}
