// CLightSlot: one of the renderer's 1,024 light records. The renderer keeps them so that lights
// survive a device reset and can be searched by distance.
#pragma once

#include <cstdint>

#include "lib3d/math/vector.h"

constexpr int kLightSlotCount = 1024;
// Only the first slots take part in the nearest-light search.
constexpr int kSearchedLightSlots = 64;

enum LightKind : uint8_t { kPointLight = 0, kDirectionalLight = 1 };

struct CLightSlot {
  CVector3 position;      // point light: its position; directional light: its direction, normalised
  float pointColour[3];
  float attenuation;      // linear attenuation of a point light; 0 for a directional light
  float range;
  uint8_t kind;           // LightKind
  int32_t enabled;        // 1 after EnableLight, 0 after DisableLight
  float currentColour[4];
  float baseColour[4];    // DisableLight copies it back into the current colour
  float specular[4];
  float parameter;        // read by the mesh drawing; no light operation sets it
};
