// Helpers shared by the shader compiler's tests: compiling a script into its text, pulling the
// vs.1.1 listings out of an effect text, and small scripts built around a few statements.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib3d/shader/shader_compiler.h"
#include "platform/gfx/vs11_interpreter.h"

namespace shader_test {

struct Compiled {
  bool ok = false;
  std::string errors;
  std::vector<std::string> texts;  // the effect text, or one ARB program per pass
};

// Compiles with a fresh context; for the ARB and software targets one text per pass.
Compiled Compile(const std::string& script, uint32_t flags);

// The lines of a text, without their indentation.
std::vector<std::string> Lines(const std::string& text);

// The vs.1.1 listing of each pass of an effect text ("vs.1.1" and the instructions).
std::vector<std::string> VertexShaders(const std::string& effectText);

// The ps.1.4 listing of each pixel shader of an effect text.
std::vector<std::string> PixelShaders(const std::string& effectText);

// The instruction lines of the first vertex shader of an effect text.
std::vector<std::string> Instructions(const std::string& effectText);

// A script with one technique and pass, the vertex format XYZ NORMAL TEX0, the declarations
// given and the sections given (each "[HEADER]\nstatements").
std::string Script(const std::string& defines, const std::string& sections);

// Parameter values by name: 16 floats for a MATRIX (row-major, row vectors), 4 for the others.
using Parameters = std::map<std::string, std::vector<float>>;
// Inputs v0 ... v15.
struct VertexInputs {
  float v[16][4] = {};
};
// What one vertex of one pass produced: oPos, oD0, oD1, oT0 ... oT7.
struct VertexOutputs {
  float position[4];
  float color[2][4];
  float texCoord[8][4];
};

// Runs one vertex through pass `pass` of an effect text on the device layer's vs.1.1
// interpreter, with the constants the effect text gives and the parameters loaded as the
// effect loads them (a MATRIX transposed into its four registers). Colours leave clamped.
bool RunEffectVertex(const std::string& effectText, int pass, const Parameters& parameters,
                     const VertexInputs& inputs, VertexOutputs* out, std::string* error);

// Compiles the script for the software target and runs one vertex through the program of
// `pass`, with the parameters loaded by the register the compiler gave each name.
bool RunSoftwareVertex(const std::string& script, int pass, const Parameters& parameters,
                       const VertexInputs& inputs, VertexOutputs* out, std::string* error);

}  // namespace shader_test
