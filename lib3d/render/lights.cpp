// The renderer's 1,024 light slots: they are handed to the device as they are set, survive a
// device reset in the renderer, and are searched by distance for the mesh drawing.
#include <cmath>

#include "lib3d/render/device_calls.h"
#include "lib3d/render/renderer.h"

using namespace d3d8;
using namespace render_detail;

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kLightSlotCount; }

D3DCOLORVALUE Colour(float r, float g, float b, float a) { return D3DCOLORVALUE{r, g, b, a}; }

// The device light of a slot by its kind, with the given diffuse and specular colours.
void GiveLight(CRenderer& renderer, int slot, D3DCOLORVALUE diffuse, D3DCOLORVALUE specular) {
  if (!renderer.device) return;
  const CLightSlot& record = renderer.lights[slot];
  D3DLIGHT8 light{};
  light.Diffuse = diffuse;
  light.Specular = specular;
  light.Ambient = Colour(0.0f, 0.0f, 0.0f, 0.0f);
  if (record.kind == kPointLight) {
    light.Type = D3DLIGHT_POINT;
    light.Position = D3DVECTOR{record.position.x, record.position.y, record.position.z};
    light.Range = record.range;
    light.Attenuation0 = 1.0f;
    light.Attenuation1 = record.attenuation;
    light.Attenuation2 = 0.0f;
  } else {
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = D3DVECTOR{record.position.x, record.position.y, record.position.z};
  }
  renderer.device->SetLight(static_cast<uint32_t>(slot), &light);
}

void SetColours(CLightSlot& record, float r, float g, float b) {
  const float colour[4] = {r, g, b, 1.0f};
  for (int i = 0; i < 4; ++i) {
    record.currentColour[i] = colour[i];
    record.baseColour[i] = colour[i];
    record.specular[i] = 1.0f;
  }
}

int Nearest(const CRenderer& renderer, int excluded, float x, float y, float z) {
  int best = -1;
  float bestDistance = 0.0f;
  for (int slot = 0; slot < kSearchedLightSlots; ++slot) {
    const CLightSlot& record = renderer.lights[slot];
    if (slot == excluded || record.enabled != 1) continue;
    const float dx = x - record.position.x, dy = y - record.position.y, dz = z - record.position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Equal distances keep the lower slot.
    if (best < 0 || distance < bestDistance) {
      best = slot;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

void CRenderer::SetAmbient(float r, float g, float b) {
  ambient[0] = r;
  ambient[1] = g;
  ambient[2] = b;
  SetRS(*this, D3DRS_AMBIENT, (PackChannel(r) << 16) | (PackChannel(g) << 8) | PackChannel(b));
}

void CRenderer::SetPointLight(int slot, float x, float y, float z, float r, float g, float b, float attenuation,
                              float range) {
  if (!ValidSlot(slot)) return;
  CLightSlot& record = lights[slot];
  record.position = CVector3{x, y, z};
  record.pointColour[0] = r;
  record.pointColour[1] = g;
  record.pointColour[2] = b;
  record.attenuation = attenuation;
  record.range = range;
  record.kind = kPointLight;
  SetColours(record, r, g, b);
  lightSet[slot] = 1;
  GiveLight(*this, slot, Colour(r, g, b, 0.0f), Colour(1.0f, 1.0f, 1.0f, 0.0f));
}

void CRenderer::SetDirectionalLight(int slot, float x, float y, float z, float r, float g, float b) {
  if (!ValidSlot(slot)) return;
  CLightSlot& record = lights[slot];
  CVector3 direction{x, y, z};
  direction.Normalize();
  record.position = direction;
  record.attenuation = 0.0f;
  record.kind = kDirectionalLight;
  SetColours(record, r, g, b);
  lightSet[slot] = 1;
  GiveLight(*this, slot, Colour(r, g, b, 0.0f), Colour(1.0f, 1.0f, 1.0f, 0.0f));
}

void CRenderer::EnableLight(int slot) {
  if (!ValidSlot(slot)) return;
  if (device) device->LightEnable(static_cast<uint32_t>(slot), TRUE);
  lights[slot].enabled = 1;
}

void CRenderer::DisableLight(int slot) {
  if (!ValidSlot(slot)) return;
  CLightSlot& record = lights[slot];
  for (int i = 0; i < 4; ++i) record.currentColour[i] = record.baseColour[i];
  const float* base = record.baseColour;
  const float* specular = record.specular;
  GiveLight(*this, slot, Colour(base[0], base[1], base[2], base[3]),
            Colour(specular[0], specular[1], specular[2], specular[3]));
  if (device) device->LightEnable(static_cast<uint32_t>(slot), FALSE);
  record.enabled = 0;
}

int CRenderer::FindNearestLight(float x, float y, float z) { return Nearest(*this, -1, x, y, z); }

int CRenderer::FindNearestLightExcept(int excluded, float x, float y, float z) {
  return Nearest(*this, excluded, x, y, z);
}

void CRenderer::RestoreLights() {
  for (int slot = 0; slot < kLightSlotCount; ++slot) {
    if (lightSet[slot] != 1) continue;
    const CLightSlot& record = lights[slot];
    GiveLight(*this, slot, Colour(record.currentColour[0], record.currentColour[1], record.currentColour[2], 0.0f),
              Colour(1.0f, 1.0f, 1.0f, 0.0f));
    if (device) device->LightEnable(static_cast<uint32_t>(slot), record.enabled ? TRUE : FALSE);
  }
}
