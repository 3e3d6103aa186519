// A vertex program evaluated on the processor: the software target of the shader compiler.
// Every record is resolved when it is appended (storage pointers, component masks and the
// handler that evaluates it), so running a record is one call without any decoding.
#pragma once

#include <cstdint>
#include <string>

enum SoftOp {
  SOFT_MOV, SOFT_ADD, SOFT_SUB, SOFT_MUL, SOFT_RCP, SOFT_RSQ, SOFT_SGE, SOFT_SLT, SOFT_M4X4,
  SOFT_M3X3, SOFT_CROSS, SOFT_MAX, SOFT_MIN, SOFT_DP3, SOFT_SIN, SOFT_COS, SOFT_TAN, SOFT_ASIN,
  SOFT_ACOS, SOFT_ATAN, SOFT_EXP, SOFT_LOG, SOFT_TGT, SOFT_FLOOR, SOFT_LIT, SOFT_PLANE,
  SOFT_EQUATION, SOFT_ABS, SOFT_OP_COUNT
};

struct SoftInstruction;
using SoftHandler = void (*)(const SoftInstruction&);

// Masks are sets of components (x 1, y 2, z 4, w 8), not swizzles.
struct SoftInstruction {
  int op;
  SoftHandler handler;
  float* destination;
  const float* source1;
  const float* source2;
  const float* matrix;  // the second source of M4X4 and M3X3
  uint32_t destinationMask, source1Mask, source2Mask;
  uint8_t relative;  // 0, or 1 / 2 when the first / second source is indexed by a0.x
  int relativeBase;  // the constant register k of an indexed source c[k+a0.x]
};

class CSoftVertexProgram {
 public:
  static constexpr int kMaxInstructions = 128;
  static constexpr int kConstants = 128;
  static constexpr int kTemporaries = 12;

  // Every matrix the identity, no records; constants, registers and temporaries hold zeros.
  CSoftVertexProgram();
  CSoftVertexProgram(const CSoftVertexProgram&) = delete;
  CSoftVertexProgram& operator=(const CSoftVertexProgram&) = delete;

  void LoadSoftConstant(int reg, float x, float y, float z, float w);
  // Appends one record from operand texts ("r3", "c5.x", "c[4+a0.x]", "v0", "oPos", "oD0.w",
  // "a0.x"; src2 null for one-source operations). False, with the reason in *error, when an
  // operand names no storage or the program already holds kMaxInstructions records.
  bool AppendSoftInstruction(int op, const std::string& dest, const std::string& src1,
                             const std::string* src2, std::string* error);
  int InstructionCount() const { return count_; }
  const SoftInstruction& Instruction(int i) const { return instructions_[i]; }

  // Running one vertex: the matrix and input set-up, then every record in order. An indexed
  // source reads register k + floor(a0.x); outside the loaded constants it reads zeros.
  void SetMatrix(int reg, const float m[16]);
  void SetInput(int inputRegister, float x, float y, float z, float w);  // v0 ... v9
  void Run();
  // The storage an operand text names ("oPos", "oT0", "r2", "c5", "v3"), or null.
  const float* Register(const std::string& operand) const;

 private:
  enum RegisterClass { kNone, kTemporary, kConstant, kFixed };
  struct Operand {
    RegisterClass kind = kNone;
    int index = 0;
    uint32_t mask = 15;
    bool indexed = false;
  };
  static bool ParseSoftOperand(const std::string& text, Operand* operand);
  float* Storage(const Operand& operand);
  const float* IndexedConstant(int reg) const;
  const float* IndexedMatrix(int reg) const;

  SoftInstruction instructions_[kMaxInstructions];
  int count_ = 0;
  // v0 v3 v5 v6 v7 v8 v9 v1 v2 v4, oPos, a spare output, oD0 oD1 oT0 oT1 oT2, a0.
  float fixed_[18][4];
  float matrices_[kConstants][16];
  float constants_[kConstants][4];
  float temporaries_[kTemporaries][4];
  bool loaded_[kConstants];
};
