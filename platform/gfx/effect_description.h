// An effect text read into its parts: the parameters it declares, its techniques, their passes
// and each pass's assignments in text order (states, textures, shader constants, shaders).
// The parser checks everything it can without a device: names, value words, parameter types,
// stage and register ranges, and it assembles the shaders, so that a description it returns can
// be applied without further checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/vs11_program.h"

namespace d3d8 {

enum class EffectParameterType : uint8_t { Texture, Matrix, Vector, Dword };

struct EffectParameter {
  std::string name;
  EffectParameterType type = EffectParameterType::Dword;
};

enum class EffectTarget : uint8_t {
  RenderState,           // state = render-state code
  StageState,            // state = texture-stage-state code, stage
  Texture,               // stage
  VertexShaderConstant,  // state = first register, registerCount registers
  VertexShader,          // the pass's vertex shader
  PixelShader            // the pass's pixel shader
};

struct EffectAssignment {
  EffectTarget target = EffectTarget::RenderState;
  uint32_t state = 0;
  int stage = 0;
  int registerCount = 0;
  int parameter = -1;            // index of the parameter whose value is used, or -1
  uint32_t number = 0;           // the literal value of a state
  std::vector<float> floats;     // the literal registers of a constant (4 per register)
  int line = 0;
};

struct EffectVertexShader {
  std::vector<uint32_t> declaration;  // stream and register tokens, ending with the end token
  std::string source;                 // vs.1.1 text, empty for a declaration alone
  Vs11Program program;
};

struct EffectPass {
  std::string name;
  std::vector<EffectAssignment> assignments;
  bool hasVertexShader = false;
  EffectVertexShader vertexShader;
  bool hasPixelShader = false;
  std::string pixelShader;            // ps.1.4 text
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
};

struct EffectDescription {
  std::vector<EffectParameter> parameters;
  std::vector<EffectTechnique> techniques;

  // Index of a parameter or technique by exact name, -1 when there is none.
  int FindParameter(const std::string& name) const;
  int FindTechnique(const std::string& name) const;
};

// Reads an effect text of length characters (a NUL before the end also ends it). On failure
// returns false with a message that names the line.
bool ParseEffect(const char* text, size_t length, EffectDescription* effect, std::string* error);

}  // namespace d3d8
