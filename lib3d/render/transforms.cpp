// World, view and projection transforms and the picking ray. The device sees the view with its
// second column negated, which turns the engine's look-at views into a y-up left-handed view.
#include <cmath>
#include <initializer_list>

#include "lib3d/render/renderer.h"
#include "platform/gfx/d3dx8_math.h"

using namespace d3d8;

namespace {

const D3DMATRIX* AsDevice(const CMatrix& matrix) { return reinterpret_cast<const D3DMATRIX*>(&matrix); }

CMatrix Identity() {
  CMatrix identity;
  identity.SetIdentity();
  return identity;
}

}  // namespace

void CRenderer::SetWorld(CMatrix matrix) {
  world = matrix;
  if (device) device->SetTransform(D3DTS_WORLD, AsDevice(matrix));
}

void CRenderer::SetView(CMatrix matrix) {
  view = matrix;
  CMatrix deviceView = matrix;
  for (int element : {1, 5, 9, 13}) deviceView.m[element] = -deviceView.m[element];
  if (device) device->SetTransform(D3DTS_VIEW, AsDevice(deviceView));
}

void CRenderer::SetProjection() {
  const CMatrix identity = Identity();
  if (device) {
    device->SetTransform(D3DTS_WORLD, AsDevice(identity));
    device->SetTransform(D3DTS_VIEW, AsDevice(identity));
  }
  const float fieldOfView = 2.0f * std::atan(static_cast<float>(Height) / (2.0f * focal));
  const bool screenAspect = currentTarget == kTargetScreen || GetOption(OptionName::kScreenAspectForTargets) != 0;
  const float aspect = screenAspect ? static_cast<float>(Width) * aspectFactor / static_cast<float>(Height) : 1.0f;
  D3DXMatrixPerspectiveFovLH(reinterpret_cast<D3DXMATRIX*>(&projection), fieldOfView, aspect, nearPlane, farPlane);
  if (device) device->SetTransform(D3DTS_PROJECTION, AsDevice(projection));
}

CVector3 CRenderer::PickRay(float x, float y) {
  if (!device) return CVector3{0.0f, 0.0f, 0.0f};
  CMatrix deviceView, deviceProjection;
  CMatrix inverse = Identity();
  device->GetTransform(D3DTS_VIEW, reinterpret_cast<D3DMATRIX*>(&deviceView));
  device->GetTransform(D3DTS_PROJECTION, reinterpret_cast<D3DMATRIX*>(&deviceProjection));
  const float vx = (2.0f * x / static_cast<float>(Width) - 1.0f) / deviceProjection.m[0];
  const float vy = -(2.0f * y / static_cast<float>(Height) - 1.0f) / deviceProjection.m[5];
  D3DXMatrixInverse(reinterpret_cast<D3DXMATRIX*>(&inverse), nullptr, reinterpret_cast<const D3DXMATRIX*>(&deviceView));
  // The row vector (vx, vy, 1, 1) times the inverse view, without a divide by w.
  const float* m = inverse.m;
  return CVector3{vx * m[0] + vy * m[4] + m[8] + m[12], vx * m[1] + vy * m[5] + m[9] + m[13],
                  vx * m[2] + vy * m[6] + m[10] + m[14]};
}
