// The meta-shader compiler. CShaderCompiler turns one script of the engine's shader-script
// language into Direct3D 8 effect text (vs.1.1 and ps.1.4 programs, render and texture-stage
// states), into ARB vertex-program text, or into software vertex programs. The engine's GPU
// buffer owns one context per script: construction, Reset, CompileScript, BuildEffectText,
// and FreeAll before the context is deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib3d/shader/render_states.h"
#include "lib3d/shader/section_readers.h"
#include "lib3d/shader/soft_vertex_program.h"
#include "lib3d/shader/target_mnemonics.h"

// Second argument of CompileScript: one target bit (tested in the order 0x2, 0x1, 0x4000, the
// last present winning) and the device's capabilities.
using CompileFlags = uint32_t;
constexpr CompileFlags SHADER_TARGET_ARB = 0x1;
constexpr CompileFlags SHADER_TARGET_D3D8 = 0x2;
constexpr CompileFlags CAPS_MULTITEXTURE = 0x800;
constexpr CompileFlags CAPS_DOT3 = 0x1000;
constexpr CompileFlags CAPS_PS14 = 0x2000;
constexpr CompileFlags SHADER_TARGET_SOFTWARE = 0x4000;
constexpr CompileFlags SHADER_NO_STREAM_DECL = 0x10000;

enum ShaderTarget { TARGET_EFFECT = 0, TARGET_ARB = 1, TARGET_SOFTWARE = 2 };

// What a script name resolved to: kind 1 constant, 2 temporary, 3 input, 4 output register.
struct ShaderSymbol {
  uint32_t kind = 0;
  std::string registerText;
  ShaderSymbol* Init(uint32_t symbolKind, const char* text);
};

class CShaderCompiler {
 public:
  static constexpr int kMaxTechniques = 4;
  static constexpr int kMaxPasses = 4;
  static constexpr int kConstantRegisters = 128;
  static constexpr int kEffectConstantRegisters = 96;  // what a vs.1.1 shader can address
  static constexpr int kMaxPsConsts = 8;
  static constexpr int kMaxTextures = 16;
  static constexpr int kMaxArbMatrices = 8;

  CShaderCompiler();
  ~CShaderCompiler();
  CShaderCompiler(const CShaderCompiler&) = delete;
  CShaderCompiler& operator=(const CShaderCompiler&) = delete;

  // Empties every table and list of the context; always 0.
  int Reset();
  // Compiles the whole script for the target the flags select. False when anything was
  // refused; each refusal adds a line to ErrorText(), and the text of what compiled is kept.
  bool CompileScript(const char* script, CompileFlags flags);
  // The effect text (the effect target), or the ARB vertex program of one pass (the other
  // targets), as one heap text from malloc that the caller releases with free. An ARB program
  // reads a plain MATRIX from state.matrix.program[k] (loaded as glLoadMatrixf loads the
  // engine's row-major matrix), every other parameter from program.env in declaration order
  // (a MATRIX array as the transposed rows, like a vertex-shader constant).
  char* BuildEffectText(int pass);
  // Releases everything the compile made; the default symbol stays for its owner.
  void FreeAll();

  const std::string& ErrorText() const { return errorText_; }
  // The passes of the chosen technique; 0 when no technique qualified.
  int PassCount() const;
  // The constant register that a [DEFINES] name starts at, or -1.
  int ConstantRegister(const std::string& name) const;
  // The software program of a pass (software target only), or null.
  CSoftVertexProgram* SoftProgram(int pass) const;

  // The context's default name record {kind 1, ""}: the owner frees it after FreeAll and sets
  // it to null; whatever is left is freed with the context.
  ShaderSymbol* defaultSymbol;

 private:
  enum SectionKind {
    kPositionSection, kDiffuseSection, kSpecularSection, kMapping0Section, kMapping1Section,
    kMapping2Section, kMapping3Section, kMapping4Section, kShaderSection, kSectionKinds
  };
  enum ConstantKind { kNoKind = 0, kMatrixKind = 1, kVectorKind = 2, kDwordKind = 3 };
  struct ConstantRegisterSlot {
    std::string name;       // empty in the registers a MATRIX occupies after its first
    std::string valueText;  // empty when the register has no value
    float value[4];
    uint32_t type;          // kind in the low 16 bits, element count in the high 16 (ARB arrays)
  };
  struct ConstantArray {
    std::string name;
    int kind;
    int count;
    int firstRegister;
  };
  struct PsConst {
    std::string name;
    std::string valueText;
  };
  struct UsedName {
    std::string name;
    ShaderSymbol symbol;
    int registerCount;  // registers per element of a constant
    bool writeOnly;     // an output register: never read back
    bool readOnly;      // a constant or an input register
  };
  struct Section {
    bool present = false;
    std::string text;
  };
  struct Technique {
    uint32_t requirements = 0;
    int passCount = 0;
    Section sections[kMaxPasses][kSectionKinds];
    RenderStateBlock states[kMaxPasses];
  };
  struct RegisterAlias;

  // Driver (shader_driver.cpp).
  void ClearCompileState();
  void ReadScript(const std::string& script);
  void ReadTechniqueWords(const std::string& script, size_t* position);
  void ReadVertexFormat(const std::string& script, size_t* position);
  void ReadDefines(const std::string& script, size_t* position);
  void ReadDeclaration(const std::string& keyword, const std::string& text);
  bool CheckNewName(const std::string& name);
  void DeclareConstant(const std::string& name, int kind);
  void DeclareArray(const std::string& name, int kind, int count);
  void DeclareValue(const std::string& name, const std::string& values, bool pixelConstant);
  void DeclareBuiltinConstants(bool needsArcsine);
  void WriteDeclarations();
  int FindConstant(const std::string& name) const;
  const ConstantArray* FindArray(const std::string& name) const;
  int FindPsConst(const std::string& name) const;
  Section* CurrentSection(int kind);
  bool UsesText(const Technique& technique, int pass, const char* text) const;
  void CompilePass(Technique& technique, int pass);
  void CompileSection(const std::string& text);
  void DeclareUsedRegisters(int pass);
  void ClearUsedNames();
  // The statements' checks cover what each line may hold; the device layer's effect parser has
  // the last word on the whole text (a pixel shader's phase and the colours read before it, for
  // one). A text it refuses refuses the script. Not for SHADER_NO_STREAM_DECL, whose inputs are
  // declared in the shader, as only a later shader model reads them.
  void CheckEffectText();
  void Fail(const std::string& message);

  // Effect-text and ARB writers (effect_writers.cpp).
  void WritePassBegin(int pass);
  void WriteVertexShaderHeader(int pass, uint32_t headerFlags, uint32_t outputBits);
  void WriteVertexShaderEnd();
  void WritePixelShaderHeader();
  void WritePixelShaderEnd();
  void WritePassEnd();
  std::vector<std::string> ArbProgram(int pass) const;

  // Statements, operands and registers (shader_statements.cpp).
  void CompileStatement(const std::string& statement, bool topLevel);
  void DeclareTargets(const std::string& statement);
  std::string ResolveOperand(const std::string& text, bool asDestination = false);
  bool LookupName(const std::string& name, UsedName* found);
  const RegisterAlias* FindAlias(const std::string& name, bool output) const;
  bool IsOutputName(const std::string& text) const;
  bool IsWriteOnlyRegister(const std::string& operand) const;
  int AllocTemp();
  std::string NewTemp(bool componentX = false);
  void Emit(const std::string& line);
  // The phase marker of a pixel shader: written once, by a phase statement or built-in or by the
  // first sample that reads a temporary; another is refused.
  void EmitPhase();
  void EmitOp(MnemonicRow row, const std::string& d, const std::string& a, const std::string& b);
  void EmitOp(MnemonicRow row, const std::string& d, const std::string& a);
  void EmitOp(MnemonicRow row, const std::string& d, const std::string& a, const std::string& b,
              const std::string& c);
  void EmitSoft(int op, const std::string& d, const std::string& a, const std::string* b = nullptr);
  void EmitMove(const std::string& d, const std::string& a);
  std::string ScalarOperand(const std::string& x, char component);
  void CheckReadPorts(const std::string& line);
  void CheckPixelInstruction(const std::string& line);
  std::string ExpandMacroCall(const ShaderMacro& macro, const std::string& argument);

  // Expressions (shader_expressions.cpp).
  bool IsSimpleOperand(const std::string& text) const;
  std::string CompileExpression(const std::string& expression, const std::string& dest);
  std::string CompileAdditive(const std::string& text, size_t split, const std::string& dest);
  std::string CompileProduct(const std::string& text, size_t split, const std::string& dest);
  std::string CompileMatrixProduct(const std::string& left, const std::string& right, bool full,
                                   const std::string& dest);
  std::string CompileCall(const std::string& text, const std::string& dest, bool builtins = true);
  void EmitMatrixRows(const std::string& r, const std::string& l, const std::string& m, bool full);

  // Built-in functions (shader_builtins.cpp).
  std::string CompileBuiltin(int builtin, const std::string& text, const std::string& dest);
  std::string ArgumentT(const std::string& argument, std::string* temporary);
  std::string ArgumentD(const std::string& argument, const std::string& dest, bool intoDest);
  std::string ArgumentR(const std::string& argument);
  std::string MatrixOperand(const std::string& text);
  bool CanComputeInto(const std::string& dest) const;
  void EmitSeries(int builtin, const std::string& x, const std::string& out);
  void EmitSine(const std::string& x, const std::string& out, bool cosine);
  void EmitFloor(const std::string& x, const std::string& out);

  int target_ = TARGET_EFFECT;
  uint32_t flags_ = 0;
  uint32_t formatBits_ = 0;
  int namedTemps_ = 0;
  int scratchTemps_ = 0;
  int tempHighWater_ = 0;
  int tempLimit_ = 0;  // temporaries r0 ... r(tempLimit_-1) may be handed out
  int lastKind_ = 0;   // what the last ResolveOperand found
  int lastRegisterCount_ = 0;
  std::vector<std::string> mainLines_;
  std::vector<std::string> arbVertexLines_[kMaxPasses];
  std::vector<std::string> arbTempLines_[kMaxPasses];
  std::vector<std::string> arbParamLines_;
  std::unique_ptr<CSoftVertexProgram> softPrograms_[kMaxPasses];
  CSoftVertexProgram* currentSoft_ = nullptr;
  std::vector<std::string>* currentOut_ = nullptr;
  ConstantRegisterSlot constants_[kConstantRegisters];
  int nextFreeRegister_ = 0;
  std::vector<ConstantArray> arrays_;
  std::vector<PsConst> psConsts_;
  std::vector<std::string> textureNames_;
  std::vector<UsedName> usedNames_;
  std::vector<std::vector<UsedName>> macroScopes_;  // the locals of each macro being expanded
  std::vector<ShaderMacro> macros_;
  Technique techniques_[kMaxTechniques];
  Section discardedSection_;
  int techniqueCount_ = 0;
  int currentPass_ = 0;
  int chosenTechnique_ = -1;
  std::string errorText_;
  int errorCount_ = 0;
  bool compileFailed_ = false;
  bool statementFailed_ = false;
  bool inMacro_ = false;
  bool inPixelShader_ = false;
  bool destNeedsTemp_ = false;
  bool phaseWritten_ = false;
  bool matrixOperand_ = false;  // set while the operand of *4, *3 or an interpolation is resolved
  int macroTempBase_ = 0;
  int macroExpansions_ = 0;
  int expressionDepth_ = 0;
  int addressLoads_ = 0;
  std::string currentStatement_;  // quoted by error messages
};
