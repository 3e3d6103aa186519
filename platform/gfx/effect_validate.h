// Whether a technique's passes fit what a device can do: the validator behind
// ID3DXEffect::FindNextValidTechnique. A pass fits when its shaders' versions are supported,
// every texture operation it names is in the device's operation capabilities, and, without a
// pixel shader, its enabled stages and bound textures stay within the device's stage counts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/effect_description.h"

namespace d3d8 {

struct EffectCapabilities {
  uint32_t maxTextureBlendStages = 0;
  uint32_t maxSimultaneousTextures = 0;
  uint32_t textureOpCaps = 0;       // bit (op - 1) set when texture operation op is supported
  uint32_t vertexShaderVersion = 0; // major << 8 | minor, 0 for none
  uint32_t pixelShaderVersion = 0;  // major << 8 | minor, 0 for none
};

// False with the reason when the pass does not fit.
bool PassFitsCapabilities(const EffectPass& pass, const EffectCapabilities& caps, std::string* why);
bool TechniqueFitsCapabilities(const EffectTechnique& technique, const EffectCapabilities& caps,
                               std::string* why);

}  // namespace d3d8
