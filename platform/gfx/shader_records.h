// What the device keeps of each vertex and pixel shader: the inputs, the source, and the program
// texts made from it (a vertex program per mapping of oT registers to texture units).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/vertex_layout.h"

namespace d3d8 {

struct ProgramText {
  bool ok = false;
  std::string text;
  std::string error;
};

// texcoordSource[n]: the oT register that feeds texture unit n (the stages' TEXCOORDINDEX).
using TexcoordMapping = std::array<int, 8>;

struct VertexShaderRecord {
  DWORD handle = 0;
  VertexLayout layout;
  std::vector<DeclaredConstant> constants;
  bool hasProgram = false;  // false: a declaration for the fixed-function pipeline
  std::string vs11Source;
  std::string arbText;  // set when the program was given as ARB text already (fixed for every mapping)
  std::map<TexcoordMapping, ProgramText> variants;
  void* backendData = nullptr;  // owned by the backend (ForgetVertexShader)

  // The program text for one mapping, made once and cached.
  const ProgramText& ProgramFor(const TexcoordMapping& mapping);
};

struct PixelShaderRecord {
  DWORD handle = 0;
  std::string ps14Source;
  ProgramText program;
  void* backendData = nullptr;
};

// Turns a ps.1.4 text into ARB fragment program text (ok false with an error when it cannot).
ProgramText TranslatePixelProgram(const std::string& ps14Source);

}  // namespace d3d8
