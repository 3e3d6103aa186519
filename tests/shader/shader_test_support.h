// Helpers shared by the shader compiler's tests: compiling a script into its text, pulling the
// vs.1.1 listings out of an effect text, and small scripts built around a few statements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib3d/shader/shader_compiler.h"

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

// The instruction lines of the first vertex shader of an effect text.
std::vector<std::string> Instructions(const std::string& effectText);

// A script with one technique and pass, the vertex format XYZ NORMAL TEX0, the declarations
// given and the sections given (each "[HEADER]\nstatements").
std::string Script(const std::string& defines, const std::string& sections);

}  // namespace shader_test
