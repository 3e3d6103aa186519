// vs.1.1 to ARB vertex program: one ARB instruction (or a short fixed sequence) per vs.1.1
// instruction, with the interpreter's rules made explicit where ARB differs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "platform/gfx/shader_asm_text.h"
#include "platform/gfx/shader_translate.h"
#include "platform/gfx/vs11_program.h"

namespace d3d8 {

namespace {

// ARB_vertex_program accepts relative offsets in [-64, 63]; farther ones are folded into A0.
constexpr int kMinRelativeOffset = -64;
constexpr int kMaxRelativeOffset = 63;

// Indexed by component number, 0 to 3, both for swizzles and for single rows of a matrix result.
const char kComponents[] = "xyzw";

// One operand of an ARB instruction.
struct ArbOperand {
  std::string reg;         // "r3", "vertex.attrib[2]", "c[A0.x + 4]"
  bool isParam = false;    // a program parameter (one unique per instruction)
  bool isAttrib = false;   // a vertex attribute (one unique per instruction)
  uint8_t swizzle[4] = {0, 1, 2, 3};
  bool negate = false;
  bool scalar = false;     // written with one component selector: swizzle[3]
};

// ARB takes either one selector or four, so the text is empty for the identity, one letter when
// all four agree, and otherwise four letters: y, z, x, x gives ".yzxx". A scalar operand is
// settled first because its instruction needs exactly one letter.
std::string SwizzleText(const ArbOperand& op) {
  if (op.scalar) return std::string(".") + kComponents[op.swizzle[3]];
  if (op.swizzle[0] == 0 && op.swizzle[1] == 1 && op.swizzle[2] == 2 && op.swizzle[3] == 3) return "";
  if (op.swizzle[0] == op.swizzle[1] && op.swizzle[1] == op.swizzle[2] &&
      op.swizzle[2] == op.swizzle[3]) {
    return std::string(".") + kComponents[op.swizzle[0]];
  }
  std::string s = ".";
  for (int i = 0; i < 4; ++i) s += kComponents[op.swizzle[i]];
  return s;
}

std::string OperandText(const ArbOperand& op) {
  return (op.negate ? "-" : "") + op.reg + SwizzleText(op);
}


// Builds the ARB text for one assembled program. Instructions are appended to body_ while the sets
// and flags below collect the temporaries, literals and helpers they need; Header then turns those
// into declarations and start values. An instance serves a single Translate call, since nothing
// resets this state, and the program it refers to must outlive it.
class VertexTranslator {
 public:
  // texcoordSource must have eight entries; they are copied, so the array may go away afterwards.
  VertexTranslator(const Vs11Program& program, const int texcoordSource[8])
      : program_(program) {
    for (int n = 0; n < 8; ++n) texcoordSource_[n] = texcoordSource[n];
  }

  std::string Translate() {
    for (const Vs11Instruction& inst : program_.code) TranslateInstruction(inst);
    WriteResults();
    // Header has to come last although its text goes first: the instructions and WriteResults may
    // still add literals and temporaries that it must declare.
    return Header() + body_ + "END\n";
  }

 private:
  // Returns the name of a parameter holding these four values, creating it on first use. The
  // printed text is the key, so equal values share one name, and nine digits are enough to bring a
  // float back unchanged.
  std::string Constant(float x, float y, float z, float w) {
    char text[160];
    std::snprintf(text, sizeof text, "{%.9g, %.9g, %.9g, %.9g}", x, y, z, w);
    auto found = literals_.find(text);
    if (found != literals_.end()) return found->second;
    std::string name = "k" + std::to_string(literals_.size());
    literals_[text] = name;
    return name;
  }

  void Emit(const std::string& line) { body_ += line + ";\n"; }

  // Copies a register into a scratch temporary so that an instruction keeps to one unique program
  // parameter and one unique attribute; swizzle and sign stay on the copy's use.
  ArbOperand Spill(const ArbOperand& op) {
    std::string scratch = "t" + std::to_string(nextScratch_++);
    // Records the highest number of scratch registers in use at once, which is how many Header
    // declares.
    scratchUsed_ = std::max(scratchUsed_, nextScratch_);
    Emit("MOV " + scratch + ", " + op.reg);
    ArbOperand copy = op;
    copy.reg = scratch;
    copy.isParam = false;
    copy.isAttrib = false;
    return copy;
  }

  // Emits one instruction after bringing it within the limit of one parameter and one attribute.
  // The first of either kind stays in place, repeats of it are free, and a different one is copied
  // out. "mad r0, c1, c2, c3" becomes MOV t0, c[2], then MOV t1, c[3], then MAD r0, c[1], t0, t1.
  // Operands may already have taken scratch registers in Operand.
  void EmitOp(const std::string& mnemonic, const std::string& dest, std::vector<ArbOperand> srcs) {
    std::string param, attrib;
    for (ArbOperand& op : srcs) {
      if (op.isParam) {
        if (param.empty()) param = op.reg;
        else if (op.reg != param) op = Spill(op);
      } else if (op.isAttrib) {
        if (attrib.empty()) attrib = op.reg;
        else if (op.reg != attrib) op = Spill(op);
      }
    }
    std::string line = mnemonic + " " + dest;
    for (const ArbOperand& op : srcs) line += ", " + OperandText(op);
    Emit(line);
    // Scratch registers live until their instruction is out, so the next one can start at t0
    // again. Resetting earlier would let a spill overwrite an operand that is still waiting.
    nextScratch_ = 0;
  }

  // The ARB register of a vs.1.1 source, row rows further on (for the matrix instructions).
  ArbOperand Operand(const Vs11Source& src, int row = 0) {
    ArbOperand op;
    // Rows after the first take neither swizzle nor sign; the assembler makes sure that a matrix
    // operand has none, so all rows are read alike.
    for (int i = 0; i < 4; ++i) op.swizzle[i] = row == 0 ? src.swizzle[i] : static_cast<uint8_t>(i);
    op.negate = row == 0 && src.negate;
    int index = src.index + row;
    switch (src.file) {
      case Vs11File::Temp:
        op.reg = "r" + std::to_string(index);
        // Reads are recorded as well as writes, so a register that is read but not written still
        // gets declared and zeroed.
        tempsUsed_.insert(index);
        break;
      case Vs11File::Input:
        op.reg = "vertex.attrib[" + std::to_string(index) + "]";
        op.isAttrib = true;
        break;
      case Vs11File::Constant:
        op.isParam = true;
        if (!src.relative) {
          op.reg = "c[" + std::to_string(index) + "]";
        } else if (index >= kMinRelativeOffset && index <= kMaxRelativeOffset) {
          op.reg = index == 0 ? "c[A0.x]"
                   : index > 0 ? "c[A0.x + " + std::to_string(index) + "]"
                               : "c[A0.x - " + std::to_string(-index) + "]";
        } else {
          // floor(a) + n = floor(a + n) for a whole n: fold the offset into A0, read, restore.
          std::string scratch = "t" + std::to_string(nextScratch_++);
          scratchUsed_ = std::max(scratchUsed_, nextScratch_);
          std::string k = Constant(static_cast<float>(index), 0, 0, 0);
          Emit("ADD " + scratch + ".x, aSource.x, " + k + ".x");
          Emit("ARL A0.x, " + scratch + ".x");
          Emit("MOV " + scratch + ", c[A0.x]");
          Emit("ARL A0.x, aSource.x");
          op.reg = scratch;
          // The value now sits in a temporary, so it no longer counts towards the one-parameter
          // limit.
          op.isParam = false;
        }
        break;
      default:
        break;
    }
    return op;
  }

  // Notes a temporary as used while naming it. The address register has no name here because
  // TranslateInstruction deals with it before this call.
  std::string DestText(const Vs11Dest& dest, uint8_t mask) {
    std::string reg;
    switch (dest.file) {
      case Vs11File::Temp:
        reg = "r" + std::to_string(dest.index);
        tempsUsed_.insert(dest.index);
        break;
      case Vs11File::Position: reg = "oPos"; break;
      case Vs11File::Color: reg = "oD" + std::to_string(dest.index); break;
      case Vs11File::Texture: reg = "oT" + std::to_string(dest.index); break;
      default: break;
    }
    return reg + ArbMaskText(mask);
  }

  // Tells whether the destination is one of the rows temporaries starting at the source. With four
  // rows from r0, a destination of r2 overlaps and r4 does not. Outputs cannot overlap, as they
  // are not readable.
  static bool SameRegister(const Vs11Dest& dest, const Vs11Source& src, int rows) {
    if (dest.file != Vs11File::Temp || src.file != Vs11File::Temp) return false;
    return dest.index >= src.index && dest.index < src.index + rows;
  }

  // The address load, log, lit and the matrix instructions need sequences of their own and return
  // early; the rest map one to one through the table.
  void TranslateInstruction(const Vs11Instruction& inst) {
    static const std::map<Vs11Opcode, const char*> kDirect = {
        {Vs11Opcode::Mov, "MOV"}, {Vs11Opcode::Add, "ADD"}, {Vs11Opcode::Sub, "SUB"},
        {Vs11Opcode::Mul, "MUL"}, {Vs11Opcode::Mad, "MAD"}, {Vs11Opcode::Dp3, "DP3"},
        {Vs11Opcode::Dp4, "DP4"}, {Vs11Opcode::Max, "MAX"}, {Vs11Opcode::Min, "MIN"},
        {Vs11Opcode::Sge, "SGE"}, {Vs11Opcode::Slt, "SLT"},
        {Vs11Opcode::Rsq, "RSQ"}, {Vs11Opcode::Rcp, "RCP"}, {Vs11Opcode::Exp, "EX2"},
        {Vs11Opcode::Expp, "EXP"},
    };
    if (inst.dest.file == Vs11File::Address) {
      ArbOperand src = Operand(inst.src[0]);
      src.scalar = true;
      // A scalar operand is written from slot 3, but mov a0.x takes the x slot of its source, so
      // that selector is moved over.
      src.swizzle[3] = src.swizzle[0];
      // The value is kept unrounded in aSource, because a far relative read changes A0 and must be
      // able to load it again; ARL does the rounding down.
      EmitOp("MOV", "aSource.x", {src});
      Emit("ARL A0.x, aSource.x");
      return;
    }
    std::string dest = DestText(inst.dest, inst.dest.mask);
    switch (inst.op) {
      case Vs11Opcode::Log: {
        // vs.1.1 takes the logarithm of |s|; ARB has no absolute-value modifier.
        ArbOperand s = Operand(inst.src[0]);
        s.scalar = true;
        // The larger of s and -s is |s|. Both operands name the same register, so no spill is
        // needed.
        ArbOperand positive = s, negative = s;
        positive.negate = false;
        negative.negate = true;
        EmitOp("MAX", "aLog.x", {positive, negative});
        logUsed_ = true;
        ArbOperand magnitude;
        magnitude.reg = "aLog";
        magnitude.scalar = true;
        magnitude.swizzle[3] = 0;
        EmitOp("LG2", dest, {magnitude});
        return;
      }
      case Vs11Opcode::Lit: {
        // vs.1.1 gives z = 0 whenever y <= 0; ARB's LIT would raise 0 to the power (1 for a
        // power of 0, infinity for a negative one). y <= 0 becomes 1 and the result is masked.
        litUsed_ = true;
        EmitOp("MOV", "litSource", {Operand(inst.src[0])});
        std::string zero = Constant(0, 0, 0, 0), one = Constant(1, 1, 1, 1);
        // litMask.x is 1 for y above 0, else 0, and litMask.y is its complement. A y of -3 becomes
        // -3 × 0 + 1 = 1, and the last MUL sets z to 0; a y of 0.5 passes through unchanged.
        Emit("SLT litMask.x, " + zero + ".x, litSource.y");
        Emit("SUB litMask.y, " + one + ".x, litMask.x");
        Emit("MAD litSource.y, litSource.y, litMask.x, litMask.y");
        Emit("LIT litSource, litSource");
        Emit("MUL litSource.z, litSource.z, litMask.x");
        // The work is done in litSource, so the destination may be the source register, and its
        // write mask is applied once here.
        Emit("MOV " + dest + ", litSource");
        return;
      }
      case Vs11Opcode::M4x4:
      case Vs11Opcode::M3x3: {
        int rows = inst.op == Vs11Opcode::M4x4 ? 4 : 3;
        const char* dot = rows == 4 ? "DP4" : "DP3";
        // The rows are separate instructions, so writing x straight into a register that still
        // serves as vector or matrix row would spoil the next dot product. In that case the result
        // is gathered in matrixResult and moved at the end.
        bool overlap = SameRegister(inst.dest, inst.src[0], 1) ||
                       SameRegister(inst.dest, inst.src[1], rows);
        if (overlap) matrixUsed_ = true;
        std::string target = overlap ? "matrixResult" : DestText(inst.dest, 0xF);
        for (int k = 0; k < rows; ++k) {
          // Masked rows are skipped, which saves the instruction and keeps the unmasked target
          // name from writing components that the program left out.
          if (!(inst.dest.mask & (1u << k))) continue;
          // The operands are rebuilt for each row, since EmitOp has released the scratch registers
          // that the previous row may have used.
          EmitOp(dot, target + "." + kComponents[k],
                 {Operand(inst.src[0]), Operand(inst.src[1], k)});
        }
        if (overlap) Emit("MOV " + dest + ", matrixResult");
        return;
      }
      default:
        break;
    }
    std::vector<ArbOperand> srcs;
    for (int s = 0; s < inst.sourceCount; ++s) {
      srcs.push_back(Operand(inst.src[s]));
      bool scalarOp = inst.op == Vs11Opcode::Rsq || inst.op == Vs11Opcode::Rcp ||
                      inst.op == Vs11Opcode::Exp || inst.op == Vs11Opcode::Expp;
      // These opcodes take one component, the w slot of the swizzled source, matching what the
      // interpreter reads.
      srcs.back().scalar = scalarOp;
    }
    // The lookup throws for an opcode without an entry, so a new opcode needs either a table entry
    // or a case above.
    EmitOp(kDirect.at(inst.op), dest, srcs);
  }

  // Copies the output temporaries to the ARB results at the end. Outputs that the program does not
  // write have no temporary, so their defaults are written as literals instead.
  void WriteResults() {
    Emit(program_.positionWritten ? "MOV result.position, oPos"
                                  : "MOV result.position, " + Constant(0, 0, 0, 1));
    Emit((program_.colorsWritten & 1) ? "MOV result.color, oD0"
                                      : "MOV result.color, " + Constant(1, 1, 1, 1));
    Emit((program_.colorsWritten & 2) ? "MOV result.color.secondary, oD1"
                                      : "MOV result.color.secondary, " + Constant(0, 0, 0, 0));
    for (int unit = 0; unit < 8; ++unit) {
      int source = texcoordSource_[unit];
      // The range test comes before the shift, so a negative or too large source is a valid way to
      // give a unit (0, 0, 0, 1).
      bool written = source >= 0 && source < kVs11TexCoords &&
                     (program_.texCoordsWritten & (1u << source));
      Emit("MOV result.texcoord[" + std::to_string(unit) + "], " +
           (written ? "oT" + std::to_string(source) : Constant(0, 0, 0, 1)));
    }
  }

  // Declarations come first, then the start values, then the body that Translate appends. The
  // conditions for declaring a temporary and for initialising it must stay in step, or the text
  // would use an undeclared name.
  std::string Header() {
    std::string h = "!!ARBvp1.0\n";
    // The constants come from environment parameters 0 to 95, which the caller has to load for the
    // program to read them.
    h += "PARAM c[96] = { program.env[0..95] };\n";
    for (const auto& literal : literals_) h += "PARAM " + literal.second + " = " + literal.first + ";\n";
    if (program_.usesAddress) h += "ADDRESS A0;\nTEMP aSource;\n";
    std::string temps;
    // Puts a comma in front of all names but the first; "litSource, litMask" goes through as one
    // entry.
    auto add = [&](const std::string& name) { temps += (temps.empty() ? "" : ", ") + name; };
    for (int t : tempsUsed_) add("r" + std::to_string(t));
    for (int t = 0; t < scratchUsed_; ++t) add("t" + std::to_string(t));
    if (logUsed_) add("aLog");
    if (litUsed_) add("litSource, litMask");
    if (matrixUsed_) add("matrixResult");
    if (program_.positionWritten) add("oPos");
    for (int k = 0; k < kVs11Colors; ++k) {
      if (program_.colorsWritten & (1u << k)) add("oD" + std::to_string(k));
    }
    for (int k = 0; k < kVs11TexCoords; ++k) {
      if (program_.texCoordsWritten & (1u << k)) add("oT" + std::to_string(k));
    }
    if (!temps.empty()) h += "TEMP " + temps + ";\n";
    // The interpreter's start values: registers (0, 0, 0, 0), outputs as unwritten outputs read.
    std::string zero = "{0, 0, 0, 0}";
    std::string init;
    for (int t : tempsUsed_) init += "MOV r" + std::to_string(t) + ", " + zero + ";\n";
    // A0 is loaded here as well, so that it starts at 0 like the interpreter's address register.
    if (program_.usesAddress) init += "MOV aSource, " + zero + ";\nARL A0.x, aSource.x;\n";
    // An output written in part, such as oPos.xy, keeps the remaining components from these lines,
    // here z = 0 and w = 1.
    if (program_.positionWritten) init += "MOV oPos, {0, 0, 0, 1};\n";
    if (program_.colorsWritten & 1) init += "MOV oD0, {1, 1, 1, 1};\n";
    if (program_.colorsWritten & 2) init += "MOV oD1, " + zero + ";\n";
    for (int k = 0; k < kVs11TexCoords; ++k) {
      if (program_.texCoordsWritten & (1u << k)) init += "MOV oT" + std::to_string(k) + ", {0, 0, 0, 1};\n";
    }
    return h + init;
  }

  const Vs11Program& program_;
  int texcoordSource_[8];
  std::string body_;
  std::map<std::string, std::string> literals_;
  std::set<int> tempsUsed_;
  // Next free scratch register for the instruction being built; scratchUsed_ keeps the peak over
  // the whole program.
  int nextScratch_ = 0;
  int scratchUsed_ = 0;
  bool logUsed_ = false;
  bool litUsed_ = false;
  bool matrixUsed_ = false;
};

}  // namespace

TranslatedProgram TranslateVertexShader(const std::string& vs11Source, const int texcoordSource[8]) {
  TranslatedProgram result;
  Vs11Program program;
  // A program that does not assemble returns at once with the assembler's message in error and no
  // text.
  if (!AssembleVs11(vs11Source, &program, &result.error)) return result;
  // A null texcoordSource maps unit n to oTn.
  static const int kIdentity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  VertexTranslator translator(program, texcoordSource ? texcoordSource : kIdentity);
  result.text = translator.Translate();
  result.ok = true;
  return result;
}

}  // namespace d3d8
