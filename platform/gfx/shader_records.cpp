// Program texts of shader records, made by the shader translators (shader_translate.h).
#include "platform/gfx/shader_records.h"

#include "platform/gfx/shader_translate.h"

namespace d3d8 {

// The reference stays valid while the record lives and the entry is kept, since inserting into a
// std::map moves no other entry. Failed translations are cached too, so a refused source is not
// translated again for the same mapping.
const ProgramText& VertexShaderRecord::ProgramFor(const TexcoordMapping& mapping) {
  auto it = variants.find(mapping);
  if (it != variants.end()) return it->second;
  ProgramText p;
  // Ready-made ARB text wins over vs11Source and skips translation.
  if (!arbText.empty()) {
    p.ok = true;
    p.text = arbText;
  } else {
    TranslatedProgram t = TranslateVertexShader(vs11Source, mapping.data());
    p.ok = t.ok;
    p.text = std::move(t.text);
    p.error = std::move(t.error);
  }
  return variants.emplace(mapping, std::move(p)).first->second;
}

ProgramText TranslatePixelProgram(const std::string& ps14Source) {
  TranslatedProgram t = TranslatePixelShader(ps14Source);
  ProgramText p;
  p.ok = t.ok;
  p.text = std::move(t.text);
  p.error = std::move(t.error);
  return p;
}

}  // namespace d3d8
