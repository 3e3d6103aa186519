// Statements, operands and registers: one statement dest=expression at a time, the register
// text of every name a statement uses, temporaries, the instruction output and macro calls.
#include <cstdlib>

#include "lib3d/shader/operand_text.h"
#include "lib3d/shader/shader_compiler.h"
#include "lib3d/shader/shader_text.h"

using operand_text::HasSuffix;
using operand_text::SplitOperand;
using shader_text::Format;

namespace {
constexpr int kMaxMacroExpansions = 256;
constexpr int kMaxIndexDigits = 3;
}  // namespace

// The predefined register names; pixel-shader names belong to [SHADER] sections only.
struct CShaderCompiler::RegisterAlias {
  const char* name;
  const char* effectRegister;  // targets 0 and 2
  const char* arbRegister;
  bool pixel;
  bool writeOnly;
};

const CShaderCompiler::RegisterAlias* CShaderCompiler::FindAlias(const std::string& name, bool output) const {
  static const RegisterAlias kInputs[] = {
      {"iPos", "v0", "iPos", false, false},           {"iPos2", "v1", "iPos2", false, false},
      {"iWeights", "v1", "iWeights", false, false},   {"iWIndices", "v2", "iWIndices", false, false},
      {"iNorm", "v3", "iNorm", false, false},         {"iNorm2", "v4", "iNorm2", false, false},
      {"iDiffuse", "v5", "iDiffuse", false, false},   {"iSpecular", "v6", "iSpecular", false, false},
      {"iTexture0", "v7", "iTexture0", false, false}, {"iTexture1", "v8", "iTexture1", false, false},
      {"iTexture2", "v9", "iTexture2", false, false}, {"Address", "a0.x", "A0.x", false, false},
  };
  static const RegisterAlias kOutputs[] = {
      {"oPos", "oPos", "oPos", false, true},
      {"oDiffuse", "oD0", "oDiffuse", false, true},
      {"oSpecular", "oD1", "oSpecular", false, true},
      {"oTexture0", "oT0", "oTexture0", false, true},
      {"oTexture1", "oT1", "oTexture1", false, true},
      {"oTexture2", "oT2", "oTexture2", false, true},
      {"oTexture3", "oT3", "oTexture3", false, true},
      {"oTexture4", "oT4", "oTexture4", false, true},
      {"Diffuse", "v0", "fragment.color", true, false},
      {"Specular", "v1", "fragment.color.secondary", true, false},
      {"Tex0", "t0", "fragment.texcoord[0]", true, false},
      {"Tex1", "t1", "fragment.texcoord[1]", true, false},
      {"Tex2", "t2", "fragment.texcoord[2]", true, false},
      {"Tex3", "t3", "fragment.texcoord[3]", true, false},
      {"Tex4", "t4", "fragment.texcoord[4]", true, false},
  };
  if (output) {
    for (const RegisterAlias& alias : kOutputs)
      if (name == alias.name) return &alias;
  } else {
    for (const RegisterAlias& alias : kInputs)
      if (name == alias.name) return &alias;
  }
  return nullptr;
}

bool CShaderCompiler::IsOutputName(const std::string& text) const {
  std::string name = text;
  if (name.compare(0, 2, "1-") == 0) name.erase(0, 2);
  else if (!name.empty() && name[0] == '-') name.erase(0, 1);
  if (name.find('[') == std::string::npos) name = name.substr(0, name.find('.'));
  return FindAlias(name, true) != nullptr;
}

bool CShaderCompiler::IsWriteOnlyRegister(const std::string& operand) const {
  std::string base = SplitOperand(operand).base;
  for (const UsedName& used : usedNames_)
    if (used.writeOnly && used.symbol.registerText == base) return true;
  return false;
}

int CShaderCompiler::AllocTemp() {
  int number = scratchTemps_++;
  if (tempHighWater_ < scratchTemps_) tempHighWater_ = scratchTemps_ < 12 ? scratchTemps_ : 12;
  if (number >= tempLimit_)
    Fail(Format("out of temporaries: only r0 to r%d are free here", tempLimit_ - 1));
  return number;
}

std::string CShaderCompiler::NewTemp(bool componentX) {
  return Format(componentX ? "r%d.x" : "r%d", AllocTemp());
}

bool CShaderCompiler::LookupName(const std::string& name, UsedName* found) {
  if (inMacro_ && !macroScopes_.empty())
    for (const UsedName& local : macroScopes_.back())
      if (local.name == name) {
        *found = local;
        return true;
      }
  for (const UsedName& used : usedNames_)
    if (used.name == name) {
      *found = used;
      return true;
    }
  UsedName entry{name, ShaderSymbol(), 0, false, false};
  static const int kRegistersOfKind[] = {0, 4, 1, 1};
  if (inPixelShader_) {
    int k = FindPsConst(name);
    if (k >= 0) {
      entry.symbol.Init(1, target_ == TARGET_ARB ? name.c_str() : Format("c%d", k).c_str());
      entry.registerCount = 1;
      entry.readOnly = true;
    }
  } else {
    int r = FindConstant(name);
    if (r >= 0) {
      entry.symbol.Init(1, target_ == TARGET_ARB ? name.c_str() : Format("c%d", r).c_str());
      entry.registerCount = kRegistersOfKind[constants_[r].type & 0x3];
      entry.readOnly = true;
    }
  }
  if (!entry.symbol.kind) {
    const RegisterAlias* alias = FindAlias(name, true);
    bool output = alias != nullptr;
    if (!alias) alias = FindAlias(name, false);
    if (alias) {
      if (alias->pixel != inPixelShader_) {
        Fail("'" + name + (inPixelShader_ ? "' is not a pixel-shader register" : "' belongs in [SHADER]"));
        return false;
      }
      entry.symbol.Init(output ? 4 : 3, target_ == TARGET_ARB ? alias->arbRegister : alias->effectRegister);
      entry.writeOnly = alias->writeOnly;
      entry.readOnly = !alias->writeOnly;
    }
  }
  if (!entry.symbol.kind && name == "ifelse") {
    if (inPixelShader_) {
      Fail("if/else is not available in [SHADER]");
      return false;
    }
    entry.symbol.Init(2, "r11");
    tempHighWater_ = 12;
  }
  if (!entry.symbol.kind) {
    int number = inMacro_ ? AllocTemp() : namedTemps_++;
    if (!inMacro_ && number >= tempLimit_)
      Fail(Format("out of temporaries: '%s' would need r%d", name.c_str(), number));
    entry.symbol.Init(2, Format("r%d", number).c_str());
    if (inMacro_ && !macroScopes_.empty()) {
      macroScopes_.back().push_back(entry);
      *found = entry;
      return true;
    }
  }
  usedNames_.push_back(entry);
  *found = entry;
  return true;
}

std::string CShaderCompiler::ResolveOperand(const std::string& text, bool asDestination) {
  lastKind_ = lastRegisterCount_ = 0;
  if (statementFailed_) return "r0";
  std::string sign, rest = text;
  if (rest.compare(0, 1, "-") == 0) {
    sign = "-";
    rest.erase(0, 1);
  } else if (rest.compare(0, 2, "1-") == 0) {
    sign = "1-";
    rest.erase(0, 2);
    if (!inPixelShader_) Fail("the complement 1-" + rest + " belongs in [SHADER]");
  }
  if (!sign.empty() && asDestination) Fail("a destination cannot carry a sign");
  if (rest == "SCALAR_HALF") rest = "trigo_cst2.w";
  else if (rest == "SCALAR_ZERO") rest = "trigo_cst.x";
  else if (rest == "SCALAR_ONE") rest = "trigo_cst.z";
  else if (rest == "SCALAR_PI") rest = "trigo_cst.w";
  if (rest.empty()) {
    Fail("an operand is missing");
    return "r0";
  }
  if ((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '.') {
    Fail("numeric literal '" + rest + "': declare it as a CONST");
    return "r0";
  }
  std::string name = rest, suffix, index;
  bool indexed = false;
  size_t open = rest.find('[');
  if (open == std::string::npos) {
    size_t dot = rest.find('.');
    if (dot != std::string::npos) {
      name = rest.substr(0, dot);
      suffix = rest.substr(dot);
    }
  } else {
    size_t close = shader_text::FindClosing(rest, open);
    if (close == std::string::npos) {
      Fail("'" + rest + "' has no closing ']'");
      return "r0";
    }
    name = rest.substr(0, open);
    index = rest.substr(open + 1, close - open - 1);
    suffix = rest.substr(close + 1);
    indexed = true;
  }
  if (!shader_text::IsIdentifier(name)) {
    Fail("bad operand '" + text + "'");
    return "r0";
  }
  const char* letters = inPixelShader_ ? "xyzwrgba" : "xyzw";
  if (!suffix.empty() && (suffix[0] != '.' || suffix.size() < 2 || suffix.size() > 5 ||
                          suffix.find_first_not_of(letters, 1) != std::string::npos)) {
    Fail("bad component suffix in '" + text + "'");
    return "r0";
  }
  if (asDestination && !suffix.empty()) {
    // A write mask is a set of components in order, each at most once.
    std::string order = inPixelShader_ && suffix.find_first_of("rgba") != std::string::npos ? "rgba" : "xyzw";
    size_t previous = 0;
    for (size_t i = 1; i < suffix.size(); ++i) {
      size_t place = order.find(suffix[i]);
      if (place == std::string::npos || (i > 1 && place <= previous)) {
        Fail("bad write mask in '" + text + "'");
        return "r0";
      }
      previous = place;
    }
  }
  if (!asDestination && target_ == TARGET_ARB && suffix.size() > 2 && suffix.size() < 5)
    suffix.append(5 - suffix.size(), suffix.back());  // ARB reads one component or four

  int k = 0;
  bool computed = false;
  std::string lookupName = name;
  if (!indexed && FindArray(name)) {
    Fail("'" + name + "' is an array: name one of its elements");
    return "r0";
  }
  if (indexed) {
    const ConstantArray* array = FindArray(name);
    if (!array) {
      Fail("'" + name + "' is not an array");
      return "r0";
    }
    if (asDestination) {
      Fail("an array element cannot be assigned");
      return "r0";
    }
    if (shader_text::IsDigits(index)) {
      if (index.size() > kMaxIndexDigits || (k = std::atoi(index.c_str())) >= array->count) {
        Fail("index " + index + " is outside '" + name + "'");
        return "r0";
      }
    } else {
      if (inPixelShader_) {
        Fail("a computed index belongs in a vertex section");
        return "r0";
      }
      computed = true;
      std::string value = CompileExpression(index, NewTemp());
      if (++addressLoads_ > 1) Fail("a statement can use one computed index");
      std::string address = ScalarOperand(value, 'x');
      if (target_ == TARGET_SOFTWARE) EmitSoft(SOFT_MOV, "a0.x", address);
      else Emit((target_ == TARGET_ARB ? "ARL A0.x," : "mov a0.x,") + address);
    }
    if (target_ != TARGET_ARB) lookupName = name + std::to_string(computed ? 0 : k);
  }

  UsedName found;
  if (!LookupName(lookupName, &found) || statementFailed_) return "r0";
  if (found.name == "Address" && found.symbol.kind == 3 && !asDestination) {
    Fail("'Address' is loaded through a computed index only");
    return "r0";
  }
  if (asDestination && found.readOnly) {
    Fail("'" + name + "' cannot be assigned");
    return "r0";
  }
  if (!asDestination && found.writeOnly) {
    Fail("'" + name + "' is an output: it cannot be read");
    return "r0";
  }
  if (found.symbol.kind == 1 && found.registerCount == 4 && !matrixOperand_) {
    Fail("'" + name + "' is a MATRIX: it is used with *4 or *3");
    return "r0";
  }
  lastKind_ = static_cast<int>(found.symbol.kind);
  lastRegisterCount_ = found.registerCount;
  const std::string& reg = found.symbol.registerText;
  std::string formatted;
  if (found.symbol.kind == 1 && computed) {
    formatted = target_ == TARGET_ARB ? reg + "[A0.x]" + suffix : "c[" + reg.substr(1) + "+a0.x]" + suffix;
  } else if (found.symbol.kind == 1 && indexed && target_ == TARGET_ARB) {
    formatted = Format("%s[%d]%s", reg.c_str(), k * found.registerCount, suffix.c_str());
  } else {
    formatted = reg + suffix;
  }
  return sign + formatted;
}

std::string CShaderCompiler::ScalarOperand(const std::string& x, char component) {
  std::string suffix = SplitOperand(x).suffix;
  if (suffix.size() > 2) Fail("'" + x + "' must name one component");
  return operand_text::WithComponent(x, component);
}

void CShaderCompiler::CheckReadPorts(const std::string& line) {
  size_t blank = line.find(' ');
  if (blank == std::string::npos) return;
  std::vector<std::string> operands = shader_text::SplitTopLevel(line.substr(blank + 1), ',');
  std::string constant, input;
  for (size_t i = 1; i < operands.size(); ++i) {
    std::string base = SplitOperand(operands[i]).base;
    if (base.size() < 2) continue;
    bool isConstant = base[0] == 'c' && (base[1] == '[' || (base[1] >= '0' && base[1] <= '9'));
    bool isInput = base[0] == 'v' && base[1] >= '0' && base[1] <= '9';
    std::string& seen = isConstant ? constant : input;
    if (!isConstant && !isInput) continue;
    if (!seen.empty() && seen != base) {
      Fail("'" + line + (isConstant ? "' reads two constant registers" : "' reads two input registers") +
           "; a vs.1.1 instruction reads one of each");
      return;
    }
    seen = base;
  }
}

void CShaderCompiler::CheckPixelInstruction(const std::string& line) {
  static const char* const kPixelMnemonics[] = {"mov", "add", "sub", "mul", "mad", "dp3", "dp4", "lrp", "texld",
                                                "texcrd", "phase", "mul_x2", "mul_x4", "mul_sat", "dp3_sat",
                                                "dp3_x2", "lrp_sat"};
  std::string mnemonic = line.substr(0, line.find(' '));
  bool known = false;
  for (const char* pixel : kPixelMnemonics) known = known || mnemonic == pixel;
  if (!known) {
    Fail("'" + line + "' has no ps.1.4 form");
    return;
  }
  if (line.find(' ') == std::string::npos) return;
  std::vector<std::string> operands = shader_text::SplitTopLevel(line.substr(line.find(' ') + 1), ',');
  const bool texture = mnemonic == "texld" || mnemonic == "texcrd";
  for (size_t i = 1; i < operands.size(); ++i) {
    operand_text::OperandParts source = SplitOperand(operands[i]);
    if (texture && (!source.sign.empty() || (!source.suffix.empty() && source.suffix != ".xyz" && source.suffix != ".rgb"))) {
      Fail("'" + line + "': ps.1.4 reads texture coordinates as a whole register or its .xyz, unchanged");
      return;
    }
    if (!texture && source.suffix.size() > 2) {
      Fail("'" + line + "': a ps.1.4 source selects one component");
      return;
    }
    bool coordinates = source.base[0] == 't';
    bool fits = mnemonic == "texcrd" ? coordinates : mnemonic == "texld" ? coordinates || source.base[0] == 'r' : !coordinates;
    if (!fits) {
      Fail("'" + line + "': ps.1.4 reads texture coordinates through sample or coord only");
      return;
    }
  }
}

void CShaderCompiler::Emit(const std::string& line) {
  if (statementFailed_) return;
  if (target_ == TARGET_EFFECT) {
    if (inPixelShader_) CheckPixelInstruction(line);
    else CheckReadPorts(line);
    if (statementFailed_) return;
  }
  currentOut_->push_back(line);
}

void CShaderCompiler::EmitPhase() {
  if (phaseWritten_) {
    Fail("a ps.1.4 shader has one phase");
    return;
  }
  phaseWritten_ = true;
  Emit("phase");
}

void CShaderCompiler::EmitOp(MnemonicRow row, const std::string& d, const std::string& a) {
  Emit(Format("%s %s,%s", TargetMnemonic(row, target_), d.c_str(), a.c_str()));
}

void CShaderCompiler::EmitOp(MnemonicRow row, const std::string& d, const std::string& a, const std::string& b) {
  Emit(Format("%s %s,%s,%s", TargetMnemonic(row, target_), d.c_str(), a.c_str(), b.c_str()));
}

void CShaderCompiler::EmitOp(MnemonicRow row, const std::string& d, const std::string& a, const std::string& b,
                             const std::string& c) {
  Emit(Format("%s %s,%s,%s,%s", TargetMnemonic(row, target_), d.c_str(), a.c_str(), b.c_str(), c.c_str()));
}

void CShaderCompiler::EmitSoft(int op, const std::string& d, const std::string& a, const std::string* b) {
  if (statementFailed_) return;
  std::string error;
  if (!currentSoft_->AppendSoftInstruction(op, d, a, b, &error)) Fail(error);
}

void CShaderCompiler::EmitMove(const std::string& d, const std::string& a) {
  if (target_ == TARGET_SOFTWARE) EmitSoft(SOFT_MOV, d, a);
  else EmitOp(MN_MOV, d, a);
}

void CShaderCompiler::DeclareTargets(const std::string& statement) {
  size_t equals = statement.find('=');
  if (equals == std::string::npos) return;
  std::string name = statement.substr(0, statement.find_first_of(".[=", 0));
  if (!shader_text::IsIdentifier(name) || name.compare(0, 7, "SCALAR_") == 0) return;
  UsedName found;
  LookupName(name, &found);
}

void CShaderCompiler::CompileStatement(const std::string& statement, bool topLevel) {
  size_t savedLines = 0;
  if (topLevel) {
    statementFailed_ = false;
    addressLoads_ = 0;
    expressionDepth_ = 0;
    currentStatement_ = statement;
    if (currentOut_) savedLines = currentOut_->size();
  }
  size_t equals = statement.find('=');
  if (equals == std::string::npos) {
    if (statement == "phase") {
      if (!inPixelShader_) Fail("phase belongs in [SHADER]");
      else if (target_ == TARGET_EFFECT) EmitPhase();
    }
  } else if (!shader_text::IsProperlyNested(statement)) {
    Fail("unbalanced brackets");
  } else if (equals + 1 == statement.size()) {
    Fail("nothing is assigned");
  } else {
    std::string destination = statement.substr(0, equals);
    std::string expression = statement.substr(equals + 1);
    destNeedsTemp_ = expression.find(destination) != std::string::npos || IsOutputName(destination);
    std::string dest = ResolveOperand(destination, true);
    scratchTemps_ = inMacro_ ? macroTempBase_ : namedTemps_;
    std::string result = CompileExpression(expression, dest);
    if (result != dest) EmitMove(dest, result);
  }
  if (topLevel) {
    if (statementFailed_ && currentOut_) currentOut_->resize(savedLines);
    currentStatement_.clear();
  }
}

std::string CShaderCompiler::ExpandMacroCall(const ShaderMacro& macro, const std::string& argumentText) {
  // Each expansion takes a temporary for its parameter, so recursion ends when they run out;
  // the budget bounds the work of calls that fan out.
  if (++macroExpansions_ > kMaxMacroExpansions) {
    Fail(Format("more than %d macro expansions", kMaxMacroExpansions));
    return "r0";
  }
  // The argument is evaluated where the call stands, before the macro's own names exist.
  std::string argument = IsSimpleOperand(argumentText) ? ResolveOperand(argumentText)
                                                       : CompileExpression(argumentText, NewTemp());
  bool savedInMacro = inMacro_;
  bool savedNeedsTemp = destNeedsTemp_;
  int savedBase = macroTempBase_;
  int base = scratchTemps_;
  inMacro_ = true;
  std::string parameter = Format("r%d", AllocTemp());
  macroScopes_.emplace_back();
  macroScopes_.back().push_back({macro.parameter, ShaderSymbol(), 0, false, false});
  macroScopes_.back().back().symbol.Init(2, parameter.c_str());
  // Reserve every local the body assigns above the base, so body statements cannot overwrite them.
  for (const std::string& line : macro.body) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = line.substr(0, line.find_first_of(".[=", 0));
    UsedName found;
    if (shader_text::IsIdentifier(name) && name.compare(0, 7, "SCALAR_") != 0) LookupName(name, &found);
  }
  macroTempBase_ = scratchTemps_;
  if (argument != parameter) EmitMove(parameter, argument);
  std::string result, lastDestination;
  for (const std::string& line : macro.body) {
    if (statementFailed_) break;
    size_t equals = line.find('=');
    if (equals != std::string::npos) {
      CompileStatement(line, false);
      lastDestination = ResolveOperand(line.substr(0, equals), true);
    } else {
      result = ResolveOperand(line);
    }
  }
  if (result.empty()) result = lastDestination;  // a body without a result line gives its last assignment
  if (result.empty() || IsWriteOnlyRegister(result)) Fail("macro '" + macro.name + "' has no result to read");
  scratchTemps_ = base;
  macroTempBase_ = savedBase;
  inMacro_ = savedInMacro;
  destNeedsTemp_ = savedNeedsTemp;
  macroScopes_.pop_back();
  return result;
}
