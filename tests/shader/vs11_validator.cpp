#include "tests/shader/vs11_validator.h"

namespace shader_test {

namespace {

using d3d8::Vs11File;
using d3d8::Vs11Instruction;
using d3d8::Vs11Opcode;

// The components (bits x 1 ... w 8) that source s of the instruction reads, before its swizzle.
uint8_t ComponentsRead(const Vs11Instruction& in, int s) {
  switch (in.op) {
    case Vs11Opcode::Rsq: case Vs11Opcode::Rcp: case Vs11Opcode::Exp: case Vs11Opcode::Log:
    case Vs11Opcode::Expp:
      return 8;  // the w selector of the swizzle
    case Vs11Opcode::Dp3: return 7;
    case Vs11Opcode::Dp4: return 15;
    case Vs11Opcode::Lit: return 1 | 2 | 8;
    case Vs11Opcode::M3x3: return s == 0 ? 7 : 15;
    case Vs11Opcode::M4x4: return 15;
    default: return in.dest.mask;  // component-wise
  }
}

std::string LineText(const Vs11Instruction& in, const std::string& why) {
  return "line " + std::to_string(in.line) + ": " + why;
}

}  // namespace

std::string CheckVs11Rules(const d3d8::Vs11Program& program) {
  uint8_t written[d3d8::kVs11Temps] = {};
  for (const Vs11Instruction& in : program.code) {
    int constant = -1000, input = -1;
    for (int s = 0; s < in.sourceCount; ++s) {
      const d3d8::Vs11Source& src = in.src[s];
      if (src.file == Vs11File::Constant) {
        int id = src.relative ? 1000 + src.index : src.index;
        if (constant != -1000 && constant != id) return LineText(in, "two constant registers");
        constant = id;
      } else if (src.file == Vs11File::Input) {
        if (input >= 0 && input != src.index) return LineText(in, "two input registers");
        input = src.index;
      } else if (src.file == Vs11File::Temp) {
        uint8_t components = ComponentsRead(in, s);
        for (int c = 0; c < 4; ++c)
          if ((components & (1 << c)) && !(written[src.index] & (1 << src.swizzle[c])))
            return LineText(in, "r" + std::to_string(src.index) + "." + "xyzw"[src.swizzle[c]] + " is read before it is written");
      }
    }
    if (in.dest.file == Vs11File::Temp) {
      uint8_t mask = in.op == Vs11Opcode::M3x3 ? static_cast<uint8_t>(in.dest.mask & 7) : in.dest.mask;
      written[in.dest.index] |= mask;
    }
  }
  return "";
}

std::string CheckVs11Listing(const std::string& listing) {
  d3d8::Vs11Program program;
  std::string error;
  if (!d3d8::AssembleVs11(listing, &program, &error)) return "assembler: " + error;
  return CheckVs11Rules(program);
}

}  // namespace shader_test
