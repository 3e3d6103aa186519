// The orbit camera's angles and position.
#include "lib3d/render/camera.h"

#include <cmath>

CCamera::CCamera(int px, int py, int pz, int tx, int ty, int tz) {
  SetTarget(tx, ty, tz);
  SetPosition(px, py, pz);
}

void CCamera::SetPosition(int x, int y, int z) {
  position_ = CVector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  UpdateAngles();
}

void CCamera::SetTarget(int x, int y, int z) {
  target_ = CVector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  UpdateAngles();
}

void CCamera::UpdateAngles() {
  const float dx = position_.x - target_.x;
  const float dy = position_.y - target_.y;
  const float dz = position_.z - target_.z;
  distance_ = std::sqrt(dx * dx + dy * dy + dz * dz);
  pitch_ = std::acos(dy / distance_);
  yaw_ = std::atan2(dx, dz);
}

void CCamera::UpdatePosition() {
  const float across = distance_ * std::sin(pitch_);
  position_ = CVector3{target_.x + across * std::sin(yaw_), target_.y + distance_ * std::cos(pitch_),
                       target_.z + across * std::cos(yaw_)};
}

void CCamera::AddYaw(float delta) {
  yaw_ += delta;
  UpdatePosition();
}

void CCamera::AddPitch(float delta) {
  pitch_ += delta;
  UpdatePosition();
}

void CCamera::SetPitch(float value) {
  pitch_ = value;
  UpdatePosition();
}

void CCamera::AddDistance(float delta) {
  distance_ += delta;
  UpdatePosition();
}

CMatrix& CCamera::GetViewMatrix(CMatrix& out) const {
  out.SetIdentity();
  const CVector3 direction{target_.x - position_.x, target_.y - position_.y, target_.z - position_.z};
  out.LookAt(position_, direction, 0.0f);
  return out;
}
