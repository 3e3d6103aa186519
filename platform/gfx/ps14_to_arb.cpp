// ps.1.4 to ARB fragment program. ARB reads dependent texture coordinates natively, so the phase
// marker needs no code; source and instruction modifiers become extra arithmetic.
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "platform/gfx/ps14_program.h"
#include "platform/gfx/shader_asm_text.h"
#include "platform/gfx/shader_translate.h"

namespace d3d8 {

namespace {

// Turns an assembled program into ARB fragment program text. The translator walks the instructions
// once, appending statements to the body while it notes which registers, constants, literals and
// scratch registers they use. The header that declares them is therefore built last and put in
// front. Instructions paired with '+' get special care, because ARB runs its statements one after
// another. TranslatePixelShader joins the assembler and this translation.
const char kComponents[] = "xyzw";


class PixelTranslator {
 public:
  explicit PixelTranslator(const Ps14Program& program) : program_(program) {}

  std::string Translate() {
    const std::vector<Ps14Instruction>& code = program_.code;
    for (size_t i = 0; i < code.size(); ++i) {
      // Only a second instruction that reads the first one's destination needs care: with "mul
      // r0.rgb, r0, r1" and "+mov r0.a, r0.b", the mov must see the old r0.b. Otherwise the plain
      // sequence gives the same result.
      bool paired = i + 1 < code.size() && code[i + 1].coissued && Reads(code[i + 1], code[i].dest);
      if (!paired) {
        TranslateInstruction(code[i], "r" + std::to_string(code[i].dest));
        continue;
      }
      // Co-issued instructions read their sources before either writes.
      pairUsed_ = true;
      TranslateInstruction(code[i], "pairResult");
      TranslateInstruction(code[i + 1], "r" + std::to_string(code[i + 1].dest));
      // The delayed copy is masked, so components the second instruction wrote to the same
      // register survive.
      Emit("MOV r" + std::to_string(code[i].dest) + ArbMaskText(code[i].mask) + ", pairResult");
      ++i;
    }
    // The last statement reads r0 even if no instruction names it, so it must be declared.
    tempsUsed_.insert(0);
    Emit("MOV result.color, r0");
    return Header() + body_ + "END\n";
  }

 private:
  static bool Reads(const Ps14Instruction& inst, int temp) {
    for (int s = 0; s < inst.sourceCount; ++s) {
      if (inst.src[s].file == Ps14File::Temp && inst.src[s].index == temp) return true;
    }
    return false;
  }

  void Emit(const std::string& line) { body_ += line + ";\n"; }

  // Values are keyed by their printed text, so equal literals share one name; names count up from
  // k0 with the map's size before the insertion.
  std::string Literal(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    auto found = literals_.find(text);
    if (found != literals_.end()) return found->second;
    std::string name = "k" + std::to_string(literals_.size());
    literals_[text] = name;
    return name;
  }

  // Hands out s0, s1 and so on within one instruction; scratchUsed_ keeps the largest number an
  // instruction needed, which is what the header declares.
  std::string Scratch() {
    std::string name = "s" + std::to_string(nextScratch_++);
    scratchUsed_ = std::max(scratchUsed_, nextScratch_);
    return name;
  }

  std::string Register(const Ps14Source& src) {
    switch (src.file) {
      case Ps14File::Temp:
        tempsUsed_.insert(src.index);
        return "r" + std::to_string(src.index);
      case Ps14File::Constant:
        constantsUsed_.insert(src.index);
        return "c" + std::to_string(src.index);
      case Ps14File::Color:
        return src.index == 0 ? "fragment.color.primary" : "fragment.color.secondary";
      case Ps14File::TexCoord:
        return "fragment.texcoord[" + std::to_string(src.index) + "]";
    }
    return "";
  }

  // The operand text of a source, its modifiers applied in a scratch register when ARB has none.
  std::string Operand(const Ps14Source& src) {
    std::string reg = Register(src);
    if (src.replicate >= 0) reg += std::string(".") + kComponents[src.replicate];
    if (src.invert || src.bias || src.signedScale || src.times2) {
      std::string scratch = Scratch();
      // The assembler lets at most one of these flags through; each line starts from reg, so a
      // second would overwrite the first.
      if (src.invert) Emit("SUB " + scratch + ", " + Literal(1.0f) + ", " + reg);
      if (src.bias) Emit("SUB " + scratch + ", " + reg + ", " + Literal(0.5f));
      if (src.signedScale) Emit("MAD " + scratch + ", " + reg + ", " + Literal(2.0f) + ", " + Literal(-1.0f));
      if (src.times2) Emit("ADD " + scratch + ", " + reg + ", " + reg);
      reg = scratch;
    }
    // The sign goes on last: -r0_bx2 with r0 = 0.75 gives -(2 * 0.75 - 1) = -0.5.
    return (src.negate ? "-" : "") + reg;
  }

  void TranslateInstruction(const Ps14Instruction& inst, const std::string& destRegister) {
    if (destRegister[0] == 'r') tempsUsed_.insert(inst.dest);
    std::string dest = destRegister + ArbMaskText(inst.mask);
    // Scratch registers can be reused, since no instruction reads one left by an earlier
    // instruction.
    nextScratch_ = 0;
    if (inst.op == Ps14Opcode::Texld) {
      // The destination number also picks the texture unit: texld r2, t0 samples texture[2] at t0.
      Emit("TEX " + dest + ", " + Register(inst.src[0]) + ", texture[" + std::to_string(inst.dest) + "], 2D");
      return;
    }
    if (inst.op == Ps14Opcode::Texcrd) {
      Emit("MOV " + destRegister + ".xyz, " + Register(inst.src[0]));
      if (inst.mask == 0xF) Emit("MOV " + destRegister + ".w, " + Literal(1.0f));
      return;
    }
    std::vector<std::string> srcs;
    for (int s = 0; s < inst.sourceCount; ++s) srcs.push_back(Operand(inst.src[s]));
    std::string mnemonic;
    switch (inst.op) {
      case Ps14Opcode::Mov: mnemonic = "MOV"; break;
      case Ps14Opcode::Add: mnemonic = "ADD"; break;
      case Ps14Opcode::Sub: mnemonic = "SUB"; break;
      case Ps14Opcode::Mul: mnemonic = "MUL"; break;
      case Ps14Opcode::Mad: mnemonic = "MAD"; break;
      case Ps14Opcode::Lrp: mnemonic = "LRP"; break;
      case Ps14Opcode::Dp3: mnemonic = "DP3"; break;
      case Ps14Opcode::Dp4: mnemonic = "DP4"; break;
      case Ps14Opcode::Cmp:
        // cmp: s0 >= 0 ? s1 : s2; ARB's CMP picks its second operand when s0 < 0.
        mnemonic = "CMP";
        srcs = {srcs[0], srcs[2], srcs[1]};
        break;
      case Ps14Opcode::Cnd: {
        // cnd: s0 > 0.5 ? s1 : s2, that is 0.5 - s0 < 0.
        std::string scratch = Scratch();
        // s0 = 0.75 leaves -0.25 and picks s1; s0 = 0.5 leaves 0, which is not negative, and picks
        // s2.
        Emit("SUB " + scratch + ", " + Literal(0.5f) + ", " + srcs[0]);
        mnemonic = "CMP";
        srcs[0] = scratch;
        break;
      }
      default: break;
    }
    std::string operands;
    for (const std::string& s : srcs) operands += ", " + s;
    if (inst.scale == 1.0f) {
      Emit(mnemonic + (inst.saturate ? "_SAT " : " ") + dest + operands);
      return;
    }
    std::string scratch = Scratch();
    // Saturation waits for the scaled value: 0.4 + 0.4 with _x2 is 1.6 and clamps to 1, whereas
    // clamping the sum 0.8 first would leave 1.6.
    Emit(mnemonic + " " + scratch + operands);
    Emit(std::string(inst.saturate ? "MUL_SAT " : "MUL ") + dest + ", " + scratch + ", " +
         Literal(inst.scale));
  }

  std::string Header() {
    std::string h = "!!ARBfp1.0\n";
    for (int c : constantsUsed_) {
      // Constants with a def become fixed values; the others read the environment parameter of the
      // same number, so their values come from outside the program text.
      if (program_.definedMask & (1u << c)) {
        char text[200];
        const float* v = program_.defined[c];
        std::snprintf(text, sizeof text, "PARAM c%d = {%.9g, %.9g, %.9g, %.9g};\n", c, v[0], v[1], v[2], v[3]);
        h += text;
      } else {
        h += "PARAM c" + std::to_string(c) + " = program.env[" + std::to_string(c) + "];\n";
      }
    }
    for (const auto& literal : literals_) {
      h += "PARAM " + literal.second + " = {" + literal.first + ", " + literal.first + ", " +
           literal.first + ", " + literal.first + "};\n";
    }
    std::string temps;
    auto add = [&](const std::string& name) { temps += (temps.empty() ? "" : ", ") + name; };
    for (int t : tempsUsed_) add("r" + std::to_string(t));
    for (int t = 0; t < scratchUsed_; ++t) add("s" + std::to_string(t));
    if (pairUsed_) add("pairResult");
    h += "TEMP " + temps + ";\n";
    // Registers start at zero so that a component read before it is written has a defined value.
    for (int t : tempsUsed_) h += "MOV r" + std::to_string(t) + ", {0, 0, 0, 0};\n";
    return h;
  }

  const Ps14Program& program_;
  std::string body_;
  std::map<std::string, std::string> literals_;
  std::set<int> tempsUsed_;
  std::set<int> constantsUsed_;
  int nextScratch_ = 0;
  int scratchUsed_ = 0;
  bool pairUsed_ = false;
};

}  // namespace

TranslatedProgram TranslatePixelShader(const std::string& ps14Source) {
  TranslatedProgram result;
  Ps14Program program;
  // On failure the result carries the assembler's message and no text; ok is set only after a
  // translation.
  if (!AssemblePs14(ps14Source, &program, &result.error)) return result;
  PixelTranslator translator(program);
  result.text = translator.Translate();
  result.ok = true;
  return result;
}

}  // namespace d3d8
