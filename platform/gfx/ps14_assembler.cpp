// ps.1.4 assembler: text to Ps14Program.
#include <cstring>

#include "platform/gfx/ps14_program.h"
#include "platform/gfx/shader_asm_text.h"

namespace d3d8 {

namespace {

// Reads a ps.1.4 listing line by line and fills a Ps14Program, stopping at the first mistake with
// a message that names the line. Each line loses its '+' mark, then is taken as a phase marker, a
// def or an instruction whose mnemonic, destination and sources are parsed by the helpers here.
// Defs must come before the first instruction, and the pairing rules look back at the instruction
// stored last. A final pass settles the phase numbers, because a missing marker is only known at
// the end of the text.
struct OpcodeName {
  const char* name;
  Ps14Opcode op;
  // Source operands only; the listing also carries the destination, so mad with 3 sources needs 4
  // operands.
  int sources;
};

const OpcodeName kOpcodes[] = {
    {"texld", Ps14Opcode::Texld, 1}, {"texcrd", Ps14Opcode::Texcrd, 1}, {"mov", Ps14Opcode::Mov, 1},
    {"add", Ps14Opcode::Add, 2},     {"sub", Ps14Opcode::Sub, 2},       {"mul", Ps14Opcode::Mul, 2},
    {"mad", Ps14Opcode::Mad, 3},     {"lrp", Ps14Opcode::Lrp, 3},       {"dp3", Ps14Opcode::Dp3, 2},
    {"dp4", Ps14Opcode::Dp4, 2},     {"cnd", Ps14Opcode::Cnd, 3},       {"cmp", Ps14Opcode::Cmp, 3},
};

// The first letter picks the file and the number of registers it has, and the index must use up
// the rest of the name, so "r0x" is refused. The file may already be set when the result is false,
// so callers test the result before they look at it.
bool ParseRegister(const std::string& name, Ps14File* file, int* index) {
  if (name.size() < 2) return false;
  int limit = 0;
  switch (name[0]) {
    case 'r': *file = Ps14File::Temp; limit = kPs14Temps; break;
    case 'c': *file = Ps14File::Constant; limit = kPs14Constants; break;
    case 't': *file = Ps14File::TexCoord; limit = kPs14TexCoords; break;
    case 'v': *file = Ps14File::Color; limit = 2; break;
    default: return false;
  }
  size_t pos = 1;
  return AsmReadIndex(name, &pos, limit, index) && pos == name.size();
}

// "-r0_bx2.a", "1-r1", "c2.b", "r3_bias"; a selector may stand before or after the modifier.
bool ParseSource(const std::string& operandText, Ps14Source* src, std::string* why) {
  std::string operand = AsmLower(operandText);
  *src = Ps14Source();
  // One prefix is taken at most: "-1-r0" loses its minus, and the remaining "1-r0" then fails as a
  // register name.
  if (operand.compare(0, 2, "1-") == 0) {
    src->invert = true;
    operand.erase(0, 2);
  } else if (!operand.empty() && operand[0] == '-') {
    src->negate = true;
    operand.erase(0, 1);
  }
  std::string name;
  size_t i = 0;
  while (i < operand.size() && operand[i] != '_' && operand[i] != '.') name += operand[i++];
  while (i < operand.size()) {
    if (operand[i] == '.') {
      // The selector runs to the next underscore, not the next dot, so "r0.a.b" yields "a.b" and
      // fails the length test.
      size_t end = operand.find('_', i);
      std::string selector = operand.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      if (selector.size() != 1 || AsmComponent(selector[0], true) < 0 || src->replicate >= 0) {
        *why = "bad source selector";
        return false;
      }
      src->replicate = AsmComponent(selector[0], true);
      i = end == std::string::npos ? operand.size() : end;
    } else {
      // "r0_bx2.a" gives the modifier "bx2" here and moves i to the dot; the next round reads "a"
      // and sets replicate to 3.
      size_t end = operand.find_first_of("._", i + 1);
      std::string modifier = operand.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      bool* flag = modifier == "bias" ? &src->bias
                   : modifier == "bx2" ? &src->signedScale
                   : modifier == "x2" ? &src->times2 : nullptr;
      // The three flags exclude each other, since the translator computes a modifier from the
      // unmodified register into a single scratch register.
      if (!flag || src->bias || src->signedScale || src->times2) {
        *why = "bad source modifier";
        return false;
      }
      *flag = true;
      i = end == std::string::npos ? operand.size() : end;
    }
  }
  if (!ParseRegister(name, &src->file, &src->index)) {
    *why = "bad register";
    return false;
  }
  if (src->invert && (src->bias || src->signedScale || src->times2)) {
    *why = "1-x takes no other modifier";
    return false;
  }
  return true;
}

// "mul_x4_sat" -> "mul", scale 4, saturate.
bool ParseInstructionModifiers(const std::string& mnemonic, std::string* base, float* scale,
                               bool* saturate) {
  size_t underscore = mnemonic.find('_');
  *base = mnemonic.substr(0, underscore);
  *scale = 1.0f;
  *saturate = false;
  while (underscore != std::string::npos) {
    size_t next = mnemonic.find('_', underscore + 1);
    std::string modifier = mnemonic.substr(underscore + 1, next == std::string::npos
                                                               ? std::string::npos
                                                               : next - underscore - 1);
    static const struct { const char* name; float scale; } kScales[] = {
        {"x2", 2.0f}, {"x4", 4.0f}, {"x8", 8.0f}, {"d2", 0.5f}, {"d4", 0.25f}, {"d8", 0.125f}};
    bool known = false;
    for (const auto& entry : kScales) {
      // A scale of 1 stands for none given yet, so "mul_x2_x4" is refused at "x4"; the table holds
      // no entry of 1 that could blur this.
      if (modifier == entry.name && *scale == 1.0f) {
        *scale = entry.scale;
        known = true;
      }
    }
    if (modifier == "sat" && !*saturate) {
      *saturate = true;
      known = true;
    }
    if (!known) return false;
    underscore = next;
  }
  return true;
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool Fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "ps.1.4 line " + std::to_string(line) + ": " + what;
  return false;
}

}  // namespace

// The result is cleared first and filled as lines are read, so after a false return it may hold
// part of the program and must not be used.
bool AssemblePs14(const std::string& text, Ps14Program* program, std::string* error) {
  *program = Ps14Program();
  std::vector<AsmLine> lines = SplitAsmLines(text);
  if (lines.empty() || AsmLower(lines[0].text) != "ps.1.4") {
    return Fail(error, lines.empty() ? 1 : lines[0].number, "the program must begin with ps.1.4");
  }
  int phase = 1;
  for (size_t l = 1; l < lines.size(); ++l) {
    const AsmLine& line = lines[l];
    std::string body = line.text;
    bool coissued = false;
    if (body[0] == '+') {
      coissued = true;
      body.erase(0, 1);
    }
    std::string mnemonic;
    std::vector<std::string> operands;
    if (!SplitAsmInstruction(body, &mnemonic, &operands)) return Fail(error, line.number, "empty operand");
    if (mnemonic == "phase") {
      if (program->hasPhase || coissued || !operands.empty()) return Fail(error, line.number, "misplaced phase");
      program->hasPhase = true;
      phase = 2;
      continue;
    }
    if (mnemonic == "def") {
      int index = 0;
      Ps14File file;
      if (coissued || !program->code.empty() || operands.size() != 5 ||
          !ParseRegister(AsmLower(operands[0]), &file, &index) || file != Ps14File::Constant) {
        return Fail(error, line.number, "def takes cN and four numbers before any instruction");
      }
      for (int k = 0; k < 4; ++k) {
        if (!AsmParseFloat(operands[k + 1], &program->defined[index][k])) {
          return Fail(error, line.number, "bad number '" + operands[k + 1] + "'");
        }
      }
      // def c3 sets bit 3 (0x08); eight constants just fit the eight bits.
      program->definedMask |= static_cast<uint8_t>(1u << index);
      continue;
    }
    Ps14Instruction inst;
    std::string base;
    if (!ParseInstructionModifiers(mnemonic, &base, &inst.scale, &inst.saturate)) {
      return Fail(error, line.number, "bad instruction modifier in '" + mnemonic + "'");
    }
    const OpcodeName* opcode = nullptr;
    for (const OpcodeName& entry : kOpcodes) {
      if (base == entry.name) opcode = &entry;
    }
    if (!opcode) return Fail(error, line.number, "unknown instruction '" + base + "'");
    // This check must precede the operand reads below; with at most 3 sources in the table it also
    // keeps the writes to inst.src in bounds.
    if (static_cast<int>(operands.size()) != opcode->sources + 1) {
      return Fail(error, line.number, "'" + base + "' takes " + std::to_string(opcode->sources + 1) + " operands");
    }
    inst.op = opcode->op;
    inst.sourceCount = opcode->sources;
    inst.coissued = coissued;
    inst.line = line.number;
    inst.phase = phase;
    std::string dest = AsmLower(operands[0]);
    size_t dot = dest.find('.');
    Ps14File destFile;
    // Without a dot the whole text is the register, and the mask keeps its default of all four
    // components.
    if (!ParseRegister(dest.substr(0, dot), &destFile, &inst.dest) || destFile != Ps14File::Temp ||
        (dot != std::string::npos && !AsmParseMask(dest.substr(dot + 1), true, &inst.mask))) {
      return Fail(error, line.number, "bad destination '" + operands[0] + "'");
    }
    bool texture = inst.op == Ps14Opcode::Texld || inst.op == Ps14Opcode::Texcrd;
    if (texture) {
      // texld rN, tM | rM and texcrd rN.rgb, tM; the coordinates may be named .xyz / .rgb.
      std::string source = AsmLower(operands[1]);
      size_t sourceDot = source.find('.');
      std::string suffix = sourceDot == std::string::npos ? "" : source.substr(sourceDot + 1);
      Ps14Source& src = inst.src[0];
      // A temporary serves as coordinates only in a texld after a real phase line: in a program
      // without one, phase is still 1 here and becomes 2 only in the last pass.
      if ((suffix != "" && suffix != "xyz" && suffix != "rgb") ||
          !ParseRegister(source.substr(0, sourceDot), &src.file, &src.index) ||
          (src.file != Ps14File::TexCoord && !(src.file == Ps14File::Temp && phase == 2 &&
                                              inst.op == Ps14Opcode::Texld))) {
        return Fail(error, line.number, "bad texture coordinates '" + operands[1] + "'");
      }
      if (inst.scale != 1.0f || inst.saturate || coissued ||
          (inst.op == Ps14Opcode::Texld && inst.mask != 0xF) ||
          (inst.op == Ps14Opcode::Texcrd && inst.mask != 0xF && inst.mask != 0x7)) {
        return Fail(error, line.number, "texture instructions take no modifier or mask");
      }
    } else {
      for (int s = 0; s < inst.sourceCount; ++s) {
        std::string why;
        if (!ParseSource(operands[s + 1], &inst.src[s], &why)) {
          return Fail(error, line.number, why + " in '" + operands[s + 1] + "'");
        }
        if (inst.src[s].file == Ps14File::TexCoord) {
          return Fail(error, line.number, "tN is read by texld and texcrd only");
        }
      }
      // A pair holds two instructions, so a '+' after an already co-issued one is refused too. The
      // empty test comes first because the others read the last instruction.
      if (coissued && (program->code.empty() || program->code.back().coissued ||
                       program->code.back().op == Ps14Opcode::Texld ||
                       program->code.back().op == Ps14Opcode::Texcrd)) {
        return Fail(error, line.number, "'+' pairs two arithmetic instructions");
      }
      // rgb (0x7) with a (0x8) share no bit and pass; rgb with b (0x4) overlap in 0x4. The
      // translator relies on this when it writes the two results one after the other.
      if (coissued && (program->code.back().mask & inst.mask)) {
        return Fail(error, line.number, "co-issued instructions write distinct components");
      }
    }
    program->code.push_back(inst);
  }
  // Without a phase marker the whole program is the last phase; with one, the colours are read
  // only after it.
  for (Ps14Instruction& inst : program->code) {
    if (!program->hasPhase) inst.phase = 2;
    for (int s = 0; s < inst.sourceCount; ++s) {
      if (inst.phase == 1 && inst.src[s].file == Ps14File::Color) {
        return Fail(error, inst.line, "v0 and v1 are read after the phase marker only");
      }
    }
  }
  return true;
}

}  // namespace d3d8
