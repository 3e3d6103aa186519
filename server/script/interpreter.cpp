// The interpreter: runs one compiled function in a program instance. The instruction loop
// (ScriptFunction::Execute) and the tree evaluators below are the hot path of every script run.
#include "server/script/interpreter.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "server/script/program.h"
#include "server/script/trees.h"
#include "server/script/vectors.h"
#include "server/script/wrapping.h"

namespace {
// Instructions left in the current top-level run, and the depth of nested runs.
thread_local int64_t budgetLeft = 0;
int64_t runBudget = kRunInstructionBudget;
thread_local int callDepth = 0;
// Top-level runs of this thread that were cut short.
thread_local uint64_t cutRuns = 0;
// Budget that the top-level runs of this thread have spent.
thread_local uint64_t spentInstructions = 0;
// The budget of each top-level run inside a SeparateRuns that set one (0: runBudget), and what
// the runs inside SeparateRuns scopes have spent.
thread_local int64_t separateBudget = 0;
thread_local uint64_t separateSpent = 0;

inline int64_t TopRunBudget() {
  return separateBudget > 0 && separateBudget < runBudget ? separateBudget : runBudget;
}

using wrapping::Quotient;
using wrapping::Remainder;

inline int32_t LoadInt(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline float LoadFloat(const void* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

inline int32_t* HostWord(const ProgramInstance* run, int32_t field) {
  return run->hostInt && field < run->hostFieldCount ? run->hostInt + field
                                                                 : nullptr;
}

template <int Mode>
inline int32_t* MemberWord(ProgramInstance* run, const ExprNode* node) {
  const ValueCell* cell = CellOf(run, node);
  int32_t instance = node->next ? EvalInt<Mode>(run, node->next) : 0;
  int32_t element = node->index2 ? EvalInt<Mode>(run, node->index2) : 0;
  if (static_cast<uint32_t>(element) >= static_cast<uint32_t>(node->memberCount) || instance < 0)
    return nullptr;
  int64_t word = static_cast<int64_t>(instance) * node->index + node->member + element;
  return word < cell->words ? cell->intArray + word : nullptr;
}

inline double MathOf(int letter, double x) {
  switch (letter) {
    case 'W': return std::sin(x);
    case 'Y': return std::sqrt(x);
    case 'Z': return std::cos(x);
    default: return 0.0;
  }
}

// Where a store writes: an int, a float or a byte.
struct Slot {
  void* at = nullptr;
  int type = 0;  // 1 int, 2 float, 3 byte
};

Slot Locate(ProgramInstance* run, const ExprNode* target) {
  Slot slot;
  if (!target) return slot;
  ValueCell* cell = CellOf(run, target);
  switch (target->kind) {
    case kNodeIntCell:
      return {&cell->intValue, 1};
    case kNodeFloatCell:
      return {&cell->floatValue, 2};
    case kNodeHostInt:
    case kNodeHostFloat:
      if (int32_t* word = HostWord(run, target->index)) return {word, target->kind == kNodeHostInt ? 1 : 2};
      return slot;
    case kNodeHostCInt:
      return {target->entry->intVariable, target->entry->intVariable ? 1 : 0};
    case kNodeHostCFloat:
      return {target->entry->floatVariable, target->entry->floatVariable ? 2 : 0};
    case kNodeHostCIntElement:
    case kNodeHostCFloatElement: {
      int32_t i = EvalInt<kStatementMode>(run, target->next);
      if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(target->entry->count)) return slot;
      if (target->kind == kNodeHostCIntElement)
        return {target->entry->intVariable ? target->entry->intVariable + i : nullptr, 1};
      return {target->entry->floatVariable ? target->entry->floatVariable + i : nullptr, 2};
    }
    case kNodeIntElement:
    case kNodeFloatElement: {
      int32_t i = EvalInt<kStatementMode>(run, target->next);
      if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(cell->count)) return slot;
      return target->kind == kNodeIntElement ? Slot{cell->intArray + i, 1}
                                             : Slot{cell->floatArray + i, 2};
    }
    case kNodeChar: {
      int32_t i = EvalInt<kStatementMode>(run, target->next);
      if (!cell->text || static_cast<uint32_t>(i) >= static_cast<uint32_t>(cell->textSize))
        return slot;
      return {cell->text + i, 3};
    }
    case kNodeIntMember:
    case kNodeFloatMember:
      return {MemberWord<kStatementMode>(run, target), target->kind == kNodeIntMember ? 1 : 2};
    default:
      return slot;
  }
}

void WriteSlot(const Slot& slot, int32_t asInt, float asFloat) {
  if (!slot.at) return;
  if (slot.type == 1) std::memcpy(slot.at, &asInt, 4);
  else if (slot.type == 2) std::memcpy(slot.at, &asFloat, 4);
  else if (slot.type == 3) *static_cast<char*>(slot.at) = static_cast<char>(asInt & 0xFF);
}

void ClearParameters(const ScriptFunction* function, ProgramInstance* run) {
  // Int and float parameters point at nothing: there is nothing to clear.
  if (function->scalarParams) return;
  for (int k = 0; k < function->paramCount; ++k) {
    ValueCell& cell = run->cells[function->paramBase + k];
    cell.text = nullptr;
    cell.textSize = 0;
    cell.intArray = nullptr;
    cell.floatArray = nullptr;
    cell.words = cell.count = 0;
  }
}

// The buffer of a memory operation's variable: a local or global string of the function.
ValueCell* MemoryBuffer(ProgramInstance* run, const ExprNode* argument) {
  if (!argument || !argument->right || argument->right->kind != kNodeZero) return nullptr;
  const int32_t offset = argument->right->cellOffset;
  if (offset < 0 || run->program().IsParameterCell(offset / static_cast<int32_t>(sizeof(ValueCell))))
    return nullptr;
  ValueCell* cell = CellAt(run, offset);
  return cell->type == kCellString ? cell : nullptr;
}

void RunMemoryOperation(ProgramInstance* run, const Instruction& instruction) {
  const ExprNode* first = instruction.secondTree;
  const ExprNode* second = first ? first->next : nullptr;
  const ExprNode* third = second ? second->next : nullptr;
  ValueCell* buffer = MemoryBuffer(run, first);
  switch (instruction.method) {
    case 0: {  // memset(s, value, count)
      if (!buffer || !buffer->text || !third) return;
      int32_t value = EvalInt<kOperandMode>(run, second->right);
      int32_t count = EvalInt<kOperandMode>(run, third->right);
      if (count > buffer->textSize) count = buffer->textSize;
      if (count > 0) std::memset(buffer->text, value & 0xFF, static_cast<size_t>(count));
      return;
    }
    case 1: {  // memcpy(d, s, count)
      ValueCell* source = MemoryBuffer(run, second);
      if (!buffer || !buffer->text || !source || !source->text || !third) return;
      int32_t count = EvalInt<kOperandMode>(run, third->right);
      if (count > buffer->textSize) count = buffer->textSize;
      if (count > source->textSize) count = source->textSize;
      if (count > 0) std::memmove(buffer->text, source->text, static_cast<size_t>(count));
      return;
    }
    case 2:  // free(s)
      if (!buffer) return;
      if (buffer->ownsText) std::free(buffer->text);
      buffer->text = nullptr;
      buffer->textSize = 0;
      buffer->ownsText = false;
      return;
    default:
      return;
  }
}

void RunAllocation(ProgramInstance* run, const Instruction& instruction) {
  ValueCell* cell = CellOf(run, instruction.thirdTree);
  int32_t size = EvalInt<kOperandMode>(run, instruction.firstTree);
  if (size <= 0 || size > kMaxStringBytes) return;
  char* block = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
  if (!block) return;
  if (cell->ownsText) std::free(cell->text);
  cell->text = block;
  cell->textSize = size;
  cell->ownsText = true;
}

}  // namespace

void RunAnyAssignment(ProgramInstance* run, const Instruction& instruction) {
  const ExprNode* target = instruction.thirdTree;
  if (!target) return;
  switch (instruction.method) {
    case kAssignSet:
      if (instruction.vectorFlag) {
        StoreTaggedValue(run, target, EvalVector(run, instruction.firstTree));
        return;
      }
      StoreFloat(run, target, EvalFloat<kStatementMode>(run, instruction.firstTree));
      return;
    case kAssignAdd:
      StoreAdd(run, target, EvalFloat<kStatementMode>(run, instruction.firstTree));
      return;
    case kAssignIncrement:
      StoreAdd(run, target, 1.0);
      return;
    case kAssignSubtract:
      StoreAdd(run, target, -static_cast<double>(
                                     EvalFloat<kStatementMode>(run, instruction.firstTree)));
      return;
    case kAssignDecrement:
      StoreAdd(run, target, -1.0);
      return;
    case kAssignAllocate:
      RunAllocation(run, instruction);
      return;
    default:
      return;
  }
}

namespace {
void RunAction(ProgramInstance* run, const Instruction& instruction) {
  switch (instruction.actionKind) {
    case kActionCall:
      if (instruction.firstTree && instruction.firstTree->kind == kNodeCall)
        EvalInt<kOperandMode>(run, instruction.firstTree);
      return;
    case kActionMemory:
      RunMemoryOperation(run, instruction);
      return;
    case kActionMatrixMethod:
    case kActionVectorMethod:
      RunMethod(run, instruction.actionKind == kActionMatrixMethod, instruction.method,
                instruction.firstTree, instruction.secondTree);
      return;
    default:
      return;
  }
}

inline void ForStep(ProgramInstance* run, const Instruction& loop) {
  if (loop.counterOffset >= 0) {
    // The usual loop: an int variable counted by one.
    int32_t& value = CellAt(run, loop.counterOffset)->intValue;
    if (loop.step > 0) value = value == INT32_MAX ? INT32_MIN : value + 1;
    else value = value == INT32_MIN ? INT32_MIN : value - 1;
    return;
  }
  double step = loop.step;
  if (loop.stepTree) step *= EvalInt<kStatementMode>(run, loop.stepTree);
  StoreAdd(run, loop.firstTree, step);
}

// A comparison node's value from its operands' floats (== and != compare those as ints again).
bool CompareFloats(int kind, float left, float right) {
  switch (kind) {
    case kNodeEq: return FloatToInt(left) == FloatToInt(right);
    case kNodeNe: return FloatToInt(left) != FloatToInt(right);
    case kNodeLt: return left < right;
    case kNodeLe: return left <= right;
    case kNodeGt: return left > right;
    default: return left >= right;
  }
}

// The condition of an instruction (a for's third tree, an if's or a while's first), read in
// place for an int variable or an array's element against a literal, or an int variable against
// another: what the comparison's evaluator computes (of the variables' floats; == and != compare
// them as ints again).
[[gnu::always_inline]] inline bool Condition(ProgramInstance* run, const Instruction& instruction, const ExprNode* tree) {
  if (instruction.inPlaceTest == kTestRange) {
    const uint32_t value = static_cast<uint32_t>(CellAt(run, instruction.testedOffset)->intValue);
    return (value - static_cast<uint32_t>(instruction.testedLow) <= instruction.testedSpan) !=
           instruction.testedOutside;
  }
  if (instruction.inPlaceTest != kTestTwoVariables) {
    if (instruction.inPlaceTest != kTestElementRange) return EvalCondition(run, tree);
    const ValueCell* array = CellAt(run, instruction.testedOffset);
    const int32_t i = CellAt(run, instruction.comparedOffset)->intValue;
    const uint32_t value =
        static_cast<uint32_t>(i) < static_cast<uint32_t>(array->count) ? static_cast<uint32_t>(array->intArray[i]) : 0;
    return (value - static_cast<uint32_t>(instruction.testedLow) <= instruction.testedSpan) !=
           instruction.testedOutside;
  }
  const int32_t leftInt = CellAt(run, instruction.testedOffset)->intValue;
  const int32_t rightInt = CellAt(run, instruction.comparedOffset)->intValue;
  // Ints of at most 2^24 in magnitude are floats exactly: their order is the floats' order, read
  // from the comparison's orders without a branch on its kind.
  constexpr uint32_t kExact = 1u << 24;
  if (static_cast<uint32_t>(leftInt) + kExact <= 2 * kExact && static_cast<uint32_t>(rightInt) + kExact <= 2 * kExact) {
    const int order = (leftInt > rightInt) - (leftInt < rightInt) + 1;
    return (instruction.comparedOrders >> order) & 1;
  }
  return CompareFloats(instruction.comparedKind, static_cast<float>(leftInt), static_cast<float>(rightInt));
}
inline bool ForCondition(ProgramInstance* run, const Instruction& loop) {
  return Condition(run, loop, loop.thirdTree);
}

// Where a for's loop goes on from its next instruction: the variable steps, and the body runs
// again while the condition holds and the budget lasts.
inline const Instruction* AfterNext(ProgramInstance* run, const Instruction* code,
                                    const Instruction* at, const Instruction* end) {
  const int loop = at->pair;
  if (loop < 0) return at + 1;
  ForStep(run, code[loop]);
  if (!ForCondition(run, code[loop])) return at + 1;
  if ((budgetLeft -= at->loopLength) < 0) return end;
  return code + loop + 1;
}

// The value of a return instruction: an int variable or a literal read in place, or its tree.
inline int32_t ReturnedValue(ProgramInstance* run, const Instruction& retour) {
  return retour.valueOffset >= 0 ? CellAt(run, retour.valueOffset)->intValue
         : retour.returnsLiteral  ? retour.returnedLiteral
                                  : EvalInt<kOperandMode>(run, retour.firstTree);
}

int32_t SwitchTarget(ProgramInstance* run, const Instruction* code, int pc) {
  const Instruction& instruction = code[pc];
  int32_t value = EvalInt<kStatementMode>(run, instruction.firstTree);
  for (int16_t c : instruction.cases)
    if (EvalInt<kStatementMode>(run, code[c].firstTree) == value) return c + 1;
  return instruction.defaultCase >= 0 ? instruction.defaultCase + 1 : instruction.jump;
}
}  // namespace

void SetRunInstructionBudget(int64_t instructions) { runBudget = instructions; }
int64_t RunInstructionBudget() { return runBudget; }
uint64_t CutRunCount() { return cutRuns; }
uint64_t SpentRunInstructions() { return spentInstructions; }
uint64_t SeparateRunInstructions() { return separateSpent; }
void ChargeRunInstructions(int64_t instructions) { budgetLeft -= instructions; }

SeparateRuns::SeparateRuns(int64_t budgetPerRun)
    : budgetLeft_(budgetLeft),
      callDepth_(callDepth),
      cutRuns_(cutRuns),
      spentInstructions_(spentInstructions),
      separateBudget_(separateBudget) {
  callDepth = 0;
  if (budgetPerRun > 0) separateBudget = budgetPerRun;
}

SeparateRuns::~SeparateRuns() {
  separateSpent += spentInstructions - spentInstructions_;
  separateBudget = separateBudget_;
  budgetLeft = budgetLeft_;
  callDepth = callDepth_;
  cutRuns = cutRuns_;
  spentInstructions = spentInstructions_;
}

template <int Mode>
int32_t EvalIntAny(ProgramInstance* run, const ExprNode* node) {
  const ValueCell* cell = CellOf(run, node);
  switch (node->kind) {
    case kNodeIntLiteral:
      return node->index;
    case kNodeIntCell:
      return cell->intValue;
    case kNodeFloatCell:
      return FloatToInt(cell->floatValue);
    case kNodeAdd: {
      int32_t right = EvalInt<Mode>(run, node->right);
      return wrapping::Add(EvalInt<Mode>(run, node->left), right);
    }
    case kNodeSub: {
      int32_t left = EvalInt<Mode>(run, node->left);
      return wrapping::Sub(left, EvalInt<Mode>(run, node->right));
    }
    case kNodeMul: {
      if (Mode == kOperandMode) {
        int32_t left = EvalInt<Mode>(run, node->left);
        return wrapping::Mul(left, EvalInt<Mode>(run, node->right));
      }
      int32_t right = EvalInt<Mode>(run, node->right);
      return wrapping::Mul(EvalInt<Mode>(run, node->left), right);
    }
    case kNodeDiv: {
      int32_t divisor = EvalInt<Mode>(run, node->right);
      int32_t left = EvalInt<Mode>(run, node->left);
      if (divisor == 0) return Mode == kOperandMode ? 99999999 : 999999;
      return Quotient(left, divisor);
    }
    case kNodeMod: {
      int32_t left, divisor;
      if (Mode == kOperandMode) {
        left = EvalInt<Mode>(run, node->left);
        divisor = EvalInt<Mode>(run, node->right);
      } else {
        divisor = EvalInt<Mode>(run, node->right);
        left = EvalInt<Mode>(run, node->left);
      }
      return divisor == 0 ? 0 : Remainder(left, divisor);
    }
    case kNodeNeg:
      return wrapping::Neg(EvalInt<Mode>(run, node->left));
    case kNodeFloatLiteral:
      return FloatToInt(node->floatLiteral);
    case kNodeHostInt: {
      const int32_t* word = HostWord(run, node->index);
      return word ? LoadInt(word) : 0;
    }
    case kNodeHostFloat: {
      const int32_t* word = HostWord(run, node->index);
      return word ? FloatToInt(LoadFloat(word)) : 0;
    }
    case kNodeHostCInt:
      return node->entry->intVariable ? *node->entry->intVariable : 0;
    case kNodeHostCFloat:
      return node->entry->floatVariable ? FloatToInt(*node->entry->floatVariable) : 0;
    case kNodeHostCIntElement: {
      int32_t i = EvalInt<Mode>(run, node->next);
      const BuiltinEntry* entry = node->entry;
      return entry->intVariable && static_cast<uint32_t>(i) < static_cast<uint32_t>(entry->count)
                 ? entry->intVariable[i] : 0;
    }
    case kNodeHostCFloatElement: {
      int32_t i = EvalInt<Mode>(run, node->next);
      const BuiltinEntry* entry = node->entry;
      return entry->floatVariable &&
                     static_cast<uint32_t>(i) < static_cast<uint32_t>(entry->count)
                 ? FloatToInt(entry->floatVariable[i]) : 0;
    }
    case kNodeIntElement: {
      int32_t i = EvalInt<Mode>(run, node->next);
      return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count) ? cell->intArray[i] : 0;
    }
    case kNodeFloatElement: {
      int32_t i = EvalInt<Mode>(run, node->next);
      return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count)
                 ? FloatToInt(cell->floatArray[i]) : 0;
    }
    case kNodeChar: {
      int32_t i = EvalInt<Mode>(run, node->next);
      return cell->text && static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->textSize)
                 ? static_cast<uint8_t>(cell->text[i]) : 0;
    }
    case kNodeIntMember: {
      const int32_t* word = MemberWord<Mode>(run, node);
      return word ? LoadInt(word) : 0;
    }
    case kNodeFloatMember: {
      const int32_t* word = MemberWord<Mode>(run, node);
      return word ? FloatToInt(LoadFloat(word)) : 0;
    }
    case kNodeCall:
      return RunCallNode<Mode>(run, node);
    case kNodeMath: {
      if (node->index == 'U') {
        int32_t v = EvalInt<Mode>(run, node->next);
        return v < 0 ? wrapping::Neg(v) : v;
      }
      float x = Mode == kOperandMode ? static_cast<float>(EvalInt<Mode>(run, node->next))
                                     : EvalFloat<Mode>(run, node->next);
      return FloatToInt(static_cast<float>(MathOf(node->index, x)));
    }
    default:
      return 0;
  }
}

template <int Mode>
float EvalFloatAny(ProgramInstance* run, const ExprNode* node) {
  const ValueCell* cell = CellOf(run, node);
  switch (node->kind) {
    case kNodeIntLiteral:
      return static_cast<float>(node->index);
    case kNodeFloatLiteral:
      return node->floatLiteral;
    case kNodeIntCell:
      return static_cast<float>(cell->intValue);
    case kNodeFloatCell:
      return cell->floatValue;
    case kNodeAdd: {
      float right = EvalFloat<Mode>(run, node->right);
      return EvalFloat<Mode>(run, node->left) + right;
    }
    case kNodeSub: {
      float left = EvalFloat<Mode>(run, node->left);
      return left - EvalFloat<Mode>(run, node->right);
    }
    case kNodeMul: {
      float right = EvalFloat<Mode>(run, node->right);
      return EvalFloat<Mode>(run, node->left) * right;
    }
    case kNodeDiv: {
      float left = EvalFloat<Mode>(run, node->left);
      return left / EvalFloat<Mode>(run, node->right);
    }
    case kNodeMod: {
      int32_t left, divisor;
      if (Mode == kOperandMode) {
        left = EvalInt<Mode>(run, node->left);
        divisor = EvalInt<Mode>(run, node->right);
      } else {
        divisor = FloatToInt(EvalFloat<Mode>(run, node->right));
        if (divisor == 0) return 0.0f;
        left = FloatToInt(EvalFloat<Mode>(run, node->left));
      }
      return divisor == 0 ? 0.0f : static_cast<float>(Remainder(left, divisor));
    }
    case kNodeNeg:
      return -EvalFloat<Mode>(run, node->left);
    case kNodeHostInt: {
      const int32_t* word = HostWord(run, node->index);
      return word ? static_cast<float>(LoadInt(word)) : 0.0f;
    }
    case kNodeHostFloat: {
      const int32_t* word = HostWord(run, node->index);
      return word ? LoadFloat(word) : 0.0f;
    }
    case kNodeCall:
      return static_cast<float>(RunCallNode<Mode>(run, node));
    case kNodeIntElement: {
      int32_t i = EvalInt<Mode>(run, node->next);
      return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count)
                 ? static_cast<float>(cell->intArray[i]) : 0.0f;
    }
    case kNodeHostCInt:
    case kNodeHostCIntElement:
    case kNodeChar:
    case kNodeIntMember:
      return static_cast<float>(EvalInt<Mode>(run, node));
    case kNodeHostCFloat:
      return node->entry->floatVariable ? *node->entry->floatVariable : 0.0f;
    case kNodeHostCFloatElement: {
      int32_t i = EvalInt<Mode>(run, node->next);
      const BuiltinEntry* entry = node->entry;
      return entry->floatVariable &&
                     static_cast<uint32_t>(i) < static_cast<uint32_t>(entry->count)
                 ? entry->floatVariable[i] : 0.0f;
    }
    case kNodeFloatElement: {
      int32_t i = EvalInt<Mode>(run, node->next);
      return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count) ? cell->floatArray[i]
                                                                            : 0.0f;
    }
    case kNodeFloatMember: {
      const int32_t* word = MemberWord<Mode>(run, node);
      return word ? LoadFloat(word) : 0.0f;
    }
    case kNodeMath: {
      float x = EvalFloat<Mode>(run, node->next);
      if (node->index == 'U') return std::fabs(x);
      return static_cast<float>(MathOf(node->index, x));
    }
    default:
      return 0.0f;
  }
}

template int32_t EvalIntAny<kStatementMode>(ProgramInstance*, const ExprNode*);
template int32_t EvalIntAny<kOperandMode>(ProgramInstance*, const ExprNode*);
template float EvalFloatAny<kStatementMode>(ProgramInstance*, const ExprNode*);
template float EvalFloatAny<kOperandMode>(ProgramInstance*, const ExprNode*);

bool EvalConditionAny(ProgramInstance* run, const ExprNode* node) {
  switch (node->kind) {
    case kNodeAnd:
      return EvalCondition(run, node->left) && EvalCondition(run, node->right);
    case kNodeOr:
      return EvalCondition(run, node->left) || EvalCondition(run, node->right);
    case kNodeEq:
    case kNodeNe: {
      int32_t left = FloatToInt(EvalFloat<kStatementMode>(run, node->left));
      int32_t right = FloatToInt(EvalFloat<kStatementMode>(run, node->right));
      return (left == right) == (node->kind == kNodeEq);
    }
    case kNodeLt:
    case kNodeLe:
    case kNodeGt:
    case kNodeGe: {
      float left = EvalFloat<kStatementMode>(run, node->left);
      float right = EvalFloat<kStatementMode>(run, node->right);
      switch (node->kind) {
        case kNodeLt: return left < right;
        case kNodeLe: return left <= right;
        case kNodeGt: return left > right;
        default: return left >= right;
      }
    }
    default:
      return false;
  }
}

void StoreFloat(ProgramInstance* run, const ExprNode* target, float value) {
  if (!target) return;
  ValueCell* cell = CellOf(run, target);
  switch (target->kind) {
    case kNodeIntCell:
      cell->intValue = FloatToInt(value);
      return;
    case kNodeFloatCell:
      cell->floatValue = value;
      return;
    case kNodeIntElement: {
      int32_t i = EvalInt<kStatementMode>(run, target->next);
      if (static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count))
        cell->intArray[i] = FloatToInt(value);
      return;
    }
    default:
      WriteSlot(Locate(run, target), FloatToInt(value), value);
  }
}

void StoreAdd(ProgramInstance* run, const ExprNode* target, double delta) {
  if (target && target->kind == kNodeIntCell) {
    int32_t& value = CellOf(run, target)->intValue;
    value = DoubleToInt(value + delta);
    return;
  }
  Slot slot = Locate(run, target);
  if (!slot.at) return;
  if (slot.type == 1) {
    WriteSlot(slot, DoubleToInt(LoadInt(slot.at) + delta), 0.0f);
  } else if (slot.type == 2) {
    WriteSlot(slot, 0, static_cast<float>(LoadFloat(slot.at) + delta));
  } else {
    WriteSlot(slot, DoubleToInt(static_cast<uint8_t>(*static_cast<char*>(slot.at)) + delta), 0.0f);
  }
}

void StoreInt(ProgramInstance* run, const ExprNode* target, int32_t value) {
  WriteSlot(Locate(run, target), value, static_cast<float>(value));
}

int32_t* StructInstance(ProgramInstance* run, const ExprNode* node, int32_t* wordsLeft) {
  const ValueCell* cell = CellOf(run, node);
  int32_t instance = node->next ? EvalInt<kOperandMode>(run, node->next) : 0;
  int64_t base = static_cast<int64_t>(instance) * node->index;
  if (instance < 0 || !cell->intArray || base + node->index > cell->words) return nullptr;
  *wordsLeft = cell->words - static_cast<int32_t>(base);
  return cell->intArray + base;
}

template <int Mode>
int32_t RunCallNode(ProgramInstance* run, const ExprNode* call) {
  ScriptFunction* callee = call->callee;
  // Arguments are evaluated in the caller before the callee's cells are rebound.
  struct Bound {
    int32_t intValue;
    float floatValue;
    int32_t* storage;
    int32_t words;
  } bound[kMaxParams];
  int count = 0;
  for (const ExprNode* argument = call->next; argument && count < kMaxParams;
       argument = argument->next, ++count) {
    Bound& b = bound[count];
    b = Bound{0, 0.0f, nullptr, 0};
    if (argument->paramType == kCellInt) b.intValue = EvalInt<Mode>(run, argument->right);
    else if (argument->paramType == kCellFloat)
      b.floatValue = EvalFloat<Mode>(run, argument->right);
    else if (argument->paramType == kCellStruct && argument->left)
      b.storage = StructInstance(run, argument->left, &b.words);
  }
  // A built-in's cells are empty between calls (linking empties them, every call empties what it
  // filled), so only those of its parameters and of the arguments need clearing.
  const int cleared = callee->native ? (count > callee->paramCount ? count : callee->paramCount)
                                     : callee->paramCount;
  ValueCell* const cells = run->cells + callee->paramBase;
  for (int k = 0; k < cleared; ++k) {
    ValueCell& cell = cells[k];
    cell.intValue = 0;
    cell.floatValue = 0.0f;
    cell.text = kEmptyParameterText;
    cell.textSize = 0;
  }
  const ExprNode* argument = call->next;
  for (int k = 0; k < count; ++k, argument = argument->next) {
    ValueCell& cell = cells[k];
    switch (argument->paramType) {
      case kCellInt:
        cell.intValue = bound[k].intValue;
        break;
      case kCellFloat:
        cell.floatValue = bound[k].floatValue;
        break;
      case kCellString: {
        char* text = StringPoolTakeRecycling();
        size_t length = argument->text.size() < kPoolStringBytes - 1 ? argument->text.size()
                                                                     : kPoolStringBytes - 1;
        std::memcpy(text, argument->text.data(), length);
        text[length] = 0;
        cell.text = text;
        cell.textSize = kPoolStringBytes;
        break;
      }
      case kCellStruct:
        if (bound[k].storage) {
          cell.intArray = bound[k].storage;
          cell.floatArray = reinterpret_cast<float*>(bound[k].storage);
          cell.words = bound[k].words;
          cell.count = 1;
        }
        break;
      default:
        break;
    }
  }
  if (!callee->native) return callee->ExecuteScript(run);
  const int result = callee->handler ? callee->handler(cells) : 0;
  EmptyNativeCells(cells, cleared);
  return result;
}

template int32_t RunCallNode<kStatementMode>(ProgramInstance*, const ExprNode*);
template int32_t RunCallNode<kOperandMode>(ProgramInstance*, const ExprNode*);


int ScriptFunction::Run(void* record) const {
  ProgramInstance* own = program ? program->OwnInstanceIfLinked() : nullptr;
  return own ? Run(*own, record) : 0;
}

int ScriptFunction::Run(ProgramInstance& instance, void* record) const {
  instance.hostRecord = record;
  instance.hostInt = static_cast<int32_t*>(record);
  return Execute(&instance);
}

int ScriptFunction::Execute(ProgramInstance* run) const {
  if (native) {
    ValueCell* cells = run->cells + paramBase;
    int result = handler ? handler(cells) : 0;
    EmptyNativeCells(cells, kMaxParams);
    return result;
  }
  return ExecuteScript(run);
}

namespace {
// What a nested call of a compiled function does before its code runs: the call charged, and
// the value when it ends there (the budget spent, or its opening test returning). False when
// its code is to run.
[[gnu::always_inline]] inline bool EndsOnEntry(const ScriptFunction& function, ProgramInstance* run, int32_t* value) {
  // The budget is charged with the length of every function entered and of every loop body
  // run again: never less than the instructions that actually run.
  // Each counter is read once and written back, so that nested runs do not chain
  // read-modify-writes through memory.
  const int64_t left = budgetLeft - (function.instructionCount + 1);
  budgetLeft = left;
  if (left < 0) {
    ClearParameters(&function, run);
    *value = 0;
    return true;
  }
  if (function.opensWithReturn) {
    // What the code would do once charged: test, and return the value.
    const Instruction& test = function.instructions[0];
    const uint32_t tested = static_cast<uint32_t>(CellAt(run, test.testedOffset)->intValue);
    if ((tested - static_cast<uint32_t>(test.testedLow) <= test.testedSpan) != test.testedOutside) {
      const Instruction& retour = function.instructions[1];
      *value = retour.returnsLiteral ? retour.returnedLiteral : CellAt(run, retour.valueOffset)->intValue;
      return true;
    }
  }
  return false;
}
}  // namespace

int ScriptFunction::ExecuteScript(ProgramInstance* run) const {
  if (!compiled) return 0;
  const int depth = callDepth;
  if (depth > 0 && depth < kMaxCallDepth) {
    // A nested call, the usual one.
    int32_t value;
    if (EndsOnEntry(*this, run, &value)) return value;
    return registerCode.empty() ? RunCode(run, depth, 0) : RunRegisterCode(run, depth, 0);
  }
  // A top-level run, or a call nested too deeply.
  const int64_t top = depth == 0 ? TopRunBudget() : 0;
  const int64_t left = depth == 0 ? top - (instructionCount + 1) : -1;
  budgetLeft = left;
  if (left < 0) {
    if (depth == 0) {
      ++cutRuns;
      spentInstructions += static_cast<uint64_t>(top);
    }
    ClearParameters(this, run);
    return 0;
  }
  return registerCode.empty() ? RunCode(run, depth, top) : RunRegisterCode(run, depth, top);
}

namespace {
// What a run of a function's code does first: one call deeper, the locals at their start values.
inline void EnterCode(const ScriptFunction& function, ProgramInstance* run, int depth) {
  callDepth = depth + 1;
  char* const cellBytes = reinterpret_cast<char*>(run->cells);
  for (const ScriptFunction::LocalStart& start : function.localStarts)
    std::memcpy(cellBytes + start.byteOffset, &start.bits, 4);
  for (const ScriptFunction::ArrayStart& start : function.arrayStarts) {
    ValueCell& cell = run->cells[start.cell];
    if (cell.intArray) std::memcpy(cell.intArray, start.values, static_cast<size_t>(start.bytes));
  }
}

// What it does last: back to the caller's depth, a top-level run's spending counted, the
// parameters cleared. The value returned (0 once the budget is spent).
inline int LeaveCode(const ScriptFunction& function, ProgramInstance* run, int depth, int64_t top, int result) {
  if (budgetLeft < 0) result = 0;
  callDepth = depth;
  if (depth == 0) {
    if (budgetLeft < 0) ++cutRuns;
    spentInstructions += static_cast<uint64_t>(top - (budgetLeft > 0 ? budgetLeft : 0));
  }
  ClearParameters(&function, run);
  return result;
}
}  // namespace

// Out of line, so that a call that returns at its opening test does not pay for the code's
// registers; on a cache line of its own start, so that the instruction loop's branches keep their
// places in the lines whatever code around it grows or shrinks.
[[gnu::noinline, gnu::aligned(64)]] int ScriptFunction::RunCode(ProgramInstance* run, int depth, int64_t top) const {
  EnterCode(*this, run, depth);
  int result = 0;
  const Instruction* const code = instructions.data();
  // The compiled code's last instruction, of kind 0, ends the run: every jump out of the code
  // as written lands on it.
  const Instruction* const end = code + instructions.size() - 1;
  const Instruction* at = code;
  // Each instruction goes on to the next through a jump of its own (the processor predicts each
  // of them from where it stands, not all of them from one switch). Every kind is below 16.
  static const void* const kKinds[16] = {
      &&finished, &&operation, &&condition, &&retour,    &&action, &&other,
      &&forStart, &&next,      &&switchOf,  &&jump,      &&other,  &&other,
      &&jump,     &&condition, &&endWhile,  &&other};
#define NEXT_INSTRUCTION goto* kKinds[at->kind & 15]
  NEXT_INSTRUCTION;
operation:
  // Assignments often follow one another: they run without going back to the dispatch.
  do {
    at->assign(run, *at);
    ++at;
  } while (at->kind == TYPE_OPERATION);
  // A loop body that ends with them goes round without the dispatch too.
  if (at->kind == TYPE_NEXT) at = AfterNext(run, code, at, end);
  NEXT_INSTRUCTION;
condition:  // if and while
  at = Condition(run, *at, at->firstTree) ? at + 1 : code + at->jump;
  NEXT_INSTRUCTION;
endWhile: {
  const int loop = at->pair;
  if (loop >= 0 && Condition(run, code[loop], code[loop].firstTree)) {
    if ((budgetLeft -= at->loopLength) < 0) goto finished;
    at = code + loop + 1;
  } else {
    ++at;
  }
  NEXT_INSTRUCTION;
}
forStart:
  if (at->firstTree) StoreInt(run, at->firstTree, EvalInt<kStatementMode>(run, at->secondTree));
  at = ForCondition(run, *at) ? at + 1 : code + at->jump;
  NEXT_INSTRUCTION;
next:
  at = AfterNext(run, code, at, end);
  NEXT_INSTRUCTION;
action:
  RunAction(run, *at);
  if (budgetLeft < 0) goto finished;
  ++at;
  NEXT_INSTRUCTION;
retour:
  result = ReturnedValue(run, *at);
  goto finished;
switchOf:
  at = code + SwitchTarget(run, code, static_cast<int>(at - code));
  NEXT_INSTRUCTION;
jump:  // else and break
  at = code + at->jump;
  NEXT_INSTRUCTION;
other:  // closers, case and default labels
  ++at;
  NEXT_INSTRUCTION;
#undef NEXT_INSTRUCTION
finished:
  return LeaveCode(*this, run, depth, top, result);
}

namespace {
inline int32_t IntAt(const char* cells, int32_t offset) { return LoadInt(cells + offset); }
inline float FloatAt(const char* cells, int32_t offset) { return LoadFloat(cells + offset); }
inline float IntAsFloatAt(const char* cells, int32_t offset) { return static_cast<float>(LoadInt(cells + offset)); }
inline void Put(char* cells, int32_t offset, int32_t value) { std::memcpy(cells + offset, &value, 4); }
inline void Put(char* cells, int32_t offset, float value) { std::memcpy(cells + offset, &value, 4); }

// Whether a compare of two int words jumps: ints of at most 2^24 in magnitude are floats exactly,
// their order the ints' order; others are compared as the floats they convert to.
inline bool IntCompareJumps(int32_t left, int32_t right, const RegisterOp& op) {
  constexpr uint32_t kExact = 1u << 24;
  if (static_cast<uint32_t>(left) + kExact <= 2 * kExact && static_cast<uint32_t>(right) + kExact <= 2 * kExact) {
    const int order = (left > right) - (left < right) + 1;
    return (op.orders >> order) & 1;
  }
  return CompareFloats(op.compare, static_cast<float>(left), static_cast<float>(right)) == static_cast<bool>(op.jumpWhen);
}
inline bool IntCompareJumps(const char* cells, const RegisterOp& op) {
  return IntCompareJumps(IntAt(cells, op.a), IntAt(cells, op.b), op);
}

// The int array element of a register operation: a's cell, index b; null outside the array.
inline const ValueCell* ElementCell(const char* cells, const RegisterOp& op, int32_t* index) {
  const ValueCell* cell = reinterpret_cast<const ValueCell*>(cells + op.a);
  *index = IntAt(cells, op.b);
  return static_cast<uint32_t>(*index) < static_cast<uint32_t>(cell->count) ? cell : nullptr;
}

// The int of a host field; 0 outside the record.
inline int32_t HostIntAt(const ProgramInstance* run, int32_t field) {
  const int32_t* word = HostWord(run, field);
  return word ? LoadInt(word) : 0;
}
inline void PutHostInt(const ProgramInstance* run, int32_t field, int32_t value) {
  if (int32_t* word = HostWord(run, field)) std::memcpy(word, &value, 4);
}

// The built-in of a register operation called with its int words as arguments, as a call node
// binds them: the built-in's cells are empty between calls, so only the arguments are written,
// and only their values emptied again after.
inline int32_t CallNative(ProgramInstance* run, const char* cells, const RegisterOp& op, int count) {
  const ScriptFunction* callee = op.callee;
  ValueCell* const parameters = run->cells + callee->paramBase;
  if (count > 0) parameters[0].intValue = IntAt(cells, op.a);
  if (count > 1) parameters[1].intValue = IntAt(cells, op.b);
  if (count > 2) parameters[2].intValue = IntAt(cells, op.c);
  const int32_t result = callee->handler ? callee->handler(parameters) : 0;
  if (count > 0) parameters[0].intValue = 0;
  if (count > 1) parameters[1].intValue = 0;
  if (count > 2) parameters[2].intValue = 0;
  return result;
}

// Binds the parameters of the script function of a register operation to its int words as a
// call node binds them: every word is read before any parameter is bound (a word may be one).
inline void BindScriptCall(ProgramInstance* run, const char* cells, const RegisterOp& op, int count) {
  const ScriptFunction* callee = op.callee;
  const int32_t first = count > 0 ? IntAt(cells, op.a) : 0;
  const int32_t second = count > 1 ? IntAt(cells, op.b) : 0;
  const int32_t third = count > 2 ? IntAt(cells, op.c) : 0;
  ValueCell* const parameters = run->cells + callee->paramBase;
  if (count > 0) {
    parameters[0].intValue = first;
    parameters[0].floatValue = 0.0f;
  }
  if (count > 1) {
    parameters[1].intValue = second;
    parameters[1].floatValue = 0.0f;
  }
  if (count > 2) {
    parameters[2].intValue = third;
    parameters[2].floatValue = 0.0f;
  }
  EmptyOtherParameters(callee, parameters, count);
}

// Script calls that one run of register code makes in its own loop, as frames of the callers; a
// deeper call runs through ExecuteScript.
constexpr int kRegisterFrames = 32;
struct RegisterFrame {
  const ScriptFunction* function;
  const RegisterOp* call;  // the caller's call operation, which takes the value
  int depth;
};
// A call of a register operation with count int words as arguments, run nested.
inline int32_t CallNested(ProgramInstance* run, const char* cells, const RegisterOp& op, int count) {
  if (op.callee->native) return CallNative(run, cells, op, count);
  BindScriptCall(run, cells, op, count);
  return op.callee->ExecuteScript(run);
}
}  // namespace

// The register code runs as the instruction loop does: the same set-up, charges and end. A call of
// a script function with register code does what ExecuteScript does for it, but runs its code in
// this loop: the caller waits as a frame, and takes the value when the callee's run ends.
[[gnu::noinline, gnu::aligned(64)]] int ScriptFunction::RunRegisterCode(ProgramInstance* run, int depth, int64_t top) const {
  EnterCode(*this, run, depth);
  char* const cells = reinterpret_cast<char*>(run->cells);
  int result = 0;
  int32_t value = 0;  // what a script call gives its operation
  int32_t held = 0;   // the first of two calls compared
  const ScriptFunction* function = this;
  int functionDepth = depth;
  const RegisterOp* op = registerCode.data();
  RegisterFrame frames[kRegisterFrames];
  int frameCount = 0;
  static const void* const kCodes[kRegCodeCount] = {
      &&finished, &&jump, &&jumpIntCompare, &&jumpCompare, &&jumpTest,
      &&addFII, &&addFIF, &&addFFI, &&addFFF, &&subFII, &&subFIF, &&subFFI, &&subFFF,
      &&mulFII, &&mulFIF, &&mulFFI, &&mulFFF, &&divFII, &&divFIF, &&divFFI, &&divFFF,
      &&negFI, &&negFF, &&addI, &&subI, &&mulI, &&negI, &&floatToInt, &&intElement, &&floatElement,
      &&treeInt, &&treeFloat, &&treeToIntCell, &&storeIntCellF, &&storeIntCellI,
      &&storeFloatCellF, &&storeFloatCellI, &&storeIntElementF, &&storeIntElementI, &&setIntCell,
      &&addToIntCell, &&incrementIntCell, &&decrementIntCell, &&assignment, &&action, &&loopBack,
      &&retour, &&retourTree, &&intElementToIntCell, &&jumpElementIntCompare, &&nextIntLoop,
      &&returnUnlessIntCompare, &&nativeCall, &&nativeCallToIntCell, &&nativeCallStatement, &&scriptCall,
      &&scriptCall, &&scriptCall, &&hostInt, &&hostIntToIntCell, &&jumpHostIntCompare, &&storeHostIntF,
      &&storeHostIntI, &&intElementAddF, &&intElementAddToIntCell, &&addFIFToIntCell, &&mulAddI, &&holdCall,
      &&jumpHeldCallCompare, &&storeIntCellFJumpIntCompare, &&setIntCellJumpIntCompare,
      &&intElementToIntCellJumpIntCompare, &&storeIntElementIJumpIntCompare, &&jumpNativeCallIntCompare,
      &&nativeCallWordsStatement};
  static_assert(kRegCodeCount == 75, "one entry per register operation");
  // The most frequent operations (the compares of ints, of an int element, and a built-in's call
  // into an int variable) are reached by tests before the jump through the table: the processor
  // guesses a test from the branches taken before it, far better than the table's one jump per
  // site.
#define NEXT_OP                                                             \
  do {                                                                      \
    if (op->code == kRegJumpIntCompare) goto jumpIntCompare;               \
    if (op->code == kRegNativeCallToIntCell) goto nativeCallToIntCell;     \
    if (op->code == kRegJumpElementIntCompare) goto jumpElementIntCompare; \
    goto* kCodes[op->code];                                                 \
  } while (0)
#define GO_ON \
  ++op;       \
  NEXT_OP
#define FLOAT_OPERATION(label, readA, readB, operator) \
  label:                                              \
  Put(cells, op->d, readA(cells, op->a) operator readB(cells, op->b)); \
  GO_ON;
  NEXT_OP;
jump:
  op = op + op->jump;
  NEXT_OP;
jumpIntCompare:
  op = IntCompareJumps(cells, *op) ? op + op->jump : op + 1;
  NEXT_OP;
jumpCompare: {
  const float left = op->aInt ? IntAsFloatAt(cells, op->a) : FloatAt(cells, op->a);
  const float right = op->bInt ? IntAsFloatAt(cells, op->b) : FloatAt(cells, op->b);
  op = CompareFloats(op->compare, left, right) == static_cast<bool>(op->jumpWhen) ? op + op->jump : op + 1;
  NEXT_OP;
}
jumpTest:
  op = op->test(run, op->tree) == static_cast<bool>(op->jumpWhen) ? op + op->jump : op + 1;
  NEXT_OP;
FLOAT_OPERATION(addFII, IntAsFloatAt, IntAsFloatAt, +)
FLOAT_OPERATION(addFIF, IntAsFloatAt, FloatAt, +)
FLOAT_OPERATION(addFFI, FloatAt, IntAsFloatAt, +)
FLOAT_OPERATION(addFFF, FloatAt, FloatAt, +)
FLOAT_OPERATION(subFII, IntAsFloatAt, IntAsFloatAt, -)
FLOAT_OPERATION(subFIF, IntAsFloatAt, FloatAt, -)
FLOAT_OPERATION(subFFI, FloatAt, IntAsFloatAt, -)
FLOAT_OPERATION(subFFF, FloatAt, FloatAt, -)
FLOAT_OPERATION(mulFII, IntAsFloatAt, IntAsFloatAt, *)
FLOAT_OPERATION(mulFIF, IntAsFloatAt, FloatAt, *)
FLOAT_OPERATION(mulFFI, FloatAt, IntAsFloatAt, *)
FLOAT_OPERATION(mulFFF, FloatAt, FloatAt, *)
FLOAT_OPERATION(divFII, IntAsFloatAt, IntAsFloatAt, /)
FLOAT_OPERATION(divFIF, IntAsFloatAt, FloatAt, /)
FLOAT_OPERATION(divFFI, FloatAt, IntAsFloatAt, /)
FLOAT_OPERATION(divFFF, FloatAt, FloatAt, /)
negFI:
  Put(cells, op->d, -IntAsFloatAt(cells, op->a));
  GO_ON;
negFF:
  Put(cells, op->d, -FloatAt(cells, op->a));
  GO_ON;
addI:
  Put(cells, op->d, wrapping::Add(IntAt(cells, op->a), IntAt(cells, op->b)));
  GO_ON;
subI:
  Put(cells, op->d, wrapping::Sub(IntAt(cells, op->a), IntAt(cells, op->b)));
  GO_ON;
mulI:
  Put(cells, op->d, wrapping::Mul(IntAt(cells, op->a), IntAt(cells, op->b)));
  GO_ON;
negI:
  Put(cells, op->d, wrapping::Neg(IntAt(cells, op->a)));
  GO_ON;
floatToInt:
  Put(cells, op->d, FloatToInt(FloatAt(cells, op->a)));
  GO_ON;
intElement: {
  int32_t i;
  const ValueCell* cell = ElementCell(cells, *op, &i);
  Put(cells, op->d, cell ? cell->intArray[i] : 0);
  GO_ON;
}
floatElement: {
  int32_t i;
  const ValueCell* cell = ElementCell(cells, *op, &i);
  Put(cells, op->d, cell ? cell->floatArray[i] : 0.0f);
  GO_ON;
}
treeInt:
  Put(cells, op->d, op->intEval(run, op->tree));
  GO_ON;
treeFloat:
  Put(cells, op->d, op->floatEval(run, op->tree));
  GO_ON;
treeToIntCell:
  Put(cells, op->d, FloatToInt(op->floatEval(run, op->tree)));
  GO_ON;
storeIntCellF:
  Put(cells, op->d, FloatToInt(FloatAt(cells, op->a)));
  GO_ON;
storeIntCellI:
  Put(cells, op->d, FloatToInt(IntAsFloatAt(cells, op->a)));
  GO_ON;
storeFloatCellF:
  Put(cells, op->d, FloatAt(cells, op->a));
  GO_ON;
storeFloatCellI:
  Put(cells, op->d, IntAsFloatAt(cells, op->a));
  GO_ON;
storeIntElementF:
storeIntElementI: {
  // The value first, then where it goes.
  const int32_t value = FloatToInt(op->code == kRegStoreIntElementI ? IntAsFloatAt(cells, op->a) : FloatAt(cells, op->a));
  ValueCell* cell = reinterpret_cast<ValueCell*>(cells + op->d);
  const int32_t i = IntAt(cells, op->b);
  if (static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count)) cell->intArray[i] = value;
  GO_ON;
}
setIntCell:
  Put(cells, op->d, IntAt(cells, op->a));
  GO_ON;
addToIntCell: {
  const double delta = op->aInt ? IntAsFloatAt(cells, op->a) : FloatAt(cells, op->a);
  Put(cells, op->d, DoubleToInt(IntAt(cells, op->d) + (op->jump > 0 ? delta : -delta)));
  GO_ON;
}
incrementIntCell: {
  const int32_t value = IntAt(cells, op->d);
  Put(cells, op->d, value == INT32_MAX ? INT32_MIN : value + 1);
  GO_ON;
}
decrementIntCell: {
  const int32_t value = IntAt(cells, op->d);
  Put(cells, op->d, value == INT32_MIN ? INT32_MIN : value - 1);
  GO_ON;
}
assignment:
  op->instruction->assign(run, *op->instruction);
  GO_ON;
action:
  RunAction(run, *op->instruction);
  if (budgetLeft < 0) goto finished;
  GO_ON;
loopBack:
  if ((budgetLeft -= op->b) < 0) goto finished;
  op = op + op->jump;
  NEXT_OP;
retour:
  result = IntAt(cells, op->a);
  goto finished;
retourTree:
  result = op->intEval(run, op->tree);
  goto finished;
intElementToIntCell: {
  int32_t i;
  const ValueCell* cell = ElementCell(cells, *op, &i);
  Put(cells, op->d, FloatToInt(static_cast<float>(cell ? cell->intArray[i] : 0)));
  GO_ON;
}
jumpElementIntCompare: {
  int32_t i;
  const ValueCell* cell = ElementCell(cells, *op, &i);
  op = IntCompareJumps(cell ? cell->intArray[i] : 0, IntAt(cells, op->c), *op) ? op + op->jump : op + 1;
  NEXT_OP;
}
nextIntLoop: {
  const int32_t value = IntAt(cells, op->d);
  Put(cells, op->d, value == INT32_MAX ? INT32_MIN : value + 1);
  if (IntCompareJumps(cells, *op)) {
    ++op;
    NEXT_OP;
  }
  if ((budgetLeft -= op->c) < 0) goto finished;
  op = op + op->jump;
  NEXT_OP;
}
returnUnlessIntCompare:
  if (IntCompareJumps(cells, *op)) {
    op = op + op->jump;
    NEXT_OP;
  }
  result = IntAt(cells, op->c);
  goto finished;
nativeCall:
  Put(cells, op->d, CallNative(run, cells, *op, op->compare));
  GO_ON;
nativeCallToIntCell:
  Put(cells, op->d, FloatToInt(static_cast<float>(CallNative(run, cells, *op, op->compare))));
  GO_ON;
nativeCallStatement:
  CallNative(run, cells, *op, op->compare);
  if (budgetLeft < 0) goto finished;
  GO_ON;
scriptCall: {
  const ScriptFunction* callee = op->callee;
  BindScriptCall(run, cells, *op, op->compare);
  const int calleeDepth = callDepth;
  if (!callee->compiled || callee->registerCode.empty() || frameCount == kRegisterFrames || calleeDepth <= 0 ||
      calleeDepth >= kMaxCallDepth) {
    value = callee->ExecuteScript(run);
    goto scriptCallValue;
  }
  if (EndsOnEntry(*callee, run, &value)) goto scriptCallValue;
  frames[frameCount++] = RegisterFrame{function, op, functionDepth};
  function = callee;
  functionDepth = calleeDepth;
  EnterCode(*callee, run, calleeDepth);
  op = callee->registerCode.data();
  NEXT_OP;
}
hostInt:
  Put(cells, op->d, HostIntAt(run, op->a));
  GO_ON;
hostIntToIntCell:
  Put(cells, op->d, FloatToInt(static_cast<float>(HostIntAt(run, op->a))));
  GO_ON;
jumpHostIntCompare:
  op = IntCompareJumps(HostIntAt(run, op->a), IntAt(cells, op->c), *op) ? op + op->jump : op + 1;
  NEXT_OP;
storeHostIntF:
  PutHostInt(run, op->d, FloatToInt(FloatAt(cells, op->a)));
  GO_ON;
storeHostIntI:
  PutHostInt(run, op->d, FloatToInt(IntAsFloatAt(cells, op->a)));
  GO_ON;
intElementAddF: {
  int32_t i;
  const ValueCell* cell = ElementCell(cells, *op, &i);
  Put(cells, op->d, static_cast<float>(cell ? cell->intArray[i] : 0) + FloatAt(cells, op->c));
  GO_ON;
}
intElementAddToIntCell: {
  int32_t i;
  const ValueCell* cell = ElementCell(cells, *op, &i);
  Put(cells, op->d, FloatToInt(static_cast<float>(cell ? cell->intArray[i] : 0) + FloatAt(cells, op->c)));
  GO_ON;
}
addFIFToIntCell:
  Put(cells, op->d, FloatToInt(IntAsFloatAt(cells, op->a) + FloatAt(cells, op->b)));
  GO_ON;
mulAddI:
  Put(cells, op->d, wrapping::Add(wrapping::Mul(IntAt(cells, op->a), IntAt(cells, op->b)), IntAt(cells, op->c)));
  GO_ON;
holdCall:
  held = CallNested(run, cells, *op, op->compare);
  GO_ON;
nativeCallWordsStatement: {
  // As CallNative, over the function's words.
  const int32_t* const words = function->registerWords.data() + op->e;
  const int count = op->compare;
  ValueCell* const parameters = run->cells + op->callee->paramBase;
  for (int k = 0; k < count; ++k) parameters[k].intValue = IntAt(cells, words[k]);
  if (op->callee->handler) op->callee->handler(parameters);
  for (int k = 0; k < count; ++k) parameters[k].intValue = 0;
  if (budgetLeft < 0) goto finished;
  GO_ON;
}
jumpHeldCallCompare: {
  const int32_t right = CallNested(run, cells, *op, op->aInt);
  op = IntCompareJumps(held, right, *op) ? op + op->jump : op + 1;
  NEXT_OP;
}
storeIntCellFJumpIntCompare:
  Put(cells, op->d, FloatToInt(FloatAt(cells, op->a)));
  op = IntCompareJumps(IntAt(cells, op->e), IntAt(cells, op->c), *op) ? op + op->jump : op + 1;
  NEXT_OP;
setIntCellJumpIntCompare:
  Put(cells, op->d, IntAt(cells, op->a));
  op = IntCompareJumps(IntAt(cells, op->e), IntAt(cells, op->c), *op) ? op + op->jump : op + 1;
  NEXT_OP;
intElementToIntCellJumpIntCompare: {
  int32_t i;
  const ValueCell* cell = ElementCell(cells, *op, &i);
  Put(cells, op->d, FloatToInt(static_cast<float>(cell ? cell->intArray[i] : 0)));
  op = IntCompareJumps(IntAt(cells, op->e), IntAt(cells, op->c), *op) ? op + op->jump : op + 1;
  NEXT_OP;
}
storeIntElementIJumpIntCompare: {
  // The element written is the element compared: the value stored, or 0 outside the array.
  const int32_t stored = FloatToInt(IntAsFloatAt(cells, op->a));
  ValueCell* cell = reinterpret_cast<ValueCell*>(cells + op->d);
  const int32_t i = IntAt(cells, op->b);
  int32_t element = 0;
  if (static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count)) element = cell->intArray[i] = stored;
  op = IntCompareJumps(element, IntAt(cells, op->c), *op) ? op + op->jump : op + 1;
  NEXT_OP;
}
jumpNativeCallIntCompare: {
  const int32_t called = CallNative(run, cells, *op, op->bInt);
  op = IntCompareJumps(called, IntAt(cells, op->e), *op) ? op + op->jump : op + 1;
  NEXT_OP;
}
scriptCallValue:
  if (op->code == kRegScriptCall) {
    Put(cells, op->d, value);
  } else if (op->code == kRegScriptCallToIntCell) {
    Put(cells, op->d, FloatToInt(static_cast<float>(value)));
  } else if (budgetLeft < 0) {
    goto finished;
  }
  GO_ON;
#undef FLOAT_OPERATION
#undef GO_ON
#undef NEXT_OP
finished:
  if (frameCount > 0) {
    // A callee's run ended: its caller goes on with the value.
    value = LeaveCode(*function, run, functionDepth, 0, result);
    result = 0;
    const RegisterFrame& caller = frames[--frameCount];
    function = caller.function;
    functionDepth = caller.depth;
    op = caller.call;
    goto scriptCallValue;
  }
  return LeaveCode(*this, run, depth, top, result);
}
