// The pre-transformed vertex of the 2D quads: XYZRHW | DIFFUSE | TEX1, 28 bytes.
#pragma once

#include <cstdint>

struct CQuadVertex {
  float x, y, z, rhw;
  uint32_t colour;  // A R G B from high to low byte
  float u, v;
};
static_assert(sizeof(CQuadVertex) == 28, "the quad vertex is 28 bytes");

constexpr uint32_t kQuadVertexFormat = 0x144;   // XYZRHW | DIFFUSE | TEX1
constexpr int kBatch2DVertices = 1536;          // room for 512 triangles
constexpr float kQuadDepth = 0.01f;
