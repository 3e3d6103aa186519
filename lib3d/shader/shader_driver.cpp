// The compiler context and its driver: the script grammar, the [DEFINES] declarations, the
// built-in constants, the technique choice and the order in which each target is produced.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lib3d/shader/builtin_names.h"
#include "lib3d/shader/shader_compiler.h"
#include "lib3d/shader/shader_text.h"
#include "platform/gfx/effect_description.h"

using shader_text::Format;
using shader_text::NextWord;
using shader_text::StripBlanks;
using shader_text::UpperCase;

namespace {

constexpr int kErrorLinesKept = 32;
constexpr int kRegistersOfKind[] = {0, 4, 1, 1};

struct SectionHeader {
  const char* header;
  int kind;
};
const SectionHeader kStatementSections[] = {
    {"[POSITION]", 0}, {"[DIFFUSE]", 1},  {"[SPECULAR]", 2}, {"[MAPPING0]", 3}, {"[MAPPING1]", 4},
    {"[MAPPING2]", 5}, {"[MAPPING3]", 6}, {"[MAPPING4]", 7}, {"[SHADER]", 8},
};
constexpr uint32_t kSectionOutputBits[] = {0x4, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400};
constexpr int kVertexSectionKinds = 8;

struct FormatWord {
  const char* word;
  uint32_t bit;
};
const FormatWord kFormatWords[] = {
    {"XYZ", 0x4},    {"NORMAL", 0x8}, {"DIFFUSE", 0x10}, {"SPECULAR", 0x20},   {"TEX0", 0x40},
    {"TEX1", 0x80},  {"TEX2", 0x100}, {"BLEND", 0x8000}, {"MORPH", 0x20000},
};

struct BuiltinConstant {
  const char* name;
  float value[4];
};
constexpr float kPi = 3.14159265358979f;
const BuiltinConstant kBuiltinConstants[] = {
    {"trigo_mod", {kPi, 1.0f / (2.0f * kPi), 2.0f * kPi, 1.5f * kPi}},
    {"trigo_cst", {0.0f, kPi / 2.0f, 1.0f, kPi}},
    {"trigo_cst2", {1.0f / 6.0f, 1.0f / 120.0f, 1.0f / 5040.0f, 0.5f}},
    {"trigo_cst3", {1.0f / 3.0f, 2.0f / 15.0f, 17.0f / 315.0f, 0.0f}},
    {"trigo_cst4", {-1.0f / 3.0f, 1.0f / 5.0f, -1.0f / 7.0f, 0.0f}},
};
// The arcsine series x + x^3/6 + 3x^5/40 + 5x^7/112; declared only by scripts that call asin or acos.
const BuiltinConstant kArcsineConstant = {"trigo_cst5", {1.0f / 6.0f, 3.0f / 40.0f, 5.0f / 112.0f, 0.0f}};

bool IsReservedName(const std::string& name) {
  static const char* const kReserved[] = {"ifelse", "Out", "SCALAR_ZERO", "SCALAR_ONE", "SCALAR_HALF", "SCALAR_PI"};
  for (const char* reserved : kReserved)
    if (name == reserved) return true;
  for (const BuiltinConstant& constant : kBuiltinConstants)
    if (name == constant.name) return true;
  if (name == kArcsineConstant.name) return true;
  // A name like r3 would clash with the temporaries of the ARB target.
  return name.size() > 1 && name[0] == 'r' && shader_text::IsDigits(name.substr(1));
}

std::string ValueText(const float v[4], bool effectForm, bool withSuffix) {
  if (effectForm && withSuffix) return Format("%2.4ff,%2.4ff,%2.4ff,%2.4ff", v[0], v[1], v[2], v[3]);
  if (effectForm) return Format("%2.4f,%2.4f,%2.4f,%2.4f", v[0], v[1], v[2], v[3]);
  return Format("{ %2.4f,%2.4f,%2.4f,%2.4f }", v[0], v[1], v[2], v[3]);
}

}  // namespace

ShaderSymbol* ShaderSymbol::Init(uint32_t symbolKind, const char* text) {
  kind = symbolKind;
  registerText = text ? text : "";
  return this;
}

CShaderCompiler::CShaderCompiler() : defaultSymbol(new ShaderSymbol) {
  defaultSymbol->Init(1, "");
  ClearCompileState();
}

CShaderCompiler::~CShaderCompiler() { delete defaultSymbol; }

int CShaderCompiler::Reset() {
  ClearCompileState();
  return 0;
}

void CShaderCompiler::FreeAll() { ClearCompileState(); }

void CShaderCompiler::ClearCompileState() {
  target_ = TARGET_EFFECT;
  flags_ = formatBits_ = 0;
  namedTemps_ = scratchTemps_ = tempHighWater_ = 0;
  tempLimit_ = 12;
  mainLines_.clear();
  for (int p = 0; p < kMaxPasses; ++p) {
    arbVertexLines_[p].clear();
    arbTempLines_[p].clear();
    softPrograms_[p].reset();
  }
  arbParamLines_.clear();
  currentSoft_ = nullptr;
  currentOut_ = &mainLines_;
  for (ConstantRegisterSlot& slot : constants_) slot = ConstantRegisterSlot{"", "", {0, 0, 0, 0}, 0};
  nextFreeRegister_ = 0;
  arrays_.clear();
  psConsts_.clear();
  textureNames_.clear();
  usedNames_.clear();
  macroScopes_.clear();
  macros_.clear();
  for (Technique& technique : techniques_) {
    technique = Technique();
    for (RenderStateBlock& block : technique.states) ResetRenderStates(&block);
  }
  techniqueCount_ = currentPass_ = 0;
  chosenTechnique_ = -1;
  errorText_.clear();
  errorCount_ = 0;
  compileFailed_ = statementFailed_ = false;
  inMacro_ = inPixelShader_ = destNeedsTemp_ = phaseWritten_ = matrixOperand_ = false;
  macroTempBase_ = macroExpansions_ = expressionDepth_ = addressLoads_ = 0;
  currentStatement_.clear();
}

void CShaderCompiler::Fail(const std::string& message) {
  bool known = statementFailed_ && !currentStatement_.empty();  // one cause per statement
  compileFailed_ = statementFailed_ = true;
  if (known || errorCount_++ >= kErrorLinesKept) return;
  if (!errorText_.empty()) errorText_ += '\n';
  errorText_ += message;
  if (!currentStatement_.empty()) errorText_ += " in '" + currentStatement_ + "'";
}

int CShaderCompiler::PassCount() const {
  return chosenTechnique_ < 0 ? 0 : techniques_[chosenTechnique_].passCount;
}

CSoftVertexProgram* CShaderCompiler::SoftProgram(int pass) const {
  return pass >= 0 && pass < kMaxPasses ? softPrograms_[pass].get() : nullptr;
}

int CShaderCompiler::ConstantRegister(const std::string& name) const { return FindConstant(name); }

int CShaderCompiler::FindConstant(const std::string& name) const {
  for (int r = nextFreeRegister_ - 1; r >= 0; --r)
    if (!constants_[r].name.empty() && constants_[r].name == name) return r;
  return -1;
}

const CShaderCompiler::ConstantArray* CShaderCompiler::FindArray(const std::string& name) const {
  for (const ConstantArray& array : arrays_)
    if (array.name == name) return &array;
  return nullptr;
}

int CShaderCompiler::FindPsConst(const std::string& name) const {
  for (int k = static_cast<int>(psConsts_.size()) - 1; k >= 0; --k)
    if (psConsts_[k].name == name) return k;
  return -1;
}

bool CShaderCompiler::CompileScript(const char* script, CompileFlags flags) {
  ClearCompileState();
  if (!script) {
    Fail("no script to compile");
    return false;
  }
  flags_ = flags;
  if (flags & SHADER_TARGET_D3D8) target_ = TARGET_EFFECT;
  if (flags & SHADER_TARGET_ARB) target_ = TARGET_ARB;
  if (flags & SHADER_TARGET_SOFTWARE) target_ = TARGET_SOFTWARE;
  ReadScript(script);

  bool needsArcsine = false;
  for (int t = 0; t < techniqueCount_; ++t)
    for (int p = 0; p < kMaxPasses; ++p)
      needsArcsine = needsArcsine || UsesText(techniques_[t], p, "asin") || UsesText(techniques_[t], p, "acos");
  DeclareBuiltinConstants(needsArcsine);
  if (target_ == TARGET_EFFECT && nextFreeRegister_ > kEffectConstantRegisters)
    Fail(Format("the script needs %d constant registers with the built-in ones; a vs.1.1 shader has %d",
                nextFreeRegister_, kEffectConstantRegisters));
  WriteDeclarations();

  uint32_t allowed = 0;
  if (flags & CAPS_DOT3) allowed |= 1;
  if (flags & CAPS_MULTITEXTURE) allowed |= 2;
  if (flags & CAPS_PS14) allowed |= 4;
  for (int t = 0; t < techniqueCount_ && chosenTechnique_ < 0; ++t)
    if ((techniques_[t].requirements & ~allowed) == 0) chosenTechnique_ = t;

  if (chosenTechnique_ >= 0) {
    Technique& technique = techniques_[chosenTechnique_];
    if (target_ == TARGET_EFFECT) {
      mainLines_.push_back("");
      mainLines_.push_back("TECHNIQUE T0");
      mainLines_.push_back("{");
    }
    for (int k = 0; k + 1 < technique.passCount; ++k)
      for (int kind = 0; kind < kVertexSectionKinds; ++kind)
        if (!technique.sections[k + 1][kind].present) technique.sections[k + 1][kind] = technique.sections[k][kind];
    for (int p = 0; p < technique.passCount; ++p) CompilePass(technique, p);
    if (target_ == TARGET_EFFECT) {
      mainLines_.push_back("}");
      mainLines_.push_back("");
    }
  }
  if (target_ == TARGET_ARB) arbParamLines_.push_back("");
  if (target_ == TARGET_EFFECT && !(flags & SHADER_NO_STREAM_DECL) && !compileFailed_) CheckEffectText();
  return !compileFailed_;
}

void CShaderCompiler::CheckEffectText() {
  char* text = BuildEffectText(0);
  if (!text) {
    Fail("no memory for the effect text");
    return;
  }
  d3d8::EffectDescription effect;
  std::string why;
  if (!d3d8::ParseEffect(text, std::strlen(text), &effect, &why)) Fail("the device layer refuses the effect text: " + why);
  std::free(text);
}

CShaderCompiler::Section* CShaderCompiler::CurrentSection(int kind) {
  if (techniqueCount_ > kMaxTechniques) {
    discardedSection_ = Section();  // a technique past the limit: read, then dropped
    return &discardedSection_;
  }
  Technique& technique = techniques_[techniqueCount_ > 0 ? techniqueCount_ - 1 : 0];
  if (technique.passCount < currentPass_ + 1) technique.passCount = currentPass_ + 1;
  return &technique.sections[currentPass_][kind];
}

void CShaderCompiler::ReadScript(const std::string& script) {
  size_t position = 0;
  std::string word;
  std::vector<std::string> messages;
  while (NextWord(script, &position, &word)) {
    std::string header = UpperCase(StripBlanks(word));
    if (header.empty() || header[0] != '[') continue;
    int statementKind = -1;
    for (const SectionHeader& section : kStatementSections)
      if (header == section.header) statementKind = section.kind;
    if (header == "[TECHNIQUE]") {
      if (++techniqueCount_ == kMaxTechniques + 1) Fail(Format("a script has at most %d techniques", kMaxTechniques));
      currentPass_ = 0;
      ReadTechniqueWords(script, &position);
    } else if (header.size() > 6 && header.compare(0, 5, "[PASS") == 0 && header.back() == ']' &&
               shader_text::IsDigits(header.substr(5, header.size() - 6))) {
      std::string number = header.substr(5, header.size() - 6);
      if (number.size() != 1 || number[0] - '0' >= kMaxPasses) {
        Fail(Format("%s: a technique has at most %d passes", header.c_str(), kMaxPasses));
        continue;
      }
      currentPass_ = number[0] - '0';
      CurrentSection(0);  // raises the technique's pass count
    } else if (header == "[VERTEXFORMAT]") {
      ReadVertexFormat(script, &position);
    } else if (header == "[DEFINES]") {
      ReadDefines(script, &position);
    } else if (statementKind >= 0) {
      std::string text = ReadStatementBlock(script, &position, &messages);
      Section* section = CurrentSection(statementKind);
      section->present = true;
      section->text = text;
    } else if (header == "[MACROS]") {
      std::vector<ShaderMacro> parsed;
      ParseMacros(ReadMacroBlock(script, &position, &messages), &parsed, &messages);
      for (const ShaderMacro& macro : parsed) {
        int builtin = FindBuiltin(macro.name);
        if (builtin >= 0)
          Fail("macro '" + macro.name + "' begins with the built-in name '" + BuiltinName(builtin) + "'");
        else
          macros_.push_back(macro);
      }
    } else if (header == "[RENDER_STATE]") {
      RenderStateBlock block;
      ResetRenderStates(&block);
      std::vector<std::string> rejected;
      bool accepted = ParseRenderStates(script, &position, textureNames_, &block, &rejected);
      CurrentSection(0);
      if (accepted && techniqueCount_ <= kMaxTechniques)
        techniques_[techniqueCount_ > 0 ? techniqueCount_ - 1 : 0].states[currentPass_] = block;
      for (const std::string& message : rejected) Fail(message);
    }
    for (const std::string& message : messages) Fail(message);
    messages.clear();
  }
  if (techniqueCount_ > kMaxTechniques) techniqueCount_ = kMaxTechniques;
}

namespace {
// Calls use(word) for each word, blanks removed and upper-cased, up to the next word that begins
// with '[', which is left for the caller.
template <typename Use>
void ReadWordsUpToHeader(const std::string& script, size_t* position, Use use) {
  std::string word;
  for (;;) {
    size_t before = *position;
    if (!NextWord(script, position, &word)) return;
    std::string upper = UpperCase(StripBlanks(word));
    if (!upper.empty() && upper[0] == '[') {
      *position = before;
      return;
    }
    use(upper);
  }
}
}  // namespace

void CShaderCompiler::ReadTechniqueWords(const std::string& script, size_t* position) {
  uint32_t requirements = 0;
  ReadWordsUpToHeader(script, position, [&](const std::string& word) {
    if (word == "MULTITEXTURE") requirements |= 2;
    else if (word == "DOT3") requirements |= 1;
    else if (word == "SHADERS") requirements |= 4;
  });
  if (techniqueCount_ <= kMaxTechniques) techniques_[techniqueCount_ - 1].requirements = requirements;
}

void CShaderCompiler::ReadVertexFormat(const std::string& script, size_t* position) {
  formatBits_ = 0;
  ReadWordsUpToHeader(script, position, [&](const std::string& word) {
    for (const FormatWord& format : kFormatWords)
      if (word == format.word) formatBits_ |= format.bit;
  });
}

void CShaderCompiler::ReadDefines(const std::string& script, size_t* position) {
  static const char* const kKeywords[] = {"MATRIX", "VECTOR", "DWORD", "CONST", "PSCONST", "TEXTURE"};
  ReadWordsUpToHeader(script, position, [&](const std::string& keyword) {
    for (const char* known : kKeywords) {
      if (keyword != known) continue;
      std::string text;
      shader_text::ReadStatementText(script, position, &text);
      currentStatement_ = keyword + " " + StripBlanks(text);
      statementFailed_ = false;
      ReadDeclaration(keyword, StripBlanks(text));
      currentStatement_.clear();
    }
  });
}

bool CShaderCompiler::CheckNewName(const std::string& name) {
  if (!shader_text::IsIdentifier(name)) {
    Fail("bad name '" + name + "'");
    return false;
  }
  bool taken = FindConstant(name) >= 0 || FindArray(name) || IsReservedName(name) || FindAlias(name, true) ||
               FindAlias(name, false);
  for (const std::string& texture : textureNames_) taken = taken || texture == name;
  for (const PsConst& constant : psConsts_) taken = taken || constant.name == name;
  if (taken) Fail("the name '" + name + "' is already taken");
  return !taken;
}

void CShaderCompiler::DeclareConstant(const std::string& name, int kind) {
  int registers = kRegistersOfKind[kind];
  if (nextFreeRegister_ + registers > kConstantRegisters) {
    Fail(Format("'%s' does not fit: a script has %d constant registers", name.c_str(), kConstantRegisters));
    return;
  }
  ConstantRegisterSlot& slot = constants_[nextFreeRegister_];
  slot.name = name;
  slot.type = static_cast<uint32_t>(kind);
  nextFreeRegister_ += registers;
}

void CShaderCompiler::DeclareArray(const std::string& name, int kind, int count) {
  int registers = kRegistersOfKind[kind];
  if (nextFreeRegister_ + registers * count > kConstantRegisters) {
    Fail(Format("'%s' does not fit: a script has %d constant registers", name.c_str(), kConstantRegisters));
    return;
  }
  arrays_.push_back({name, kind, count, nextFreeRegister_});
  if (target_ == TARGET_ARB) {
    ConstantRegisterSlot& slot = constants_[nextFreeRegister_];
    slot.name = name;
    slot.type = (static_cast<uint32_t>(count) << 16) + static_cast<uint32_t>(kind);
    nextFreeRegister_ += registers * count;
    return;
  }
  for (int k = 0; k < count; ++k) DeclareConstant(name + std::to_string(k), kind);
}

void CShaderCompiler::DeclareValue(const std::string& name, const std::string& values, bool pixelConstant) {
  float v[4];
  shader_text::ParseFloat4(values, v);
  for (float component : v)
    if (!std::isfinite(component)) {
      Fail("'" + name + "' has a value that is not a finite number");
      return;
    }
  bool effectForm = target_ == TARGET_EFFECT;
  if (pixelConstant) {
    if (psConsts_.size() >= static_cast<size_t>(kMaxPsConsts)) {
      Fail(Format("'%s': a script has at most %d PSCONST", name.c_str(), kMaxPsConsts));
      return;
    }
    psConsts_.push_back({name, ValueText(v, effectForm, false)});
    return;
  }
  int before = nextFreeRegister_;
  DeclareConstant(name, kVectorKind);
  if (nextFreeRegister_ == before) return;
  ConstantRegisterSlot& slot = constants_[before];
  slot.valueText = ValueText(v, effectForm, true);
  std::memcpy(slot.value, v, sizeof v);
}

void CShaderCompiler::ReadDeclaration(const std::string& keyword, const std::string& text) {
  if (keyword == "CONST" || keyword == "PSCONST") {
    size_t equals = text.find('=');
    std::string name = text.substr(0, equals);
    if (CheckNewName(name)) DeclareValue(name, equals == std::string::npos ? text : text.substr(equals + 1), keyword == "PSCONST");
    return;
  }
  if (keyword == "TEXTURE") {
    if (!CheckNewName(text)) return;
    if (textureNames_.size() >= static_cast<size_t>(kMaxTextures))
      Fail(Format("'%s': a script has at most %d textures", text.c_str(), kMaxTextures));
    else
      textureNames_.push_back(text);
    return;
  }
  int kind = keyword == "MATRIX" ? kMatrixKind : keyword == "VECTOR" ? kVectorKind : kDwordKind;
  size_t open = text.find('[');
  if (open == std::string::npos || kind == kDwordKind) {
    if (CheckNewName(text)) DeclareConstant(text, kind);
    return;
  }
  std::string name = text.substr(0, open);
  size_t close = shader_text::FindClosing(text, open);
  std::string count = close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
  if (close != text.size() - 1 || count.empty() || count.size() > 3 || !shader_text::IsDigits(count) ||
      std::atoi(count.c_str()) < 1) {
    Fail("bad array declaration '" + text + "': write name[count]");
    return;
  }
  if (!CheckNewName(name)) return;
  int n = std::atoi(count.c_str());
  if (target_ != TARGET_ARB)
    for (int k = 0; k < n; ++k)
      if (!CheckNewName(name + std::to_string(k))) return;
  DeclareArray(name, kind, n);
}

void CShaderCompiler::DeclareBuiltinConstants(bool needsArcsine) {
  bool effectForm = target_ == TARGET_EFFECT;
  auto declare = [&](const BuiltinConstant& constant) {
    int before = nextFreeRegister_;
    DeclareConstant(constant.name, kVectorKind);
    if (nextFreeRegister_ == before) return;
    constants_[before].valueText = ValueText(constant.value, effectForm, true);
    std::memcpy(constants_[before].value, constant.value, sizeof constant.value);
  };
  for (const BuiltinConstant& constant : kBuiltinConstants) declare(constant);
  if (needsArcsine) declare(kArcsineConstant);
}

void CShaderCompiler::WriteDeclarations() {
  if (target_ == TARGET_EFFECT) {
    for (const std::string& texture : textureNames_) mainLines_.push_back("TEXTURE " + texture + ";");
    static const char* const kKindWords[] = {"", "MATRIX", "VECTOR", "DWORD"};
    for (int r = 0; r < nextFreeRegister_; ++r) {
      const ConstantRegisterSlot& slot = constants_[r];
      if (slot.name.empty() || !slot.valueText.empty()) continue;
      mainLines_.push_back(Format("%s %s;", kKindWords[slot.type & 0xFFFF], slot.name.c_str()));
    }
    return;
  }
  if (target_ != TARGET_ARB) return;
  int environment = 0, matrix = 0;
  for (int r = 0; r < nextFreeRegister_; ++r) {
    const ConstantRegisterSlot& slot = constants_[r];
    if (slot.name.empty()) continue;
    const char* name = slot.name.c_str();
    int kind = static_cast<int>(slot.type & 0xFFFF);
    int count = static_cast<int>(slot.type >> 16);
    if (kind == kVectorKind && !slot.valueText.empty()) {
      arbParamLines_.push_back(Format("PARAM %s = %s;", name, slot.valueText.c_str()));
    } else if (count > 0) {
      int rows = kRegistersOfKind[kind] * count;
      arbParamLines_.push_back(Format("PARAM %s[%d] = { program.env[%d..%d] };", name, rows, environment,
                                      environment + rows - 1));
      environment += rows;
    } else if (kind == kMatrixKind) {
      if (matrix == kMaxArbMatrices) Fail(Format("the ARB target binds at most %d plain matrices", kMaxArbMatrices));
      arbParamLines_.push_back(Format("PARAM %s[4] = { state.matrix.program[%d] };", name, matrix++));
    } else {
      arbParamLines_.push_back(Format("PARAM %s = program.env[%d];", name, environment++));
    }
  }
  if (environment > kEffectConstantRegisters)
    Fail(Format("the ARB target binds at most %d environment parameters", kEffectConstantRegisters));
}

bool CShaderCompiler::UsesText(const Technique& technique, int pass, const char* text) const {
  for (const Section& section : technique.sections[pass])
    if (section.present && section.text.find(text) != std::string::npos) return true;
  for (const ShaderMacro& macro : macros_)
    for (const std::string& line : macro.body)
      if (line.find(text) != std::string::npos) return true;
  return false;
}

void CShaderCompiler::ClearUsedNames() {
  usedNames_.clear();
  namedTemps_ = 0;
}

void CShaderCompiler::CompilePass(Technique& technique, int pass) {
  ClearUsedNames();
  // r11 is the register of "ifelse": a pass that uses if/else keeps it out of the other temporaries.
  tempLimit_ = UsesText(technique, pass, "ifelse") ? 11 : 12;
  Section* sections = technique.sections[pass];
  uint32_t outputBits = 0;
  for (int kind = 0; kind < kVertexSectionKinds; ++kind)
    if (sections[kind].present) outputBits |= kSectionOutputBits[kind];
  if (target_ == TARGET_EFFECT) {
    mainLines_.push_back("");
    WritePassBegin(pass);
    WriteRenderStates(technique.states[pass], textureNames_, &mainLines_);
  }
  if (target_ != TARGET_SOFTWARE) {
    uint32_t headerFlags = ((flags_ & SHADER_NO_STREAM_DECL) ? 0x10000u : 0u) + 2u - static_cast<uint32_t>(target_);
    WriteVertexShaderHeader(pass, headerFlags | formatBits_, outputBits);
  }
  if (target_ == TARGET_SOFTWARE) {
    softPrograms_[pass] = std::make_unique<CSoftVertexProgram>();
    currentSoft_ = softPrograms_[pass].get();
    for (int r = 0; r < nextFreeRegister_; ++r) {
      const ConstantRegisterSlot& slot = constants_[r];
      int kind = static_cast<int>(slot.type & 0xFFFF);
      if (!slot.valueText.empty())
        currentSoft_->LoadSoftConstant(r, slot.value[0], slot.value[1], slot.value[2], slot.value[3]);
      else if (!slot.name.empty() && (kind == kVectorKind || kind == kDwordKind))
        currentSoft_->LoadSoftConstant(r, 0, 0, 0, 0);
    }
  }
  currentOut_ = target_ == TARGET_ARB ? &arbVertexLines_[pass] : &mainLines_;
  if (target_ == TARGET_ARB) namedTemps_ = tempHighWater_ = 0;
  inPixelShader_ = false;
  for (int kind = 0; kind < kVertexSectionKinds; ++kind)
    if (sections[kind].present) CompileSection(sections[kind].text);
  if (target_ == TARGET_ARB) {
    DeclareUsedRegisters(pass);
    if (tempHighWater_ < namedTemps_) tempHighWater_ = namedTemps_;
    for (int r = 0; r < tempHighWater_; ++r) arbTempLines_[pass].push_back(Format("TEMP r%d;", r));
    arbTempLines_[pass].push_back("");
  }
  if (target_ != TARGET_EFFECT) return;
  WriteVertexShaderEnd();
  if (sections[kShaderSection].present) {
    inPixelShader_ = true;
    tempLimit_ = 6;  // ps.1.4 has r0 ... r5
    WritePixelShaderHeader();
    CompileSection(sections[kShaderSection].text);
    WritePixelShaderEnd();
    inPixelShader_ = false;
  }
  WritePassEnd();
}

void CShaderCompiler::DeclareUsedRegisters(int pass) {
  // The preamble declares the inputs of the vertex format and the outputs of the sections
  // present; a pass may also read another input or write another output, which the ARB
  // program must then declare too.
  static const char* const kBindings[][2] = {
      {"oPos", "OUTPUT oPos = result.position"},          {"oDiffuse", "OUTPUT oDiffuse = result.color"},
      {"oSpecular", "OUTPUT oSpecular = result.color.secondary"},
      {"oTexture0", "OUTPUT oTexture0 = result.texcoord[0]"}, {"oTexture1", "OUTPUT oTexture1 = result.texcoord[1]"},
      {"oTexture2", "OUTPUT oTexture2 = result.texcoord[2]"}, {"oTexture3", "OUTPUT oTexture3 = result.texcoord[3]"},
      {"oTexture4", "OUTPUT oTexture4 = result.texcoord[4]"}, {"iPos", "ATTRIB iPos = vertex.attrib[0]"},
      {"iPos2", "ATTRIB iPos2 = vertex.attrib[1]"},        {"iWeights", "ATTRIB iWeights = vertex.attrib[1]"},
      {"iWIndices", "ATTRIB iWIndices = vertex.attrib[6]"}, {"iNorm", "ATTRIB iNorm = vertex.attrib[2]"},
      {"iNorm2", "ATTRIB iNorm2 = vertex.attrib[3]"},      {"iDiffuse", "ATTRIB iDiffuse = vertex.attrib[3]"},
      {"iSpecular", "ATTRIB iSpecular = vertex.attrib[4]"}, {"iTexture0", "ATTRIB iTexture0 = vertex.attrib[8]"},
      {"iTexture1", "ATTRIB iTexture1 = vertex.attrib[9]"}, {"iTexture2", "ATTRIB iTexture2 = vertex.attrib[10]"},
  };
  std::vector<std::string>& lines = arbVertexLines_[pass];
  for (const UsedName& used : usedNames_) {
    if (used.symbol.kind != 3 && used.symbol.kind != 4) continue;
    for (const auto& binding : kBindings) {
      if (used.symbol.registerText != binding[0]) continue;
      std::string declared = std::string(binding[1]).substr(0, 8 + used.symbol.registerText.size());  // "ATTRIB iPos " ...
      bool found = false;
      for (const std::string& line : lines) found = found || line.compare(0, declared.size(), declared) == 0;
      if (found) continue;
      // Inputs go first, outputs before the address register; each list ends with an empty line.
      auto before = used.symbol.kind == 3 ? std::find(lines.begin(), lines.end(), "") : std::find(lines.begin(), lines.end(), "ADDRESS A0") - 1;
      lines.insert(before, binding[1]);
    }
  }
}

void CShaderCompiler::CompileSection(const std::string& text) {
  inMacro_ = false;
  std::vector<std::string> statements;
  size_t position = 0;
  std::string word;
  while (NextWord(text, &position, &word)) statements.push_back(word);
  for (const std::string& statement : statements) DeclareTargets(statement);
  for (const std::string& statement : statements) CompileStatement(statement, true);
}
