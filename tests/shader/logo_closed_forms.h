// What the logo's two vertex programs compute, written directly from the scene: the
// references the compiled programs of every target are measured against.
#pragma once

#include <random>
#include <vector>

#include "tests/shader/shader_test_support.h"

namespace shader_test {

struct LogoVertex {
  Parameters parameters;  // WORLD, VIEWPROJ and the script's vectors
  VertexInputs inputs;    // v0 position, v3 normal, v7 texture coordinate
  float position[4];      // oPos
  float diffuse[4];       // oD0 before the rasterizer clamps it
  float uv[2];            // oT0.xy
};

// A random case of the sphere-mapped material: oPos = p·W·VP, uv = 0.5 + 0.5·(n·W).xy and
// oD0 = (alpha·color, 1).
LogoVertex SphereMapVertex(std::mt19937& random);

// A random case of the light shafts: s = [(p·W − L)·(n·W) ≥ 0],
// oPos = (p·W + longueur·s·normalize(p·W − L))·VP, oD0 = 0.5 − s, uv passed through.
LogoVertex GlowVertex(std::mt19937& random, bool* stretched);

}  // namespace shader_test
