// Whether a technique's passes fit a device's capabilities.
#include "platform/gfx/effect_validate.h"

#include "platform/gfx/d3d8.h"

namespace d3d8 {

namespace {

// Checks a technique pass by pass against a device's limits and stops at the first thing that does
// not fit, leaving its reason in why when the caller gave one. Shader versions are tested before
// the assignments, since a pixel shader changes which assignments matter: texture stages are then
// held to six, and stage operations are skipped.
constexpr uint32_t kVertexShader11 = 0x0101;
constexpr uint32_t kPixelShader14 = 0x0104;
// ps.1.4 samples six textures whatever the fixed-function stage counts are.
constexpr int kPixelShaderTextures = 6;

}  // namespace

bool PassFitsCapabilities(const EffectPass& pass, const EffectCapabilities& caps, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    if (why) *why = "pass " + pass.name + ": " + reason;
    return false;
  };
  // A vertex shader without source text asks for no shader version.
  if (pass.hasVertexShader && !pass.vertexShader.source.empty() &&
      caps.vertexShaderVersion < kVertexShader11) {
    return refuse("vertex shader 1.1 is not supported");
  }
  if (pass.hasPixelShader && caps.pixelShaderVersion < kPixelShader14) {
    return refuse("pixel shader 1.4 is not supported");
  }
  for (const EffectAssignment& a : pass.assignments) {
    if (a.target == EffectTarget::Texture) {
      int limit = pass.hasPixelShader ? kPixelShaderTextures : static_cast<int>(caps.maxSimultaneousTextures);
      if (a.stage >= limit) return refuse("texture on stage " + std::to_string(a.stage) + " is beyond the device's");
      continue;
    }
    // A pixel shader replaces the stage operations.
    if (pass.hasPixelShader || a.target != EffectTarget::StageState || a.parameter >= 0) continue;
    if (a.state != D3DTSS_COLOROP && a.state != D3DTSS_ALPHAOP) continue;
    // Disable passes before the stage check, so it may be assigned even beyond the last blend
    // stage.
    if (a.number == D3DTOP_DISABLE) continue;
    // The range test keeps the shift within 0 to 31; operation 4 tests bit 3, mask 8.
    if (a.number < 1 || a.number > 32 || !(caps.textureOpCaps & (1u << (a.number - 1)))) {
      return refuse("texture operation " + std::to_string(a.number) + " is not supported");
    }
    if (a.stage >= static_cast<int>(caps.maxTextureBlendStages)) {
      return refuse("stage " + std::to_string(a.stage) + " is beyond the device's blend stages");
    }
  }
  return true;
}

bool TechniqueFitsCapabilities(const EffectTechnique& technique, const EffectCapabilities& caps,
                               std::string* why) {
  // A technique without passes fits.
  for (const EffectPass& pass : technique.passes) {
    if (!PassFitsCapabilities(pass, caps, why)) return false;
  }
  return true;
}

}  // namespace d3d8
