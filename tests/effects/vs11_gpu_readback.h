// Runs a translated vs.1.1 program on the GL context for a handful of vertices and reads every
// output back: one point per vertex into a float framebuffer, one draw per output register.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/vs11_interpreter.h"

namespace effects_test {

struct Vs11Case {
  std::string source;                     // vs.1.1 text
  int texcoordSource[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  uint32_t d3dcolorInputs = 0;            // bit N: vN arrives as a D3DCOLOR (B, G, R, A bytes)
  std::vector<std::vector<float>> inputs;  // per vertex, 16 x 4 floats (colour inputs: 0..1)
  float constants[d3d8::kVs11Constants][4] = {};
};

// The outputs computed by GL, one per vertex; false with *error when GL refused the program.
// oT7 cannot be read back (its unit carries the position); cases leave it unwritten.
bool RunVs11OnGpu(const Vs11Case& c, std::vector<d3d8::Vs11Output>* outputs, std::string* error);

// The interpreter's outputs for the same case (colour inputs quantised as the GPU receives them).
std::vector<d3d8::Vs11Output> RunVs11OnCpu(const Vs11Case& c);

// Compares two output sets component by component with a relative tolerance; texture units the
// case maps are compared as the unit sees them. Returns a description of the first mismatches.
std::string CompareVs11Outputs(const Vs11Case& c, const std::vector<d3d8::Vs11Output>& gpu,
                               const std::vector<d3d8::Vs11Output>& cpu, float tolerance);

}  // namespace effects_test
