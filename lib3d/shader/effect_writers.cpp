// The fixed parts of the compiler's output: pass framing, the vertex-shader constants and
// declaration block, the ps.1.4 header, the ARB vertex program of a pass, and the indenting
// join that makes the one text the engine hands to its effect creation.
#include <cstdlib>
#include <cstring>

#include "lib3d/shader/shader_compiler.h"
#include "lib3d/shader/shader_text.h"

using shader_text::Format;

namespace {

constexpr uint32_t kXyz = 0x4, kNormal = 0x8, kDiffuse = 0x10, kSpecular = 0x20, kTex0 = 0x40, kTex1 = 0x80,
                   kTex2 = 0x100, kBlend = 0x8000, kMorph = 0x20000, kNoStreamDecl = 0x10000;

// The second entry is null for rows that need one line, and AppendInputs skips it.
struct InputLine {
  uint32_t bit;
  const char* lines[2];
};
// This table and kDclLines tie an input bit to the same v registers, so a shader body reads the
// same numbers whichever form declared them; change them together.
const InputLine kStreamLines[] = {
    {kXyz, {"float v0[3];"}},      {kBlend, {"float v1[4];", "ubyte v2[4];"}}, {kNormal, {"float v3[3];"}},
    {kDiffuse, {"d3dcolor v5[1];"}}, {kSpecular, {"d3dcolor v6[1];"}},        {kTex0, {"float v7[2];"}},
    {kTex1, {"float v8[2];"}},     {kTex2, {"float v9[2];"}},
};
const InputLine kDclLines[] = {
    {kXyz, {"dcl_position v0"}},       {kBlend, {"dcl_blendweight v1", "dcl_blendindices v2"}},
    {kNormal, {"dcl_normal v3"}},      {kDiffuse, {"dcl_color0 v5"}},  {kSpecular, {"dcl_color1 v6"}},
    {kTex0, {"dcl_texcoord0 v7"}},     {kTex1, {"dcl_texcoord1 v8"}},  {kTex2, {"dcl_texcoord2 v9"}},
};
// The attribute indices differ from the v numbers: the normal is v3 above but attrib[2] here.
const InputLine kAttribLines[] = {
    {kXyz, {"ATTRIB iPos = vertex.attrib[0]"}},
    {kBlend, {"ATTRIB iWeights = vertex.attrib[1]", "ATTRIB iWIndices = vertex.attrib[6]"}},
    {kNormal, {"ATTRIB iNorm = vertex.attrib[2]"}},      {kDiffuse, {"ATTRIB iDiffuse = vertex.attrib[3]"}},
    {kSpecular, {"ATTRIB iSpecular = vertex.attrib[4]"}}, {kTex0, {"ATTRIB iTexture0 = vertex.attrib[8]"}},
    {kTex1, {"ATTRIB iTexture1 = vertex.attrib[9]"}},    {kTex2, {"ATTRIB iTexture2 = vertex.attrib[10]"}},
};

// Lines come out in table order, not bit order: bits 0x4 | 0x40 give the position line and then
// the first texture coordinate line.
void AppendInputs(const InputLine* table, size_t rows, uint32_t bits, std::vector<std::string>* out) {
  for (size_t i = 0; i < rows; ++i)
    if (bits & table[i].bit)
      for (const char* line : table[i].lines)
        if (line) out->push_back(line);
}

template <size_t N>
void AppendInputs(const InputLine (&table)[N], uint32_t bits, std::vector<std::string>* out) {
  AppendInputs(table, N, bits, out);
}

}  // namespace

void CShaderCompiler::WritePassBegin(int pass) {
  mainLines_.push_back(Format("PASS P%d", pass));
  mainLines_.push_back("{");
}

// Bit 0x2 of headerFlags selects the effect form, which goes to mainLines_ and leaves the asm
// block open for WriteVertexShaderEnd to close. Without it the declarations of an ARB vertex
// program go to the pass's own list; pass indexes that list directly and must lie between 0 and
// kMaxPasses - 1.
void CShaderCompiler::WriteVertexShaderHeader(int pass, uint32_t headerFlags, uint32_t outputBits) {
  tempHighWater_ = 0;
  if (headerFlags & 0x2) {
    std::vector<std::string>& out = mainLines_;
    out.push_back("");
    static const int kRegistersOfKind[] = {0, 4, 1, 1};
    // Slots without a name write nothing. A type whose low two bits are 1 gets the count 4: a
    // named slot at 8 gives VertexShaderConstant4[8].
    for (int r = 0; r < kEffectConstantRegisters && r < nextFreeRegister_; ++r) {
      const ConstantRegisterSlot& slot = constants_[r];
      if (slot.name.empty()) continue;
      int count = kRegistersOfKind[slot.type & 0x3];
      if (!slot.valueText.empty())
        out.push_back(Format("VertexShaderConstant%d[%d] = { %s };", count, r, slot.valueText.c_str()));
      else
        out.push_back(Format("VertexShaderConstant%d[%d] = <%s>;", count, r, slot.name.c_str()));
    }
    out.push_back("");
    out.push_back("VertexShader =");
    out.push_back("decl");
    out.push_back("{");
    // With kNoStreamDecl the decl block stays empty and the inputs are declared by dcl_ lines,
    // which must follow vs.1.1 inside the asm block.
    if (!(headerFlags & kNoStreamDecl)) {
      if (headerFlags & kMorph) {
        for (const char* line : {"stream 0;", "float v0[3];", "float v3[3];", "float v7[2];", "stream 1;",
                                 "float v1[3];", "float v4[3];", "float v8[2];"})
          out.push_back(line);
      } else {
        AppendInputs(kStreamLines, headerFlags, &out);
      }
    }
    out.push_back("}");
    out.push_back("asm");
    out.push_back("{");
    out.push_back("vs.1.1");
    if (headerFlags & kNoStreamDecl) {
      if (headerFlags & kMorph) {
        for (const char* line : {"dcl_position0 v0", "dcl_position1 v1", "dcl_normal0 v3", "dcl_normal1 v4",
                                 "dcl_texcoord v7"})
          out.push_back(line);
      } else {
        AppendInputs(kDclLines, headerFlags, &out);
      }
    }
    return;
  }
  std::vector<std::string>& out = arbVertexLines_[pass];
  if (headerFlags & kMorph) {
    for (const char* line : {"ATTRIB iPos = vertex.attrib[0]", "ATTRIB iPos2 = vertex.attrib[1]",
                             "ATTRIB iNorm = vertex.attrib[2]", "ATTRIB iNorm2 = vertex.attrib[3]",
                             "ATTRIB iTexture0 = vertex.attrib[8]"})
      out.push_back(line);
  } else {
    AppendInputs(kAttribLines, headerFlags, &out);
  }
  out.push_back("");
  if (outputBits & 0x4) out.push_back("OUTPUT oPos = result.position");
  if ((outputBits & 0x10) && (outputBits & 0x20)) out.push_back("OUTPUT oDiffuse = result.color.primary");
  else if (outputBits & 0x10) out.push_back("OUTPUT oDiffuse = result.color");
  if (outputBits & 0x20) out.push_back("OUTPUT oSpecular = result.color.secondary");
  // Bit 0x40 shifted by k stands for texture coordinate k, so 0x100 writes oTexture2.
  for (int k = 0; k < 5; ++k)
    if (outputBits & (0x40u << k)) out.push_back(Format("OUTPUT oTexture%d = result.texcoord[%d]", k, k));
  out.push_back("");
  out.push_back("ADDRESS A0");
  out.push_back("");
}

void CShaderCompiler::WriteVertexShaderEnd() {
  mainLines_.push_back("};");
  mainLines_.push_back("");
}

void CShaderCompiler::WritePixelShaderHeader() {
  tempHighWater_ = 0;
  for (const char* line : {"PixelShader =", "asm", "{", "ps.1.4", ""}) mainLines_.push_back(line);
  // The names are cleared before Out is resolved so that Out comes first, and scratchTemps_ takes
  // its copy of namedTemps_ after that so that it reflects Out too.
  ClearUsedNames();
  ResolveOperand("Out", true);  // the pass's first named temporary: r0, the ps.1.4 result
  scratchTemps_ = namedTemps_;
  phaseWritten_ = false;
  for (size_t k = 0; k < psConsts_.size(); ++k)
    mainLines_.push_back(Format("def  c%d, %s", static_cast<int>(k), psConsts_[k].valueText.c_str()));
  mainLines_.push_back("");
}

void CShaderCompiler::WritePixelShaderEnd() { mainLines_.push_back("};"); }

void CShaderCompiler::WritePassEnd() {
  mainLines_.push_back("");
  mainLines_.push_back("}");
}

// The parameter lines are shared by the passes, while the temporaries and vertex lines belong to
// one. Vertex lines are stored without their ';' and get it here, except for empty ones; the other
// two lists are copied as they stand. A pass out of range yields just the header, the parameters
// and END.
std::vector<std::string> CShaderCompiler::ArbProgram(int pass) const {
  std::vector<std::string> lines;
  lines.push_back("!!ARBvp1.0");
  lines.insert(lines.end(), arbParamLines_.begin(), arbParamLines_.end());
  if (pass >= 0 && pass < kMaxPasses) {
    lines.insert(lines.end(), arbTempLines_[pass].begin(), arbTempLines_[pass].end());
    for (const std::string& line : arbVertexLines_[pass]) lines.push_back(line.empty() ? line : line + ";");
  }
  lines.push_back("END");
  return lines;
}

// For the effect target pass is ignored and mainLines_ holds the whole text. The result comes from
// malloc, so the caller releases it with free; it is null when the allocation fails.
char* CShaderCompiler::BuildEffectText(int pass) {
  std::vector<std::string> arb;
  if (target_ != TARGET_EFFECT) arb = ArbProgram(pass);
  const std::vector<std::string>& lines = target_ == TARGET_EFFECT ? mainLines_ : arb;
  std::string text;
  int level = 0;
  for (const std::string& line : lines) {
    // The level drops before a closing line and rises after an opening one, so both braces stand
    // in the same column and the lines between them two further in. Just the first character
    // counts, which lets "};" close a block too.
    if (!line.empty() && line[0] == '}') level -= 2;
    if (level > 0) text.append(static_cast<size_t>(level), ' ');
    text += line;
    text += '\n';
    if (!line.empty() && line[0] == '{') level += 2;
  }
  char* result = static_cast<char*>(std::malloc(text.size() + 1));
  if (result) std::memcpy(result, text.c_str(), text.size() + 1);
  return result;
}
