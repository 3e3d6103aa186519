/*
 * Turns instruction texts into resolved records and evaluates them on the CPU.
 * AppendSoftInstruction parses the operands, keeps pointers straight into the object's register
 * arrays and picks a handler from a table built at compile time; Run calls the handlers in order
 * and patches only the records indexed by a0.x. Since records point at live storage, inputs,
 * constants and matrices set after an append still reach the next Run. A constant read directly
 * must be loaded before the append that names it, while an indexed one is looked up during Run.
 */
#include "lib3d/shader/soft_vertex_program.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "lib3d/math/abs_float.h"
#include "lib3d/shader/shader_text.h"

namespace {

// A permutation of 0 to 9, so no two inputs share a row: v3 lives in row 1 of fixed_, v1 in row 7.
constexpr int kInputSlot[10] = {0, 7, 8, 1, 9, 2, 3, 4, 5, 6};  // fixed slot of v0 ... v9
constexpr int kAddressSlot = 17;
const float kZeroVector[4] = {0, 0, 0, 0};
const float kZeroMatrix[16] = {0};

struct OutputName {
  const char* name;
  int slot;
};
// Row 11, the spare output, has no name here, so no operand text reaches it.
const OutputName kOutputs[] = {{"oPos", 10}, {"oD0", 12}, {"oD1", 13}, {"oT0", 14}, {"oT1", 15}, {"oT2", 16}};

// AppendSoftInstruction refuses a second source that is missing or superfluous by this answer. The
// matrix operations count as two-source although theirs ends up in matrix, not source2.
bool TakesSecondSource(int op) {
  switch (op) {
    case SOFT_ADD: case SOFT_SUB: case SOFT_MUL: case SOFT_SGE: case SOFT_SLT: case SOFT_M4X4:
    case SOFT_M3X3: case SOFT_CROSS: case SOFT_MAX: case SOFT_MIN: case SOFT_DP3: case SOFT_TGT:
    case SOFT_PLANE: case SOFT_EQUATION:
      return true;
    default:
      return false;
  }
}

bool IsMatrixOp(int op) { return op == SOFT_M4X4 || op == SOFT_M3X3; }

// Vector rule (MOV, ADD, SUB, MUL, MAX, MIN): a one-component mask replicates that component.
void VectorSource(const float* s, uint32_t mask, float out[4]) {
  // Mask 4 gives 2, so z fills all four components; a mask of several components, such as 3, gives
  // -1 and the source passes unchanged.
  int single = mask == 1 ? 0 : mask == 2 ? 1 : mask == 4 ? 2 : mask == 8 ? 3 : -1;
  for (int c = 0; c < 4; ++c) out[c] = single >= 0 ? s[single] : s[c];
}

// Scalar rule (SIN ... ATAN): x of a full mask, otherwise the highest component of the mask.
float ScalarSource(const float* s, uint32_t mask) {
  if (mask == 15) return s[0];
  // Mask 6 (y and z) yields z. Component x needs no test because it is the fallback below.
  for (int c = 3; c > 0; --c)
    if (mask & (1u << c)) return s[c];
  return s[0];
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Works out all four components into a separate buffer and leaves the destination mask to
// Evaluate. Because the sources are read before anything is stored, an instruction may write a
// register it also reads, as in a cross product of r0 and r1 into r0.
template <int Op>
void Compute(const SoftInstruction& r, float out[4]) {
  constexpr bool kVectorRule = Op == SOFT_MOV || Op == SOFT_ADD || Op == SOFT_SUB ||
                               Op == SOFT_MUL || Op == SOFT_MAX || Op == SOFT_MIN;
  // Relies on SIN to ATAN standing together in SoftOp; an operation inserted between them would be
  // taken for a scalar one.
  constexpr bool kScalarRule = Op >= SOFT_SIN && Op <= SOFT_ATAN;
  float a[4], b[4] = {0, 0, 0, 0};
  if (kVectorRule) {
    VectorSource(r.source1, r.source1Mask, a);
    if (r.source2) VectorSource(r.source2, r.source2Mask, b);
  } else {
    // Outside the two mask rules the source masks play no part: the formulas below pick their
    // components themselves.
    std::memcpy(a, r.source1, sizeof a);
    if (r.source2) std::memcpy(b, r.source2, sizeof b);
  }
  const float* m = r.matrix;
  auto fill = [out](float v) { out[0] = out[1] = out[2] = out[3] = v; };
  if constexpr (kScalarRule) {
    float s = ScalarSource(r.source1, r.source1Mask);
    float v = Op == SOFT_SIN ? std::sin(s) : Op == SOFT_COS ? std::cos(s) : Op == SOFT_TAN ? std::tan(s)
            : Op == SOFT_ASIN ? std::asin(s) : Op == SOFT_ACOS ? std::acos(s) : std::atan(s);
    fill(v);
  } else if constexpr (Op == SOFT_MOV) {
    for (int c = 0; c < 4; ++c) out[c] = a[c];
  } else if constexpr (Op == SOFT_ADD) {
    for (int c = 0; c < 4; ++c) out[c] = a[c] + b[c];
  } else if constexpr (Op == SOFT_SUB) {
    for (int c = 0; c < 4; ++c) out[c] = a[c] - b[c];
  } else if constexpr (Op == SOFT_MUL) {
    for (int c = 0; c < 4; ++c) out[c] = a[c] * b[c];
  } else if constexpr (Op == SOFT_RCP) {
    fill(1.0f / a[3]);
  } else if constexpr (Op == SOFT_RSQ) {
    // The absolute value keeps a negative w from giving NaN: -4 yields 0.5.
    fill(1.0f / std::sqrt(AbsFloat(a[3])));
  } else if constexpr (Op == SOFT_SGE) {
    for (int c = 0; c < 4; ++c) out[c] = a[c] >= b[c] ? 1.0f : 0.0f;
  } else if constexpr (Op == SOFT_SLT) {
    for (int c = 0; c < 4; ++c) out[c] = a[c] < b[c] ? 1.0f : 0.0f;
  } else if constexpr (Op == SOFT_M4X4) {
    // Row vector times matrix: m[12] to m[14] hold the translation, scaled by the source's w.
    for (int c = 0; c < 4; ++c) out[c] = a[0] * m[c] + a[1] * m[4 + c] + a[2] * m[8 + c] + a[3] * m[12 + c];
  } else if constexpr (Op == SOFT_M3X3) {
    for (int c = 0; c < 3; ++c) out[c] = a[0] * m[c] + a[1] * m[4 + c] + a[2] * m[8 + c];
    out[3] = 0.0f;
  } else if constexpr (Op == SOFT_CROSS) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    out[3] = 0.0f;
  } else if constexpr (Op == SOFT_MAX) {
    // A comparison with NaN is false, so b is the result then, here and in MIN.
    for (int c = 0; c < 4; ++c) out[c] = a[c] > b[c] ? a[c] : b[c];
  } else if constexpr (Op == SOFT_MIN) {
    for (int c = 0; c < 4; ++c) out[c] = a[c] < b[c] ? a[c] : b[c];
  } else if constexpr (Op == SOFT_DP3) {
    fill(Dot3(a, b));
  } else if constexpr (Op == SOFT_EXP) {
    fill(std::exp2(a[3]));
  } else if constexpr (Op == SOFT_LOG) {
    // Zero gets a large finite negative instead of the infinity log2 would return.
    fill(a[3] == 0.0f ? -1000000000.0f : std::log2(AbsFloat(a[3])));
  } else if constexpr (Op == SOFT_TGT) {
    float d = Dot3(a, b);
    // Removes the part of a that lies along b, which must have unit length for that: (1,1,0)
    // against (0,1,0) leaves (1,0,0).
    for (int c = 0; c < 3; ++c) out[c] = a[c] - d * b[c];
    out[3] = 0.0f;
  } else if constexpr (Op == SOFT_FLOOR) {
    for (int c = 0; c < 4; ++c) out[c] = std::floor(a[c]);
  } else if constexpr (Op == SOFT_LIT) {
    float power = a[3] < -127.9961f ? -127.9961f : a[3] > 127.9961f ? 127.9961f : a[3];
    out[0] = 1.0f;
    out[1] = a[0] > 0.0f ? a[0] : 0.0f;
    // For a source of (0.5, 0.5, 0, 2) the result is (1, 0.5, 0.25, 1). With x or y not above zero
    // pow is skipped, so it never sees a negative base.
    out[2] = a[0] > 0.0f && a[1] > 0.0f ? std::pow(a[1], power) : 0.0f;
    out[3] = 1.0f;
  } else if constexpr (Op == SOFT_PLANE) {
    fill(Dot3(a, b) + b[3]);
  } else if constexpr (Op == SOFT_EQUATION) {
    out[0] = a[0];
    out[1] = a[1];
    out[2] = a[2];
    // Makes the plane with normal a through point b. Normal (0,1,0) and point (3,2,5) give w = -2,
    // and PLANE on that point and plane returns 0.
    out[3] = -Dot3(a, b);
  } else if constexpr (Op == SOFT_ABS) {
    for (int c = 0; c < 4; ++c) out[c] = AbsFloat(a[c]);
  }
}

template <int Op, bool Full>
void Evaluate(const SoftInstruction& r) {
  float out[4];
  Compute<Op>(r, out);
  // LIT, PLANE, EQUATION and ABS write every component whatever the mask.
  if (Full || Op >= SOFT_LIT) {
    // The test on SOFT_LIT needs these four to stay last in SoftOp; an operation added behind them
    // would ignore its mask too.
    std::memcpy(r.destination, out, sizeof out);
    return;
  }
  // Mask 5 stores x and z; y and w keep what earlier instructions left there.
  for (int c = 0; c < 4; ++c)
    if (r.destinationMask & (1u << c)) r.destination[c] = out[c];
}

// Expands to one row per operation in SoftOp order, with the full-mask handler in column 0 and the
// masked one in column 1.
template <size_t... Op>
constexpr std::array<std::array<SoftHandler, 2>, SOFT_OP_COUNT> MakeHandlers(std::index_sequence<Op...>) {
  return {{{&Evaluate<Op, true>, &Evaluate<Op, false>}...}};
}
constexpr auto kHandlers = MakeHandlers(std::make_index_sequence<SOFT_OP_COUNT>());

}  // namespace

CSoftVertexProgram::CSoftVertexProgram() {
  std::memset(instructions_, 0, sizeof instructions_);
  std::memset(fixed_, 0, sizeof fixed_);
  std::memset(constants_, 0, sizeof constants_);
  std::memset(temporaries_, 0, sizeof temporaries_);
  // The constants hold zeros but count as not loaded, so Storage gives null for them until
  // LoadSoftConstant is called.
  std::memset(loaded_, 0, sizeof loaded_);
  // Elements 0, 5, 10 and 15 form the diagonal.
  for (auto& m : matrices_)
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

void CSoftVertexProgram::LoadSoftConstant(int reg, float x, float y, float z, float w) {
  if (reg < 0 || reg >= kConstants) return;
  constants_[reg][0] = x;
  constants_[reg][1] = y;
  constants_[reg][2] = z;
  constants_[reg][3] = w;
  loaded_[reg] = true;
}

// Matrices have their own storage: setting matrix 4 neither changes constants c4 to c7 nor marks
// them loaded. A register out of range is ignored.
void CSoftVertexProgram::SetMatrix(int reg, const float m[16]) {
  if (reg >= 0 && reg < kConstants) std::memcpy(matrices_[reg], m, sizeof matrices_[reg]);
}

void CSoftVertexProgram::SetInput(int inputRegister, float x, float y, float z, float w) {
  if (inputRegister < 0 || inputRegister > 9) return;
  float* v = fixed_[kInputSlot[inputRegister]];
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

bool CSoftVertexProgram::ParseSoftOperand(const std::string& text, Operand* operand) {
  *operand = Operand();
  if (text.empty() || text[0] == '-') return false;  // records carry no sign
  size_t close = text.find(']');
  // The indexed form has a dot of its own inside the brackets, so the search starts at ']':
  // "c[4+a0.x].y" gives mask 2.
  size_t dot = text.find('.', close == std::string::npos ? 0 : close);
  if (dot != std::string::npos) {
    operand->mask = 0;
    for (size_t i = dot + 1; i < text.size(); ++i) {
      const char* letters = "xyzw";
      const char* found = std::strchr(letters, text[i] | 0x20);
      if (!found || text[i] == 0) return false;
      // Order and repeats are lost, as this is a set: ".yx" and ".xyx" both give 3.
      operand->mask |= 1u << (found - letters);
    }
    if (operand->mask == 0) return false;
  }
  std::string name = text.substr(0, dot);
  if (close != std::string::npos) {
    // The indexed form c[k+a0.x].
    size_t open = name.find('[');
    size_t plus = name.find('+');
    if (name.compare(0, 2, "c[") != 0 || plus == std::string::npos || plus < open ||
        name.compare(plus, std::string::npos, "+a0.x]") != 0)
      return false;
    std::string k = name.substr(2, plus - 2);
    // IsDigits accepts the empty text, hence the separate test; three digits at most keep stoi
    // from overflowing.
    if (k.empty() || k.size() > 3 || !shader_text::IsDigits(k)) return false;
    operand->kind = kConstant;
    operand->index = std::stoi(k);
    operand->indexed = true;
    return operand->index < kConstants;
  }
  std::string digits = name.size() > 1 ? name.substr(1) : "";
  bool numbered = !digits.empty() && digits.size() <= 3 && shader_text::IsDigits(digits);
  // A text such as ".x" leaves an empty name, whose [0] is the terminator, and ends in the default
  // case.
  switch (name[0]) {
    case 'r':
      operand->kind = kTemporary;
      operand->index = numbered ? std::stoi(digits) : -1;
      return numbered && operand->index < kTemporaries;
    case 'c':
      operand->kind = kConstant;
      operand->index = numbered ? std::stoi(digits) : -1;
      return numbered && operand->index < kConstants;
    case 'v':
      operand->kind = kFixed;
      operand->index = numbered && digits.size() == 1 ? kInputSlot[digits[0] - '0'] : -1;
      return operand->index >= 0;
    case 'a':
      operand->kind = kFixed;
      operand->index = kAddressSlot;
      return name == "a0";
    case 'o':
      for (const OutputName& output : kOutputs)
        if (name == output.name) {
          operand->kind = kFixed;
          operand->index = output.slot;
          return true;
        }
      return false;
    default:
      return false;
  }
}

// Expects an operand that ParseSoftOperand accepted, since the index is not checked again. The
// pointers stay valid as long as the program object does.
float* CSoftVertexProgram::Storage(const Operand& operand) {
  switch (operand.kind) {
    case kTemporary: return temporaries_[operand.index];
    case kConstant: return loaded_[operand.index] ? constants_[operand.index] : nullptr;
    case kFixed: return fixed_[operand.index];
    default: return nullptr;
  }
}

const float* CSoftVertexProgram::Register(const std::string& operand) const {
  Operand parsed;
  if (!ParseSoftOperand(operand, &parsed) || parsed.indexed) return nullptr;
  // Storage changes nothing, so the cast only lets a const method share it. A mask in the text has
  // no effect on the pointer returned.
  return const_cast<CSoftVertexProgram*>(this)->Storage(parsed);
}

// The record is built locally and stored last, so a failed call leaves the program as it was.
// *error is written only on failure.
bool CSoftVertexProgram::AppendSoftInstruction(int op, const std::string& dest, const std::string& src1,
                                               const std::string* src2, std::string* error) {
  auto fail = [error](const std::string& why) {
    *error = why;
    return false;
  };
  if (count_ >= kMaxInstructions)
    return fail(shader_text::Format("a software program holds at most %d instructions", kMaxInstructions));
  if (op < 0 || op >= SOFT_OP_COUNT) return fail("unknown software operation");
  if (TakesSecondSource(op) != (src2 != nullptr)) return fail("wrong number of sources");
  SoftInstruction record = {};
  record.op = op;
  Operand d, a, b;
  if (!ParseSoftOperand(dest, &d) || d.indexed || d.kind == kConstant || !Storage(d))
    return fail("the software target cannot write '" + dest + "'");
  record.destination = Storage(d);
  record.destinationMask = d.mask;
  if (!ParseSoftOperand(src1, &a)) return fail("the software target cannot read '" + src1 + "'");
  record.source1Mask = a.mask;
  if (a.indexed) {
    record.relative = 1;
    record.relativeBase = a.index;
  } else if (!(record.source1 = Storage(a))) {
    return fail("the software target cannot read '" + src1 + "'");
  }
  if (src2) {
    if (!ParseSoftOperand(*src2, &b)) return fail("the software target cannot read '" + *src2 + "'");
    record.source2Mask = b.mask;
    // A record has room for one relativeBase only.
    if (b.indexed && a.indexed) return fail("one instruction can read one indexed constant");
    if (IsMatrixOp(op)) {
      if (b.kind != kConstant) return fail("'" + *src2 + "' is not a matrix");
      if (b.indexed) {
        record.relative = 2;
        record.relativeBase = b.index;
      } else {
        // No loaded test here: a matrix never set is the identity.
        record.matrix = matrices_[b.index];
      }
    } else if (b.indexed) {
      record.relative = 2;
      record.relativeBase = b.index;
    } else if (!(record.source2 = Storage(b))) {
      return fail("the software target cannot read '" + *src2 + "'");
    }
  }
  record.handler = kHandlers[op][d.mask == 15 ? 0 : 1];
  instructions_[count_++] = record;
  return true;
}

const float* CSoftVertexProgram::IndexedConstant(int reg) const {
  return reg >= 0 && reg < kConstants && loaded_[reg] ? constants_[reg] : kZeroVector;
}

const float* CSoftVertexProgram::IndexedMatrix(int reg) const {
  return reg >= 0 && reg < kConstants ? matrices_[reg] : kZeroMatrix;
}

// Nothing is cleared between runs, so temporaries, outputs and a0 start with the values the
// previous run left.
void CSoftVertexProgram::Run() {
  for (int i = 0; i < count_; ++i) {
    const SoftInstruction& record = instructions_[i];
    if (!record.relative) {
      record.handler(record);
      continue;
    }
    // Read afresh for each indexed record, because an earlier instruction of the same run may have
    // written a0.
    float address = fixed_[kAddressSlot][0];
    int reg = -1;
    // NaN and huge values fail the test and keep reg at -1, which reads as zeros; the conversion
    // to int would be undefined for them. With k = 4, an a0.x of 2.7 reads register 6 and -0.5
    // reads register 3.
    if (address > -1.0e6f && address < 1.0e6f) reg = record.relativeBase + static_cast<int>(std::floor(address));
    // Patching a copy leaves the stored record unresolved for the next run.
    SoftInstruction resolved = record;
    if (record.relative == 1) resolved.source1 = IndexedConstant(reg);
    else if (IsMatrixOp(record.op)) resolved.matrix = IndexedMatrix(reg);
    else resolved.source2 = IndexedConstant(reg);
    resolved.handler(resolved);
  }
}
