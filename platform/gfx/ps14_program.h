// ps.1.4 pixel programs: the instruction form that the assembler produces and the ARB fragment
// program translator reads. The assembler checks register files, numbers and modifiers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace d3d8 {

enum class Ps14Opcode : uint8_t { Texld, Texcrd, Mov, Add, Sub, Mul, Mad, Lrp, Dp3, Dp4, Cnd, Cmp };

enum class Ps14File : uint8_t {
  Temp,      // r0..r5 (r0 is the colour written)
  Constant,  // c0..c7
  TexCoord,  // t0..t5, read by texld and texcrd only
  Color      // v0, v1
};

constexpr int kPs14Temps = 6;
constexpr int kPs14Constants = 8;
constexpr int kPs14TexCoords = 6;

struct Ps14Source {
  Ps14File file = Ps14File::Temp;
  int index = 0;
  int replicate = -1;   // -1 none, else the component (r 0, g 1, b 2, a 3) read into all four
  bool negate = false;  // applied last
  bool invert = false;  // 1 - x
  bool bias = false;    // x - 0.5
  bool signedScale = false;  // _bx2: 2x - 1
  bool times2 = false;  // _x2: 2x
};

struct Ps14Instruction {
  Ps14Opcode op = Ps14Opcode::Mov;
  int dest = 0;          // rN
  uint8_t mask = 0xF;    // bit 0 = r ... bit 3 = a
  Ps14Source src[3];
  int sourceCount = 0;
  float scale = 1.0f;    // _x2, _x4, _x8, _d2, _d4, _d8
  bool saturate = false;
  bool coissued = false; // '+': runs together with the previous instruction
  int phase = 1;         // 1 before the phase marker, 2 after (a program without one is phase 2)
  int line = 0;
};

struct Ps14Program {
  float defined[kPs14Constants][4] = {};
  uint8_t definedMask = 0;  // bit N: cN is given by def
  bool hasPhase = false;
  std::vector<Ps14Instruction> code;
};

bool AssemblePs14(const std::string& text, Ps14Program* program, std::string* error);

}  // namespace d3d8
