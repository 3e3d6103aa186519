// DrawMode: how the next draws are made, named by what they draw. CRenderer::SetDrawMode turns a
// mode into all of its render states at once (depth, culling, texture stages, blending, lighting,
// specular), so a draw never depends on the states an earlier draw left behind. An unlit or
// untextured mode unbinds both texture stages: set the mode, then bind.
#pragma once

enum class DrawMode {
  // The table model: lit, depth tested and written, back faces culled, no blending.
  kOpaqueLit,
  // Cards and the markers over them: as kOpaqueLit, blended by their alpha.
  kCardFace,
  // A flat picture lying on the table (the seat plates): unlit, both sides, blended by its alpha,
  // depth tested and written.
  kFlatDecal,
  // A flat picture drawn over everything in its place (the container outlines): kFlatDecal
  // without the depth test.
  kFlatOverlay,
  // Screen-space quads and text: unlit, both sides, blended by their alpha, no depth test.
  kOverlay2D,
  // A flat colour over the screen, no texture (a fade to black).
  kShade2D,
  // Light added to what is there, textured, no depth test (stars, bolts, echoes).
  kAdditiveGlow,
  // Light added to what is there by the vertex colours alone (the glow discs).
  kAdditiveUntextured,
  // An opaque shape drawn over what is there in the order of its draws, no depth test.
  kOpaqueInOrder,
};
