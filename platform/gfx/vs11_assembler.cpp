// vs.1.1 assembler: text to Vs11Program, with the register-file and operand rules of the version.
#include "platform/gfx/vs11_program.h"

#include <cstring>

#include "platform/gfx/shader_asm_text.h"

namespace d3d8 {

namespace {

// Assembles vs.1.1 text into a Vs11Program in one pass over the lines. A line's mnemonic is looked
// up in a table that also gives its operand count, then ParseDest and ParseSource turn the
// operands into register file, index and modifiers. AssembleVs11 next applies the rules that span
// operands or instructions, and records which inputs are read and which outputs are written. The
// first error stops the pass with a message naming the source line. The interpreter and translator
// index registers without checking them again, so a rule loosened here must be matched there.
struct OpcodeName {
  const char* name;
  Vs11Opcode op;
  int sources;
};

// The source count excludes the destination. It drives the operand check and the number of src
// entries filled, so it must not exceed the three slots of Vs11Instruction.
const OpcodeName kOpcodes[] = {
    {"mov", Vs11Opcode::Mov, 1},   {"add", Vs11Opcode::Add, 2},   {"sub", Vs11Opcode::Sub, 2},
    {"mul", Vs11Opcode::Mul, 2},   {"mad", Vs11Opcode::Mad, 3},   {"dp3", Vs11Opcode::Dp3, 2},
    {"dp4", Vs11Opcode::Dp4, 2},   {"rsq", Vs11Opcode::Rsq, 1},   {"rcp", Vs11Opcode::Rcp, 1},
    {"max", Vs11Opcode::Max, 2},   {"min", Vs11Opcode::Min, 2},   {"sge", Vs11Opcode::Sge, 2},
    {"slt", Vs11Opcode::Slt, 2},   {"exp", Vs11Opcode::Exp, 1},   {"log", Vs11Opcode::Log, 1},
    {"expp", Vs11Opcode::Expp, 1}, {"lit", Vs11Opcode::Lit, 1},   {"m4x4", Vs11Opcode::M4x4, 2},
    {"m3x3", Vs11Opcode::M3x3, 2},
};

// ".yzx" -> y z x x: a swizzle shorter than four components repeats its last one.
bool ParseSwizzle(const std::string& text, uint8_t swizzle[4]) {
  // An empty suffix, as in "r0.", is refused here; a register with no dot skips this function and
  // keeps the default x, y, z, w.
  if (text.empty() || text.size() > 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    int k = AsmComponent(text[i < text.size() ? i : text.size() - 1], false);
    if (k < 0) return false;
    swizzle[i] = static_cast<uint8_t>(k);
  }
  return true;
}

// Splits "name.suffix" at the last '.' that follows any ']' (so "c[a0.x+2].y" keeps its index).
void SplitSuffix(const std::string& operand, std::string* name, std::string* suffix, bool* hasDot) {
  // The search starts at the bracket because a relative index has a dot of its own: "c[a0.x+2].y"
  // splits into "c[a0.x+2]" and "y".
  size_t bracket = operand.rfind(']');
  size_t dot = operand.find('.', bracket == std::string::npos ? 0 : bracket);
  *hasDot = dot != std::string::npos;
  *name = *hasDot ? operand.substr(0, dot) : operand;
  *suffix = *hasDot ? operand.substr(dot + 1) : std::string();
}

// The inside of c[...]: "5", "a0.x", "a0.x+5", "5+a0.x", "a0.x-5".
bool ParseConstantIndex(const std::string& inside, Vs11Source* src) {
  const std::string a0 = "a0.x";
  size_t at = inside.find(a0);
  if (at == std::string::npos) {
    size_t pos = 0;
    // The position must reach the end of the text, so anything left over after the number is an
    // error.
    if (!AsmReadIndex(inside, &pos, kVs11Constants, &src->index) || pos != inside.size()) return false;
    src->relative = false;
    return true;
  }
  // Replacing a0.x by '#' reduces the accepted forms to "#", "#+n", "#-n" and "n+#". For example
  // "a0.x-5" becomes "#-5" and yields index -5.
  std::string rest = inside.substr(0, at) + "#" + inside.substr(at + a0.size());
  src->relative = true;
  src->index = 0;
  if (rest == "#") return true;
  int sign = 1;
  std::string number;
  if (rest.size() > 2 && rest[0] == '#' && (rest[1] == '+' || rest[1] == '-')) {
    sign = rest[1] == '-' ? -1 : 1;
    number = rest.substr(2);
  } else if (rest.size() > 2 && rest[rest.size() - 1] == '#' && rest[rest.size() - 2] == '+') {
    number = rest.substr(0, rest.size() - 2);
  } else {
    return false;
  }
  size_t pos = 0;
  int value = 0;
  if (!AsmReadIndex(number, &pos, kVs11Constants, &value) || pos != number.size()) return false;
  src->index = sign * value;
  return true;
}

// Peels the operand from the outside in: sign, swizzle, then register. For "-c[a0.x+2].y" it sets
// negate, a swizzle of four y's, relative, and index 2. On failure src may be half filled, and why
// holds the reason without the line number, which the caller adds.
bool ParseSource(const std::string& operandText, Vs11Source* src, std::string* why) {
  std::string operand = AsmLower(operandText);
  *src = Vs11Source();
  if (!operand.empty() && operand[0] == '-') {
    src->negate = true;
    operand.erase(0, 1);
  }
  std::string name, suffix;
  bool hasDot = false;
  SplitSuffix(operand, &name, &suffix, &hasDot);
  if (hasDot && !ParseSwizzle(suffix, src->swizzle)) {
    *why = "bad swizzle";
    return false;
  }
  // The bracket form is handled first because the switch below also accepts 'c' but expects digits
  // right after it.
  if (name.size() >= 2 && name[0] == 'c' && name[1] == '[') {
    src->file = Vs11File::Constant;
    // The closing bracket is tested first, which keeps the length subtraction from wrapping when
    // the name is just "c[".
    if (name.back() != ']' || !ParseConstantIndex(name.substr(2, name.size() - 3), src)) {
      *why = "bad constant index";
      return false;
    }
    return true;
  }
  if (name.empty()) {
    *why = "missing register";
    return false;
  }
  // Reading starts behind the one-letter file name. The letter picks the limit, so the same number
  // can be valid for v and out of range for r.
  size_t pos = 1;
  int limit = 0;
  switch (name[0]) {
    case 'r': src->file = Vs11File::Temp; limit = kVs11Temps; break;
    case 'v': src->file = Vs11File::Input; limit = kVs11Inputs; break;
    case 'c': src->file = Vs11File::Constant; limit = kVs11Constants; break;
    // a0 and the output registers land here: a0 is readable solely inside c[...], and outputs
    // cannot be read back.
    default:
      *why = "register that cannot be read";
      return false;
  }
  if (!AsmReadIndex(name, &pos, limit, &src->index) || pos != name.size()) {
    *why = "register out of range";
    return false;
  }
  return true;
}

// With no suffix the mask stays at all four components. Input and constant registers fall through
// to the error, which is why later stages need no case for writing them.
bool ParseDest(const std::string& operandText, Vs11Dest* dest, std::string* why) {
  std::string operand = AsmLower(operandText);
  *dest = Vs11Dest();
  std::string name, suffix;
  bool hasDot = false;
  SplitSuffix(operand, &name, &suffix, &hasDot);
  if (hasDot && !AsmParseMask(suffix, false, &dest->mask)) {
    *why = "bad write mask";
    return false;
  }
  size_t pos = 0;
  int limit = 0;
  if (name == "opos") {
    dest->file = Vs11File::Position;
    return true;
  }
  // A bare a0 passes here with the full mask; AssembleVs11 then refuses it because it wants
  // exactly the x bit.
  if (name == "a0") {
    dest->file = Vs11File::Address;
    return true;
  }
  // The two-letter prefixes are followed by a number, so reading starts at position 2: "ot3" gives
  // the Texture file with index 3.
  if (name.compare(0, 2, "od") == 0) {
    dest->file = Vs11File::Color;
    pos = 2;
    limit = kVs11Colors;
  } else if (name.compare(0, 2, "ot") == 0) {
    dest->file = Vs11File::Texture;
    pos = 2;
    limit = kVs11TexCoords;
  } else if (!name.empty() && name[0] == 'r') {
    dest->file = Vs11File::Temp;
    pos = 1;
    limit = kVs11Temps;
  } else {
    *why = "register that cannot be written";
    return false;
  }
  if (!AsmReadIndex(name, &pos, limit, &dest->index) || pos != name.size()) {
    *why = "register out of range";
    return false;
  }
  return true;
}

// Returns false so that callers can report and leave in one statement. A null error drops the
// message.
bool Fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "vs.1.1 line " + std::to_string(line) + ": " + what;
  return false;
}

}  // namespace

// An opcode that is not in the table gives 0.
int Vs11SourceCount(Vs11Opcode op) {
  for (const OpcodeName& entry : kOpcodes) {
    if (entry.op == op) return entry.sources;
  }
  return 0;
}

// program is reset first. After a failure it keeps the instructions accepted so far and must not
// be run.
bool AssembleVs11(const std::string& text, Vs11Program* program, std::string* error) {
  *program = Vs11Program();
  std::vector<AsmLine> lines = SplitAsmLines(text);
  if (lines.empty() || AsmLower(lines[0].text) != "vs.1.1") {
    return Fail(error, lines.empty() ? 1 : lines[0].number, "the program must begin with vs.1.1");
  }
  for (size_t l = 1; l < lines.size(); ++l) {
    const AsmLine& line = lines[l];
    std::string mnemonic;
    std::vector<std::string> operands;
    if (!SplitAsmInstruction(line.text, &mnemonic, &operands)) {
      return Fail(error, line.number, "empty operand");
    }
    const OpcodeName* opcode = nullptr;
    for (const OpcodeName& entry : kOpcodes) {
      if (mnemonic == entry.name) opcode = &entry;
    }
    if (!opcode) return Fail(error, line.number, "unknown instruction '" + mnemonic + "'");
    // The added one is the destination, so "mad" needs four operands.
    if (static_cast<int>(operands.size()) != opcode->sources + 1) {
      return Fail(error, line.number, "'" + mnemonic + "' takes " +
                                          std::to_string(opcode->sources + 1) + " operands");
    }
    Vs11Instruction inst;
    inst.op = opcode->op;
    inst.sourceCount = opcode->sources;
    inst.line = line.number;
    std::string why;
    if (!ParseDest(operands[0], &inst.dest, &why)) {
      return Fail(error, line.number, why + " in '" + operands[0] + "'");
    }
    for (int s = 0; s < inst.sourceCount; ++s) {
      if (!ParseSource(operands[s + 1], &inst.src[s], &why)) {
        return Fail(error, line.number, why + " in '" + operands[s + 1] + "'");
      }
    }
    if (inst.dest.file == Vs11File::Address) {
      if (inst.op != Vs11Opcode::Mov || inst.dest.mask != 0x1) {
        return Fail(error, line.number, "a0 is written only by mov a0.x");
      }
      // Makes the translator declare A0 and its source temporary, which relative reads depend on.
      program->usesAddress = true;
    }
    // Dropping w here lets both consumers apply the mask as it stands, leaving the destination's w
    // unchanged.
    if (inst.op == Vs11Opcode::M3x3) inst.dest.mask &= 0x7;
    if (inst.op == Vs11Opcode::M4x4 || inst.op == Vs11Opcode::M3x3) {
      // The matrix operand names its first row; the rows that follow must exist.
      const Vs11Source& rows = inst.src[1];
      int count = inst.op == Vs11Opcode::M4x4 ? 4 : 3;
      int limit = rows.file == Vs11File::Temp ? kVs11Temps
                  : rows.file == Vs11File::Input ? kVs11Inputs : kVs11Constants;
      // An m4x4 may start at c92, since 92 + 4 = 96, but not at c93. A relative index is known at
      // run time alone, so it is left to the reader of the program.
      if (!rows.relative && rows.index + count > limit) {
        return Fail(error, line.number, "matrix rows run past the register file");
      }
      // The translator builds the later rows without sign or swizzle, so a modifier accepted here
      // would affect the first row alone.
      if (rows.negate || std::memcmp(rows.swizzle, "\0\1\2\3", 4) != 0) {
        return Fail(error, line.number, "the matrix operand takes no modifier");
      }
    }
    for (int s = 0; s < inst.sourceCount; ++s) {
      const Vs11Source& src = inst.src[s];
      if (src.relative && !program->usesAddress) {
        return Fail(error, line.number, "c[a0.x] read before a0.x is written");
      }
      if (src.file == Vs11File::Input) {
        int rows = s == 1 && inst.op == Vs11Opcode::M4x4 ? 4
                   : s == 1 && inst.op == Vs11Opcode::M3x3 ? 3 : 1;
        // A matrix held in inputs marks all its rows: "m4x4 r0, v0, v4" sets bits 0 and 4 to 7,
        // giving 0xF1.
        for (int r = 0; r < rows; ++r) program->inputsRead |= 1u << (src.index + r);
      }
    }
    switch (inst.dest.file) {
      // A partial write counts as written too; components left out keep the start values that both
      // consumers give the outputs.
      case Vs11File::Position: program->positionWritten = true; break;
      case Vs11File::Color: program->colorsWritten |= 1u << inst.dest.index; break;
      case Vs11File::Texture: program->texCoordsWritten |= 1u << inst.dest.index; break;
      default: break;
    }
    program->code.push_back(inst);
  }
  return true;
}

}  // namespace d3d8
