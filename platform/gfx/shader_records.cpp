// Program texts of shader records. vs.1.1 and ps.1.4 translation joins here once the translators
// exist; until then only programs given as ARB text run.
#include "platform/gfx/shader_records.h"

namespace d3d8 {

const ProgramText& VertexShaderRecord::ProgramFor(const TexcoordMapping& mapping) {
  auto it = variants.find(mapping);
  if (it != variants.end()) return it->second;
  ProgramText p;
  if (!arbText.empty()) {
    p.ok = true;
    p.text = arbText;
  } else {
    p.error = "no vs.1.1 translator in this build";
  }
  return variants.emplace(mapping, p).first->second;
}

ProgramText TranslatePixelProgram(const std::string& ps14Source) {
  ProgramText p;
  p.error = "no ps.1.4 translator in this build";
  return p;
}

}  // namespace d3d8
