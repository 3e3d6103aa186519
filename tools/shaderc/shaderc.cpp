// shaderc [--flags 0xN] [script file]: compiles a shader script (standard input without a file
// or with "-") for the target and capabilities of the flags (default 0x2, the effect target)
// and prints the effect text, or each pass's ARB vertex program one after the other. On a
// refusal it prints the compiler's messages on standard error and exits with status 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "lib3d/shader/shader_compiler.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: shaderc [--flags 0xN] [script file]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t flags = SHADER_TARGET_D3D8;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--flags") == 0 && i + 1 < argc) {
      char* end = nullptr;
      unsigned long value = std::strtoul(argv[++i], &end, 0);
      if (!*argv[i] || *end) return Usage();
      flags = static_cast<uint32_t>(value);
    } else if (!path && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  std::string script;
  if (!path || std::strcmp(path, "-") == 0) {
    script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "shaderc: cannot read %s\n", path);
      return 1;
    }
    script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  CShaderCompiler compiler;
  compiler.Reset();
  if (!compiler.CompileScript(script.c_str(), flags)) {
    std::fprintf(stderr, "%s\n", compiler.ErrorText().c_str());
    return 1;
  }
  bool effect = (flags & (SHADER_TARGET_ARB | SHADER_TARGET_SOFTWARE)) == 0;
  int texts = effect ? 1 : compiler.PassCount();
  for (int pass = 0; pass < texts; ++pass) {
    char* text = compiler.BuildEffectText(pass);
    if (text) std::fputs(text, stdout);
    std::free(text);
  }
  compiler.FreeAll();
  return 0;
}
