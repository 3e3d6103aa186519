// Vertex tweening for fixed-function draws: with VERTEXBLEND set to TWEENING and a declaration
// that gives a second position (and maybe a second normal), each vertex is drawn at
// position × (1 − factor) + position2 × factor, its normal blended the same way, before lighting.
#pragma once

#include <vector>

#include "platform/gfx/render_backend.h"

namespace d3d8 {

// True when the draw tweens: the state asks for it and the layout has both positions.
bool DrawTweens(const DeviceState& state, const DrawCall& call);

// The blended position and normal of every vertex the draw reads, six floats a vertex (a zero
// normal when the layout has none), placed at the vertex's index counted from `first` (the
// index GL reads: first + the draw's own vertex number); entries of vertices the draw does not
// read are left zero.
void TweenVertices(const DeviceState& state, const DrawCall& call, int first, std::vector<float>* out);

}  // namespace d3d8
