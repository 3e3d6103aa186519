// Stencil shadow volumes: an edge buffer (flag 0x1000) drawn through one of the shadow effects
// (slots 9 to 18), whose vertex programs stretch the edge quads away from the buffer's light,
// then optionally its companion, the closed mesh itself. The renderer's options choose the method
// (ShadowVolumeMethod: depth-pass with near-plane clamping, depth-fail, or depth-pass without
// clamping) and whether volumes whose light lies behind the near plane while the world origin
// lies in front are left out.
#include "lib3d/math/abs_float.h"
#include "lib3d/render/draw_mesh.h"

using namespace d3d8;

namespace mesh_draw {

namespace {

constexpr int kFirstShadowSlot = 9;
constexpr int kShadowSlots = 10;

struct ShadowRow {
  int first, second;  // slots; second -1 when the row draws no companion
};

ShadowRow RowFor(int32_t method, bool morphed) {
  if (method == kDepthPassClampedToNearPlane) return morphed ? ShadowRow{13, 14} : ShadowRow{9, 10};
  if (method == kDepthFail) return morphed ? ShadowRow{17, 18} : ShadowRow{15, 16};
  return morphed ? ShadowRow{13, -1} : ShadowRow{11, -1};
}

// A buffer through an effect: its own stream (and first morph frame), all its passes.
void DrawWithEffect(IDirect3DDevice8& dev, CVertexBuffer& b, ID3DXEffect* effect) {
  if (!b.vertexBuffer || !b.indexBuffer) return;
  dev.SetVertexShader(kFvfXyzNormalTex1);
  dev.SetStreamSource(0, b.vertexBuffer, 32);
  if ((b.flags & MeshFlags::kMorphFrames) && b.morphBuffers && b.morphBuffers[0])
    dev.SetStreamSource(1, b.morphBuffers[0], 32);
  dev.SetIndices(b.indexBuffer, 0);
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT i = 0; i < passes; ++i) {
    effect->Pass(i);
    dev.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, b.drawVertexCount, 0, b.drawIndexCount / 3);
  }
  effect->End();
}

}  // namespace

bool MeshDraw::ShadowVolumes() {
  // The ten are made together (each only while it is missing), then each gets its technique.
  bool made = false;
  for (int slot = kFirstShadowSlot; slot < kFirstShadowSlot + kShadowSlots; ++slot) {
    made = made || !r_.effects[slot];
    if (!CreateSlot(slot, false)) return false;
  }
  for (int slot = kFirstShadowSlot; made && slot < kFirstShadowSlot + kShadowSlots; ++slot) {
    D3DXTECHNIQUE_DESC technique;
    if (FAILED(r_.effects[slot]->FindNextValidTechnique(nullptr, &technique))) return false;
    r_.effects[slot]->SetTechnique(technique.Name);
  }
  // A light slot outside the renderer's gives no light to cast from.
  if (b_.shadowLight < 0 || b_.shadowLight >= kLightSlotCount) return false;

  const DeviceTransforms t(dev_);
  const CVector3 light = r_.lights[b_.shadowLight].position;
  const bool morphed = (b_.flags & MeshFlags::kMorphFrames) != 0;
  const int32_t method = r_.GetOption(OptionName::kShadowVolumeMethod);
  const ShadowRow row = RowFor(method, morphed);
  ID3DXEffect* first = r_.effects[row.first];
  ID3DXEffect* second = row.second >= 0 ? r_.effects[row.second] : nullptr;
  const D3DXVECTOR4 lightParam{light.x, light.y, light.z, 0};
  const float s = b_.shadowLength, tween = b_.tweenFactor;
  const D3DXVECTOR4 length{s, s, s, 0}, interpolant{tween, tween, tween, tween};
  const auto common = [&](ID3DXEffect* e) {
    e->SetMatrix("matWorld", &t.world);
    e->SetMatrix("matViewProj", &t.viewProjection);
    e->SetVector("Light", &lightParam);
    e->SetVector("Len", &length);
    if (morphed) e->SetVector("Interpolant", &interpolant);
  };

  if (method == kDepthFail) {
    common(first);
    common(second);
    DrawWithEffect(dev_, b_, first);
    if (b_.shadowCompanion) DrawWithEffect(dev_, *b_.shadowCompanion, second);
    return true;
  }

  // The near plane, a little in front of the camera, facing along the view.
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &t.view)) D3DXMatrixIdentity(&inverse);
  const CVector3 camera{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
  CVector3 forward{inverse.m[2][0], inverse.m[2][1], inverse.m[2][2]};
  forward.Normalize();
  const float z = r_.nearPlane + 0.005f;
  const CVector3 offset = z * forward;
  const CVector3 onPlane{camera.x + offset.x, camera.y + offset.y, camera.z + offset.z};
  CVector4 plane{forward.x, forward.y, forward.z, -DotProduct(forward, onPlane)};
  const float atLight = plane.PlaneDistance(light.x, light.y, light.z);
  const bool originFartherThanLight = AbsFloat(plane.PlaneDistance(0, 0, 0)) > AbsFloat(atLight);
  if (r_.GetOption(OptionName::kSkipVolumesLitFromBehind) != 0 && originFartherThanLight && atLight < 0) return false;
  if (atLight < 0) plane = CVector4{-plane.x, -plane.y, -plane.z, -plane.w};
  CMatrix nearProjection;
  nearProjection.SetShadow(CVector4{light.x, light.y, light.z, 1}, plane);

  const D3DXVECTOR4 zNear{z, z, z, z};
  for (ID3DXEffect* e : {first, second}) {
    if (!e) continue;
    common(e);
    e->SetMatrix("matView", &t.view);
    e->SetVector("ZNear", &zNear);
    e->SetMatrix("matProjNearPlane", reinterpret_cast<const D3DXMATRIX*>(nearProjection.m));
  }
  DrawWithEffect(dev_, b_, first);
  if (second && b_.shadowCompanion && (!morphed || method == kDepthPassClampedToNearPlane))
    DrawWithEffect(dev_, *b_.shadowCompanion, second);
  return true;
}

}  // namespace mesh_draw
