#include "tests/shader/shader_test_support.h"

#include <cstdlib>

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

std::vector<std::string> VertexShaders(const std::string& effectText) {
  std::vector<std::string> shaders;
  std::string current;
  bool inside = false;
  for (const std::string& line : Lines(effectText)) {
    if (line == "vs.1.1") {
      inside = true;
      current = "vs.1.1\n";
    } else if (inside && line == "};") {
      inside = false;
      shaders.push_back(current);
    } else if (inside) {
      current += line + "\n";
    }
  }
  return shaders;
}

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

}  // namespace shader_test
