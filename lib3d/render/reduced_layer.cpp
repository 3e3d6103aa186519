// Layers drawn at a fraction of the screen's resolution: a render-target texture of the screen
// divided by the layer's divisor on each side, and a second one of that size for its softened
// copy, made at the first layer that needs them and again when the screen or the divisor
// changes, released with the device's default-pool objects. Between Begin and End the draws go
// to the first texture, cleared to black and without a depth buffer. End softens it into the
// second, each texel the mean of a square of four (one bilinear sample at their common corner),
// so that an edge drawn at the lower resolution shows no stair steps once stretched, then adds
// that copy onto the screen with one stretched, bilinear, clamped quad that takes the half
// texel the softening moved back.
#include "lib3d/render/device_calls.h"
#include "lib3d/render/renderer.h"

using namespace d3d8;
using namespace render_detail;

namespace {

constexpr int kLargestDivisor = 16;

UINT ReducedSide(UINT side, int divisor) {
  const UINT reduced = (side + static_cast<UINT>(divisor) - 1) / static_cast<UINT>(divisor);
  return reduced > 0 ? reduced : 1;
}

bool MakeTarget(IDirect3DDevice8* device, UINT width, UINT height, IDirect3DTexture8** texture,
                IDirect3DSurface8** surface) {
  if (device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, texture) !=
      D3D_OK) {
    *texture = nullptr;
    return false;
  }
  if ((*texture)->GetSurfaceLevel(0, surface) != D3D_OK) {
    *surface = nullptr;
    ReleaseAndClear(*texture);
    return false;
  }
  return true;
}

// The textures of this divisor for the current viewport, made when the ones held have another
// size. A size the device refused is not asked for again until the device's objects are released.
bool HoldReducedTarget(CRenderer& r, int divisor) {
  const UINT width = ReducedSide(r.viewport.Width, divisor), height = ReducedSide(r.viewport.Height, divisor);
  if (r.reducedWidth == width && r.reducedHeight == height) return r.reducedSoftSurface != nullptr;
  ReleaseReducedLayer(r);  // no layer is open here
  r.reducedWidth = width;
  r.reducedHeight = height;
  if (!MakeTarget(r.device, width, height, &r.reducedTexture, &r.reducedSurface)) return false;
  if (!MakeTarget(r.device, width, height, &r.reducedSoftTexture, &r.reducedSoftSurface)) {
    ReleaseAndClear(r.reducedSurface);
    ReleaseAndClear(r.reducedTexture);
    return false;
  }
  return true;
}

// One quad of the current target, in its pixels, from the texture with the sampling set, its
// colour times one plus what is there times destBlend.
void DrawTextureQuad(CRenderer& r, IDirect3DTexture8* texture, float x, float y, float w, float h, float s0,
                     float t0, float s1, float t1, DWORD destBlend) {
  SetRS(r, D3DRS_SRCBLEND, D3DBLEND_ONE);
  SetRS(r, D3DRS_DESTBLEND, destBlend);
  r.device->SetTexture(0, texture);
  r.DrawQuad2D(x, y, w, h, s0, t0, s1, t1, 1.0f, 1.0f, 1.0f);
  r.Flush2D();
}

}  // namespace

void ReleaseReducedLayer(CRenderer& r) {
  ReleaseAndClear(r.reducedScreen);
  ReleaseAndClear(r.reducedScreenDepth);
  r.reducedLayerOpen = 0;
  ReleaseAndClear(r.reducedSurface);
  ReleaseAndClear(r.reducedTexture);
  ReleaseAndClear(r.reducedSoftSurface);
  ReleaseAndClear(r.reducedSoftTexture);
  r.reducedWidth = r.reducedHeight = 0;
}

bool CRenderer::BeginReducedLayer(int divisor) {
  if (!device || reducedLayerOpen || divisor < 1 || divisor > kLargestDivisor) return false;
  Flush2D();
  if (!HoldReducedTarget(*this, divisor)) return false;
  IDirect3DSurface8* screen = nullptr;
  if (device->GetRenderTarget(&screen) != D3D_OK) return false;
  // A device without a depth surface gives none back, and gets none back at the end.
  IDirect3DSurface8* depth = nullptr;
  if (device->GetDepthStencilSurface(&depth) != D3D_OK) depth = nullptr;
  if (device->SetRenderTarget(reducedSurface, nullptr) != D3D_OK) {
    ReleaseAndClear(screen);
    ReleaseAndClear(depth);
    return false;
  }
  reducedScreen = screen;
  reducedScreenDepth = depth;
  reducedLayerOpen = 1;
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  return true;
}

void CRenderer::EndReducedLayer() {
  if (!reducedLayerOpen) return;
  Flush2D();
  reducedLayerOpen = 0;
  SetDrawMode(DrawMode::kOverlay2D);
  const D3DTEXTURESTAGESTATETYPE sampling[] = {D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_ADDRESSU, D3DTSS_ADDRESSV};
  const DWORD stretched[] = {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP};
  DWORD before[4] = {};
  for (int i = 0; i < 4; ++i) {
    device->GetTextureStageState(0, sampling[i], &before[i]);
    device->SetTextureStageState(0, sampling[i], stretched[i]);
  }
  // The softened copy: texel (i, j) the sample at the corner of texels i..i+1, j..j+1.
  const float w = static_cast<float>(reducedWidth), h = static_cast<float>(reducedHeight);
  const float halfU = 0.5f / w, halfV = 0.5f / h;
  device->SetRenderTarget(reducedSoftSurface, nullptr);
  DrawTextureQuad(*this, reducedTexture, 0.0f, 0.0f, w, h, halfU, halfV, 1.0f + halfU, 1.0f + halfV, D3DBLEND_ZERO);

  device->SetRenderTarget(reducedScreen, reducedScreenDepth);
  device->SetViewport(&viewport);
  ReleaseAndClear(reducedScreen);
  ReleaseAndClear(reducedScreenDepth);
  DrawTextureQuad(*this, reducedSoftTexture, static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                  static_cast<float>(viewport.Width), static_cast<float>(viewport.Height), -halfU, -halfV,
                  1.0f - halfU, 1.0f - halfV, D3DBLEND_ONE);
  for (int i = 0; i < 4; ++i) device->SetTextureStageState(0, sampling[i], before[i]);
  // The target is no texture of the managers: the next bind of stage 0 binds again.
  device->SetTexture(0, nullptr);
  currentTexture0 = kNoTexture;
}
