// Evaluation of trees in the running function, and the stores through target trees.
// Two evaluation modes share one tree: the statement mode (assignments, conditions, switch
// and for values, calls inside them) and the operand mode (return values and the arguments
// of call statements), which differ only where the language says so: an int division by
// zero (999999 against 99999999), the order in which operands are evaluated, the remainder
// in float arithmetic and the argument of a maths function in int arithmetic.
#pragma once

#include <climits>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "server/script/program.h"
#include "server/script/trees.h"


enum EvalMode { kStatementMode = 0, kOperandMode = 1 };

// How an assignment instruction changes its target (Instruction::method).
enum AssignKind : uint8_t {
  kAssignSet = 0,
  kAssignAdd,
  kAssignIncrement,
  kAssignSubtract,
  kAssignDecrement,
  kAssignAllocate,   // s=malloc(n); of a string variable
};

// Text arguments travel in 1,024 strings of 128 bytes of the running thread, taken in turn.
constexpr int kPoolStrings = 1024;
constexpr int kPoolStringBytes = 128;
char* StringPoolTakeRecycling();
void StringPoolReset();

// Truncation toward zero; not finite or outside the int range gives -2147483648.
// The processor's truncating conversions give exactly that: -2147483648 for what they cannot
// convert.
inline int32_t FloatToInt(float value) {
#if defined(__SSE2__)
  return _mm_cvttss_si32(_mm_set_ss(value));
#else
  if (value >= -2147483648.0f && value < 2147483648.0f) return static_cast<int32_t>(value);
  return INT32_MIN;
#endif
}
inline int32_t DoubleToInt(double value) {
#if defined(__SSE2__)
  return _mm_cvttsd_si32(_mm_set_sd(value));
#else
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
  return INT32_MIN;
#endif
}

// The instance cell at a byte offset, and the one a node names.
inline ValueCell* CellAt(ProgramInstance* run, int32_t offset) {
  return reinterpret_cast<ValueCell*>(reinterpret_cast<char*>(run->cells) + offset);
}
inline ValueCell* CellOf(ProgramInstance* run, const ExprNode* node) {
  return CellAt(run, node->cellOffset);
}

// Every node carries its evaluators: the general ones, or after SpecialiseTree ones made for
// its shape (an operation on leaves reads them in place). Both compute the same values.
template <int Mode>
inline int32_t EvalInt(ProgramInstance* run, const ExprNode* node) {
  return node->intEval[Mode](run, node);
}
template <int Mode>
inline float EvalFloat(ProgramInstance* run, const ExprNode* node) {
  return node->floatEval[Mode](run, node);
}
inline bool EvalCondition(ProgramInstance* run, const ExprNode* node) {
  return node->test(run, node);
}
// Chooses the evaluators of every node of the tree (and of the trees it links to).
void SpecialiseTree(ExprNode* tree);

void StoreFloat(ProgramInstance* run, const ExprNode* target, float value);
void StoreAdd(ProgramInstance* run, const ExprNode* target, double delta);
void StoreInt(ProgramInstance* run, const ExprNode* target, int32_t value);

// How an assignment instruction runs: a step made for the common shapes of its target and
// operator, or the general one.
// Sets Instruction::assign and the cell offsets its step reads in place.
void ChooseAssignment(Instruction& instruction);
void RunAnyAssignment(ProgramInstance* run, const Instruction& instruction);
// Finds what a for instruction's loop can read in place (Instruction::counter, testedValue).
void ChooseLoopShape(Instruction& loop);
// Finds whether an if's or a while's condition can be read in place (Instruction::testedOffset).
void ChooseConditionShape(Instruction& condition);
// Finds whether a return's value is an int variable read in place (Instruction::valueOffset).
void ChooseReturnShape(Instruction& instruction);

// Binds the arguments of a call node and runs the callee with the running host record.
template <int Mode> int32_t RunCallNode(ProgramInstance* run, const ExprNode* call);
// The text of a parameter cell that no argument filled: empty, nothing can be written to it.
inline char kEmptyParameterText[1] = {0};
// Empties the first count argument cells of a native built-in: no value, the empty text.
inline void EmptyNativeCells(ValueCell* cells, int count) {
  for (int k = 0; k < count; ++k) {
    ValueCell& cell = cells[k];
    cell.intValue = 0;
    cell.floatValue = 0.0f;
    cell.text = kEmptyParameterText;
    cell.textSize = 0;
  }
}

// After the first count parameters of a script function took their arguments' values: the
// others get none, and every parameter the empty text (only one of another type than int and
// float reads its text).
inline void EmptyOtherParameters(const ScriptFunction* callee, ValueCell* cells, int count) {
  for (int k = count; k < callee->paramCount; ++k) {
    cells[k].intValue = 0;
    cells[k].floatValue = 0.0f;
  }
  if (!callee->scalarParams) {
    for (int k = 0; k < callee->paramCount; ++k) {
      cells[k].text = kEmptyParameterText;
      cells[k].textSize = 0;
    }
  }
}

// Storage of a structure node: the instance's first word and the words left from it, or
// null when the instance lies outside the variable.
int32_t* StructInstance(ProgramInstance* run, const ExprNode* node, int32_t* wordsLeft);
