// CPU interpreter of vs.1.1 programs.
#include "platform/gfx/vs11_interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d8 {

namespace {

// Runs a vs.1.1 program on the CPU for one vertex. RunVs11 sets up a Machine with cleared
// registers and default outputs, passes the instructions to Execute in order, and clamps the
// colours at the end. Execute reads its sources as copies through Read, computes a four-component
// result, and stores it through the write mask. Writes go straight to the temporaries or to the
// caller's Vs11Output, so an instruction sees what earlier ones left.
struct Vec4 {
  float v[4];
};

// input, constants and out point to the caller's arrays and must outlive the run; the temporaries
// and the address register belong to the machine.
struct Machine {
  const float (*input)[4];
  const float (*constants)[4];
  float temp[kVs11Temps][4];
  int address;
  Vs11Output* out;
};

// Temp and input indices are used unchecked, relying on the assembler's limits.
Vec4 ReadRegister(const Machine& m, Vs11File file, int index) {
  Vec4 r = {{0, 0, 0, 0}};
  const float* p = nullptr;
  switch (file) {
    case Vs11File::Temp: p = m.temp[index]; break;
    case Vs11File::Input: p = m.input[index]; break;
    case Vs11File::Constant:
      // A relative index can fall outside the file, for example -1 when a0.x is 0 and the offset
      // is -1; the zeros in r are then returned.
      if (index >= 0 && index < kVs11Constants) p = m.constants[index];
      break;
    default: break;
  }
  if (p) std::memcpy(r.v, p, sizeof r.v);
  return r;
}

// row steps through a matrix operand. The address is held within a million either way, so this sum
// cannot overflow.
int RegisterIndex(const Machine& m, const Vs11Source& src, int row) {
  return src.index + row + (src.relative ? m.address : 0);
}

// The swizzle is applied before the sign, and the result is a copy, so a later write to the same
// register does not change it.
Vec4 Read(const Machine& m, const Vs11Source& src, int row = 0) {
  Vec4 raw = ReadRegister(m, src.file, RegisterIndex(m, src, row));
  Vec4 r;
  for (int i = 0; i < 4; ++i) {
    float value = raw.v[src.swizzle[i]];
    r.v[i] = src.negate ? -value : value;
  }
  return r;
}

Vec4 Splat(float value) { return {{value, value, value, value}}; }

float Dot(const Vec4& a, const Vec4& b, int count) {
  float sum = 0;
  for (int i = 0; i < count; ++i) sum += a.v[i] * b.v[i];
  return sum;
}

// The null case covers files that cannot reach the caller: Execute handles the address register
// itself, and the assembler refuses inputs and constants as destinations.
float* DestRegister(Machine& m, const Vs11Dest& dest) {
  switch (dest.file) {
    case Vs11File::Temp: return m.temp[dest.index];
    case Vs11File::Position: return m.out->position;
    case Vs11File::Color: return m.out->color[dest.index];
    case Vs11File::Texture: return m.out->texCoord[dest.index];
    default: return nullptr;
  }
}

// For x = 0.5, y = 0.5 and w = 2 the result is (1, 0.5, 0.25, 1). The specular term needs both x
// and y above zero, which also keeps pow away from a negative base.
Vec4 Lit(const Vec4& s) {
  const float kMaxPower = 127.9961f;
  float power = std::min(std::max(s.v[3], -kMaxPower), kMaxPower);
  Vec4 r = {{1, 0, 0, 1}};
  if (s.v[0] > 0) {
    r.v[1] = s.v[0];
    if (s.v[1] > 0) r.v[2] = std::pow(s.v[1], power);
  }
  return r;
}

// Sources are read in full before anything is stored, so "mov r0, r0.yxzw" swaps correctly.
void Execute(Machine& m, const Vs11Instruction& inst) {
  Vec4 a = inst.sourceCount > 0 ? Read(m, inst.src[0]) : Splat(0);
  Vec4 b = inst.sourceCount > 1 ? Read(m, inst.src[1]) : Splat(0);
  Vec4 c = inst.sourceCount > 2 ? Read(m, inst.src[2]) : Splat(0);
  // A one-letter swizzle is repeated to four places, so the w slot holds the component the program
  // named.
  float scalar = a.v[3];
  Vec4 r = Splat(0);
  switch (inst.op) {
    case Vs11Opcode::Mov: r = a; break;
    case Vs11Opcode::Add: for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] + b.v[i]; break;
    case Vs11Opcode::Sub: for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] - b.v[i]; break;
    case Vs11Opcode::Mul: for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] * b.v[i]; break;
    case Vs11Opcode::Mad: for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] * b.v[i] + c.v[i]; break;
    case Vs11Opcode::Dp3: r = Splat(Dot(a, b, 3)); break;
    case Vs11Opcode::Dp4: r = Splat(Dot(a, b, 4)); break;
    case Vs11Opcode::Rsq: r = Splat(1.0f / std::sqrt(std::fabs(scalar))); break;
    case Vs11Opcode::Rcp: r = Splat(1.0f / scalar); break;
    case Vs11Opcode::Max: for (int i = 0; i < 4; ++i) r.v[i] = std::max(a.v[i], b.v[i]); break;
    case Vs11Opcode::Min: for (int i = 0; i < 4; ++i) r.v[i] = std::min(a.v[i], b.v[i]); break;
    case Vs11Opcode::Sge: for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] >= b.v[i] ? 1.0f : 0.0f; break;
    case Vs11Opcode::Slt: for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] < b.v[i] ? 1.0f : 0.0f; break;
    case Vs11Opcode::Exp: r = Splat(std::exp2(scalar)); break;
    case Vs11Opcode::Log: r = Splat(std::log2(std::fabs(scalar))); break;
    case Vs11Opcode::Expp: {
      // Rounding down keeps the fraction in y non-negative: -1.25 splits into -2 and 0.75, so x is
      // 0.25.
      float whole = std::floor(scalar);
      r = {{std::exp2(whole), scalar - whole, std::exp2(scalar), 1.0f}};
      break;
    }
    case Vs11Opcode::Lit: r = Lit(a); break;
    case Vs11Opcode::M4x4:
    case Vs11Opcode::M3x3: {
      int rows = inst.op == Vs11Opcode::M4x4 ? 4 : 3;
      // Rows are read while the result is still in r, so a destination that overlaps the matrix
      // does not disturb later rows.
      for (int k = 0; k < rows; ++k) r.v[k] = Dot(a, Read(m, inst.src[1], k), rows);
      break;
    }
  }
  if (inst.dest.file == Vs11File::Address) {
    // Far beyond the constant file any index reads zero; the clamp keeps the conversion defined,
    // and a NaN, which no clamp holds, counts as far beyond.
    const float index = std::isnan(r.v[0]) ? 1.0e6f : std::min(std::max(r.v[0], -1.0e6f), 1.0e6f);
    // floor is needed because a plain cast rounds towards zero: -0.5 must select -1, not 0.
    m.address = static_cast<int>(std::floor(index));
    return;
  }
  float* dest = DestRegister(m, inst.dest);
  for (int i = 0; i < 4; ++i) {
    if (inst.dest.mask & (1u << i)) dest[i] = r.v[i];
  }
}

void SetVec(float* dest, float x, float y, float z, float w) {
  dest[0] = x;
  dest[1] = y;
  dest[2] = z;
  dest[3] = w;
}

}  // namespace

// out is written in full whatever the program does, so the caller need not prepare it.
void RunVs11(const Vs11Program& program, const float input[kVs11Inputs][4],
             const float constants[kVs11Constants][4], Vs11Output* out) {
  Machine m;
  m.input = input;
  m.constants = constants;
  std::memset(m.temp, 0, sizeof m.temp);
  m.address = 0;
  m.out = out;
  SetVec(out->position, 0, 0, 0, 1);
  SetVec(out->color[0], 1, 1, 1, 1);
  SetVec(out->color[1], 0, 0, 0, 0);
  for (int t = 0; t < kVs11TexCoords; ++t) SetVec(out->texCoord[t], 0, 0, 0, 1);
  for (const Vs11Instruction& inst : program.code) Execute(m, inst);
  for (int k = 0; k < kVs11Colors; ++k) {
    // Clamping waits until the program has ended, so that a colour built up by several partial
    // writes is limited once.
    for (int i = 0; i < 4; ++i) out->color[k][i] = std::min(std::max(out->color[k][i], 0.0f), 1.0f);
  }
}

}  // namespace d3d8
