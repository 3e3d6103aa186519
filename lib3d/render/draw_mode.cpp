// The draw modes and the texture-creation and environment settings as render states, through the
// render-state switch: each mode sets every state that it names, in one order.
#include "lib3d/render/draw_mode.h"

#include "lib3d/render/render_state.h"
#include "lib3d/render/renderer.h"

namespace {

enum class Blend { kOff, kAlpha, kAdd };

struct ModeStates {
  bool depth, cull, textured, lit;
  Blend blend;
};

ModeStates StatesOf(DrawMode mode) {
  switch (mode) {
    case DrawMode::kOpaqueLit: return {true, true, true, true, Blend::kOff};
    case DrawMode::kCardFace: return {true, true, true, true, Blend::kAlpha};
    case DrawMode::kFlatDecal: return {true, false, true, false, Blend::kAlpha};
    case DrawMode::kFlatOverlay: return {false, false, true, false, Blend::kAlpha};
    case DrawMode::kOverlay2D: return {false, false, true, false, Blend::kAlpha};
    case DrawMode::kShade2D: return {false, false, false, false, Blend::kAlpha};
    case DrawMode::kAdditiveGlow: return {false, true, false, true, Blend::kAdd};
    case DrawMode::kAdditiveUntextured: return {false, true, false, true, Blend::kAdd};
    case DrawMode::kOpaqueInOrder: return {false, true, false, true, Blend::kOff};
  }
  return {true, true, true, true, Blend::kOff};
}

}  // namespace

void CRenderer::SetDrawMode(DrawMode mode) {
  const ModeStates s = StatesOf(mode);
  Flush2D();
  SetState(RS_DEPTH, s.depth ? RV_ON : RV_OFF);
  SetState(RS_CULL, s.cull ? RV_CULL_CCW : RV_OFF);
  // Stage 1 takes part in lit draws only; turning it off unbinds both stages.
  SetState(RS_TEXTURE1, s.lit ? RV_ON : RV_OFF);
  SetState(RS_TEXTURE0, s.textured ? RV_ON : RV_OFF);
  SetState(RS_BLEND, s.blend == Blend::kAdd ? RV_BLEND_ADD : s.blend == Blend::kAlpha ? RV_ON : RV_OFF);
  SetState(RS_LIGHTING, s.lit ? RV_ON : RV_OFF);
  SetState(RS_SPECULAR, s.lit ? RV_ON : RV_OFF);
}

void CRenderer::SetTextureMipmaps(bool on) { SetState(RS_TEXTURE_CREATION, on ? RV_MIPMAP_ON : RV_MIPMAP_OFF); }

void CRenderer::SetTextureClamp(bool on) { SetState(RS_TEXTURE_CREATION, on ? RV_CLAMP_ON : RV_CLAMP_OFF); }

void CRenderer::SetEnvironmentLit(bool on) {
  SetState(RS_ENVIRONMENT_LIT, on ? RV_ENVIRONMENT_LIT : RV_ENVIRONMENT_UNLIT);
}
