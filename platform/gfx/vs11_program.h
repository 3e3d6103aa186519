// vs.1.1 vertex programs: the instruction form that the assembler produces and that the CPU
// interpreter and the ARB vertex-program translator read. Register numbers and operand rules
// are checked by the assembler, so readers of a Vs11Program can trust them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace d3d8 {

enum class Vs11Opcode : uint8_t {
  Mov, Add, Sub, Mul, Mad, Dp3, Dp4, Rsq, Rcp, Max, Min, Sge, Slt, Exp, Log, Expp, Lit, M4x4, M3x3
};

enum class Vs11File : uint8_t {
  Temp,       // r0..r11
  Input,      // v0..v15
  Constant,   // c0..c95, optionally relative to a0.x
  Address,    // a0 (destination of mov only)
  Position,   // oPos
  Color,      // oD0, oD1
  Texture     // oT0..oT7
};

constexpr int kVs11Temps = 12;
constexpr int kVs11Inputs = 16;
constexpr int kVs11Constants = 96;
constexpr int kVs11Colors = 2;
constexpr int kVs11TexCoords = 8;

struct Vs11Source {
  Vs11File file = Vs11File::Temp;
  int index = 0;              // for a relative constant: the offset added to a0.x
  bool relative = false;      // c[a0.x + index]
  bool negate = false;
  uint8_t swizzle[4] = {0, 1, 2, 3};  // component read for x, y, z, w
};

struct Vs11Dest {
  Vs11File file = Vs11File::Temp;
  int index = 0;
  uint8_t mask = 0xF;  // bit 0 = x ... bit 3 = w
};

struct Vs11Instruction {
  Vs11Opcode op = Vs11Opcode::Mov;
  Vs11Dest dest;
  Vs11Source src[3];
  int sourceCount = 0;
  int line = 0;  // line of the source text, for messages
};

struct Vs11Program {
  std::vector<Vs11Instruction> code;
  uint32_t inputsRead = 0;     // bit N: vN is read
  uint32_t texCoordsWritten = 0;  // bit N: oTN is written
  uint32_t colorsWritten = 0;  // bit N: oDN is written
  bool positionWritten = false;
  bool usesAddress = false;
};

// Number of source operands of an opcode.
int Vs11SourceCount(Vs11Opcode op);

// Assembles vs.1.1 text (the "vs.1.1" line first; ';' and "//" start comments; one instruction per
// line; mnemonics and register names case-insensitive). On failure returns false with a message
// naming the line.
bool AssembleVs11(const std::string& text, Vs11Program* program, std::string* error);

}  // namespace d3d8
