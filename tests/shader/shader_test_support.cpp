#include "tests/shader/shader_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace shader_test {

Compiled Compile(const std::string& script, uint32_t flags) {
  CShaderCompiler compiler;
  compiler.Reset();
  Compiled result;
  result.ok = compiler.CompileScript(script.c_str(), flags);
  result.errors = compiler.ErrorText();
  bool effect = (flags & (SHADER_TARGET_ARB | SHADER_TARGET_SOFTWARE)) == 0;
  int count = effect ? 1 : compiler.PassCount();
  for (int pass = 0; pass < count; ++pass) {
    char* text = compiler.BuildEffectText(pass);
    result.texts.push_back(text);
    std::free(text);
  }
  compiler.FreeAll();
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

namespace {
std::vector<std::string> Listings(const std::string& effectText, const std::string& header) {
  std::vector<std::string> shaders;
  std::string current;
  bool inside = false;
  for (const std::string& line : Lines(effectText)) {
    if (line == header) {
      inside = true;
      current = header + "\n";
    } else if (inside && line == "};") {
      inside = false;
      shaders.push_back(current);
    } else if (inside) {
      current += line + "\n";
    }
  }
  return shaders;
}
}  // namespace

std::vector<std::string> VertexShaders(const std::string& effectText) { return Listings(effectText, "vs.1.1"); }

std::vector<std::string> PixelShaders(const std::string& effectText) { return Listings(effectText, "ps.1.4"); }

std::vector<std::string> Instructions(const std::string& effectText) {
  std::vector<std::string> shaders = VertexShaders(effectText);
  if (shaders.empty()) return {};
  std::vector<std::string> lines = Lines(shaders[0]);
  lines.erase(lines.begin());  // vs.1.1
  return lines;
}

std::string Script(const std::string& defines, const std::string& sections) {
  return "[TECHNIQUE]\nT\n[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\n" + defines + "\n[PASS0]\n" + sections + "\n[END]\n";
}

bool RunEffectVertex(const std::string& effectText, int pass, const Parameters& parameters,
                     const VertexInputs& inputs, VertexOutputs* out, std::string* error) {
  float constants[d3d8::kVs11Constants][4] = {};
  std::string listing;
  int currentPass = -1;
  bool inside = false;
  for (const std::string& line : Lines(effectText)) {
    if (line.compare(0, 6, "PASS P") == 0) currentPass = std::atoi(line.c_str() + 6);
    if (currentPass != pass) continue;
    int count = 0, reg = 0, used = 0;
    if (std::sscanf(line.c_str(), "VertexShaderConstant%d[%d] = %n", &count, &reg, &used) == 2 && used > 0) {
      std::string value = line.substr(static_cast<size_t>(used));
      if (value[0] == '{') {
        float* c = constants[reg];
        std::sscanf(value.c_str(), "{ %ff,%ff,%ff,%ff }", &c[0], &c[1], &c[2], &c[3]);
      } else {
        std::string name = value.substr(1, value.find('>') - 1);
        auto found = parameters.find(name);
        if (found == parameters.end()) continue;  // unset parameters keep zeros
        const std::vector<float>& v = found->second;
        if (count == 4 && v.size() == 16) {
          for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) constants[reg + row][column] = v[column * 4 + row];
        } else {
          for (size_t i = 0; i < 4 && i < v.size(); ++i) constants[reg][i] = v[i];
        }
      }
    } else if (line == "vs.1.1") {
      inside = true;
      listing = "vs.1.1\n";
    } else if (inside && line == "};") {
      break;
    } else if (inside) {
      listing += line + "\n";
    }
  }
  d3d8::Vs11Program program;
  if (!d3d8::AssembleVs11(listing, &program, error)) return false;
  d3d8::Vs11Output result;
  d3d8::RunVs11(program, inputs.v, constants, &result);
  std::memcpy(out->position, result.position, sizeof out->position);
  std::memcpy(out->color, result.color, sizeof out->color);
  std::memcpy(out->texCoord, result.texCoord, sizeof out->texCoord);
  return true;
}

bool RunSoftwareVertex(const std::string& script, int pass, const Parameters& parameters,
                       const VertexInputs& inputs, VertexOutputs* out, std::string* error) {
  CShaderCompiler compiler;
  compiler.Reset();
  if (!compiler.CompileScript(script.c_str(), SHADER_TARGET_SOFTWARE)) {
    *error = compiler.ErrorText();
    return false;
  }
  CSoftVertexProgram* program = compiler.SoftProgram(pass);
  if (!program) {
    *error = "no software program for the pass";
    return false;
  }
  for (const auto& parameter : parameters) {
    int reg = compiler.ConstantRegister(parameter.first);
    const std::vector<float>& v = parameter.second;
    if (reg < 0) continue;
    if (v.size() == 16) program->SetMatrix(reg, v.data());
    else program->LoadSoftConstant(reg, v[0], v[1], v[2], v[3]);
  }
  for (int i = 0; i < 10; ++i) program->SetInput(i, inputs.v[i][0], inputs.v[i][1], inputs.v[i][2], inputs.v[i][3]);
  program->Run();
  *out = VertexOutputs();
  auto copy = [program](const char* name, float* to) {
    if (const float* from = program->Register(name)) std::memcpy(to, from, 4 * sizeof(float));
  };
  copy("oPos", out->position);
  copy("oD0", out->color[0]);
  copy("oD1", out->color[1]);
  copy("oT0", out->texCoord[0]);
  copy("oT1", out->texCoord[1]);
  copy("oT2", out->texCoord[2]);
  return true;
}

}  // namespace shader_test
