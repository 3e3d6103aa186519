// Direct3D's fixed-function state on OpenGL's: render states, lights and material, and the
// texture stages as texture-environment combiners with Direct3D's rules.
#pragma once

#include "platform/gfx/gl_api.h"
#include "platform/gfx/state_cache.h"

namespace d3d8 {

// Blending, depth, alpha test, stencil, shading, fill, bias, culling and colour writes.
void ApplyRenderStates(const DeviceState& state);

// The enabled lights (the first 8 by index) placed through the view matrix, which must be the
// current modelview, and the global ambient and lighting model.
void ApplyLights(const DeviceState& state);

// The material, with the colours a vertex colour replaces when COLORVERTEX holds.
void ApplyMaterial(const DeviceState& state, bool vertexHasDiffuse);

// The combiner of texture unit `unit` (already active) for stage `stage`.
void ApplyStageCombiner(const DeviceState& state, DWORD stage);

// The stage states ApplyStageCombiner reads (besides the texture factor), so a unit's combiner is
// sent again only when one of them changed.
constexpr int kCombinerStates = 6;
void CombinerStates(const DeviceState& state, DWORD stage, DWORD out[kCombinerStates]);

// The number of stages that run: stages up to the first whose COLOROP is DISABLE.
DWORD ActiveStageCount(const DeviceState& state, DWORD maxUnits);

// GL's colour for a D3DCOLOR.
void ColourToFloats(D3DCOLOR c, float out[4]);

}  // namespace d3d8
