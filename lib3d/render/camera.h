// CCamera: the client's orbit camera. A position and a target point kept in step with spherical
// angles and a distance: pitch from the vertical +Y axis (0 straight above, pi/2 level), yaw
// about it (0 with the eye on the +Z side of the target). Every setter keeps
//   position = target + distance · (sin pitch · sin yaw, cos pitch, sin pitch · cos yaw).
// Nothing is clamped; the position must differ from the target when the angles are derived.
#pragma once

#include "lib3d/math/matrix.h"
#include "lib3d/math/vector.h"

class CCamera {
 public:
  CCamera(int px, int py, int pz, int tx, int ty, int tz);

  void SetPosition(int x, int y, int z);
  void SetTarget(int x, int y, int z);
  // Distance, pitch and yaw from the position and the target.
  void UpdateAngles();
  // The position from the target, pitch, yaw and distance.
  void UpdatePosition();

  void AddYaw(float delta);
  void AddPitch(float delta);
  void SetPitch(float value);
  void AddDistance(float delta);

  float GetPitch() const { return pitch_; }
  float GetYaw() const { return yaw_; }
  float GetDistance() const { return distance_; }
  CVector3 GetPosition() const { return position_; }
  CVector3& GetPosition(CVector3& out) const { return out = position_; }
  CVector3 GetTarget() const { return target_; }
  CVector3& GetTarget(CVector3& out) const { return out = target_; }
  // The look-at view from the position towards the target (angle 0).
  CMatrix& GetViewMatrix(CMatrix& out) const;

 private:
  CVector3 position_{0.0f, 0.0f, 0.0f};
  CVector3 target_{0.0f, 0.0f, 0.0f};
  float pitch_ = 0.0f;
  float yaw_ = 0.0f;
  float distance_ = 0.0f;
};
