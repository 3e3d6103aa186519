// Small wrappers over the device calls the renderer makes most: each does nothing while the
// renderer has no device, so that engine operations called before the set-up (or after a failed
// one) change only the renderer's own records.
#pragma once

#include "lib3d/render/renderer.h"

namespace render_detail {

inline void SetRS(CRenderer& r, d3d8::D3DRENDERSTATETYPE state, uint32_t value) {
  if (r.device) r.device->SetRenderState(state, value);
}

inline void SetTSS(CRenderer& r, uint32_t stage, d3d8::D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
  if (r.device) r.device->SetTextureStageState(stage, state, value);
}

inline void SetStageTexture(CRenderer& r, uint32_t stage, d3d8::IDirect3DBaseTexture8* texture) {
  if (r.device) r.device->SetTexture(stage, texture);
}

// A material with the same colour in diffuse, ambient and specular slots as given, emissive 0.
inline void SetMaterialColours(CRenderer& r, const float diffuse[4], const float ambient[4], const float specular[4],
                               float power) {
  if (!r.device) return;
  d3d8::D3DMATERIAL8 material{};
  material.Diffuse = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
  material.Ambient = {ambient[0], ambient[1], ambient[2], ambient[3]};
  material.Specular = {specular[0], specular[1], specular[2], specular[3]};
  material.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
  material.Power = power;
  r.device->SetMaterial(&material);
}

// A colour channel in 0..1 as the engine packs it: × 255 truncated toward zero, low 8 bits kept.
// Values that no int can hold give 0.
inline uint32_t PackChannel(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

template <typename T>
inline void ReleaseAndClear(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

}  // namespace render_detail
