// make_seeds: writes the starting corpora of the 3D side's fuzzers into the folder given, from
// the system's own writers: model files of the three formats from the model writer (the table
// model among them), the renderer's built-in effect texts and the shader compiler's effect texts,
// the vertex and pixel programs inside them, and the shader scripts with each target byte.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib3d/render/builtin_effects.h"
#include "lib3d/shader/shader_compiler.h"
#include "platform/sys/files.h"
#include "tests/mesh/model_files.h"
#include "tests/shader/feature_scripts.h"
#include "tools/mkmodel/model_writer.h"
#include "tools/mkmodel/table_model.h"

namespace {
std::string out;
int written = 0;

void Write(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::string folder = out + "/" + target;
  SysMakeFolder(folder.c_str());
  const std::vector<uint8_t> data(bytes.begin(), bytes.end());
  if (!WriteBytesToFile(folder + "/" + name, data)) {
    std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
    std::exit(1);
  }
  ++written;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

void ModelSeeds() {
  using namespace model_files;
  Write("model", "table", Bytes(TableModelFile(BuildTableModel())));
  Write("model", "rich", Bytes(AssembleChunkedFile(RichStream())));
  // Stored records leave the chunk stream open to byte mutations.
  Write("model", "rich_stored", Bytes(AssembleChunkedFile(RichStream(), RichStream(), Packing::kStored)));
  Write("model", "old_quad", Bytes(AssembleOldFile(QuadVertices(), QuadFaces())));
  Write("model", "compact_quad", Bytes(AssembleCompactFile(QuadVertices(), QuadFaces())));
}

// The programs between "asm" braces of an effect text.
std::vector<std::string> Programs(const std::string& effect) {
  std::vector<std::string> programs;
  for (size_t at = effect.find("asm"); at != std::string::npos; at = effect.find("asm", at + 3)) {
    const size_t open = effect.find('{', at);
    const size_t close = open == std::string::npos ? open : effect.find('}', open);
    if (close == std::string::npos) break;
    programs.push_back(effect.substr(open + 1, close - open - 1));
  }
  return programs;
}

void EffectSeed(const std::string& name, const std::string& text) {
  Write("effect", name, text);
  int k = 0;
  for (const std::string& program : Programs(text)) Write("shader_asm", name + "_" + std::to_string(k++), program);
}

void EffectSeeds() {
  for (int slot = 0; slot < 19; ++slot) {
    std::string text;
    if (const char* whole = BuiltinEffectText(slot)) {
      text = whole;
    } else {
      for (int part = 0; part < kParallaxEffectParts; ++part) text += ParallaxEffectPart(part);
    }
    EffectSeed("builtin_" + std::to_string(slot), text);
  }
}

// The flags of fuzz_shader_script's first byte: effect, effect with pixel shaders, ARB, software.
const struct {
  uint8_t byte;
  uint32_t flags;
  const char* name;
} kTargets[] = {{0, SHADER_TARGET_D3D8, "effect"},
                {1, SHADER_TARGET_D3D8 | CAPS_PS14 | CAPS_MULTITEXTURE | CAPS_DOT3, "effect_ps14"},
                {3, SHADER_TARGET_ARB, "arb"},
                {5, SHADER_TARGET_SOFTWARE, "software"}};

void ScriptSeeds() {
  int k = 0;
  for (const shader_test::FeatureScript& script : shader_test::FeatureScripts()) {
    const std::string base = "script_" + std::to_string(k++);
    for (const auto& target : kTargets) {
      Write("shader_script", base + "_" + target.name, std::string(1, static_cast<char>(target.byte)) + script.script);
      if (target.flags & (SHADER_TARGET_ARB | SHADER_TARGET_SOFTWARE)) continue;
      CShaderCompiler compiler;
      compiler.Reset();
      if (compiler.CompileScript(script.script.c_str(), target.flags)) {
        char* text = compiler.BuildEffectText(0);
        EffectSeed("compiled_" + base + "_" + target.name, text);
        std::free(text);
      }
      compiler.FreeAll();
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <folder>\n");
    return 2;
  }
  out = argv[1];
  SysMakeFolder(out.c_str());
  ModelSeeds();
  EffectSeeds();
  ScriptSeeds();
  std::printf("make_seeds: %d seeds in %s\n", written, out.c_str());
  return 0;
}
