// Evaluators made for the common shapes of a node: leaves, operations whose operands are
// leaves (read in place, without a call), elements, calls and comparisons; and the steps of
// the common assignments. Each computes exactly what the general evaluator or step
// computes, operands in the same order.
#include <cstring>

#include "server/script/interpreter.h"
#include "server/script/program.h"
#include "server/script/trees.h"
#include "server/script/wrapping.h"

namespace {
// How an operand is read: through its own evaluator, or in place for a leaf (a variable at the
// cell offset that its parent node or its instruction carries).
struct AnyOperand {
  template <int Mode>
  static float Float(ProgramInstance* run, const ExprNode* node, int32_t) {
    return node->floatEval[Mode](run, node);
  }
  template <int Mode>
  static int32_t Int(ProgramInstance* run, const ExprNode* node, int32_t) {
    return node->intEval[Mode](run, node);
  }
};
struct IntCellOperand {
  template <int Mode>
  static float Float(ProgramInstance* run, const ExprNode*, int32_t offset) {
    return static_cast<float>(CellAt(run, offset)->intValue);
  }
  template <int Mode>
  static int32_t Int(ProgramInstance* run, const ExprNode*, int32_t offset) {
    return CellAt(run, offset)->intValue;
  }
};
// An int field of the running call's host record, 0 when the record has no such field.
struct HostIntOperand {
  template <int Mode>
  static int32_t Int(ProgramInstance* run, const ExprNode* node, int32_t) {
    const int32_t field = node->index;
    if (!run->hostInt || field < 0 || field >= run->hostFieldCount) return 0;
    int32_t value;
    std::memcpy(&value, run->hostInt + field, 4);
    return value;
  }
  template <int Mode>
  static float Float(ProgramInstance* run, const ExprNode* node, int32_t offset) {
    return static_cast<float>(Int<Mode>(run, node, offset));
  }
};
struct FloatCellOperand {
  template <int Mode>
  static float Float(ProgramInstance* run, const ExprNode*, int32_t offset) {
    return CellAt(run, offset)->floatValue;
  }
  template <int Mode>
  static int32_t Int(ProgramInstance* run, const ExprNode*, int32_t offset) {
    return FloatToInt(CellAt(run, offset)->floatValue);
  }
};
struct IntLiteralOperand {
  template <int Mode>
  static float Float(ProgramInstance*, const ExprNode* node, int32_t) {
    return node->floatLiteral;
  }
  template <int Mode>
  static int32_t Int(ProgramInstance*, const ExprNode* node, int32_t) {
    return node->index;
  }
};
struct FloatLiteralOperand {
  template <int Mode>
  static float Float(ProgramInstance*, const ExprNode* node, int32_t) {
    return node->floatLiteral;
  }
  template <int Mode>
  static int32_t Int(ProgramInstance*, const ExprNode* node, int32_t) {
    return FloatToInt(node->floatLiteral);
  }
};

// An element of an int array variable indexed by an int variable, as IntElementOp reads it: the
// array's cell at the offset, the index's cell that of the node's next.
struct IntElementOfCellOperand {
  template <int Mode>
  static float Float(ProgramInstance* run, const ExprNode* node, int32_t offset) {
    return static_cast<float>(Int<Mode>(run, node, offset));
  }
  template <int Mode>
  static int32_t Int(ProgramInstance* run, const ExprNode* node, int32_t offset) {
    const int32_t i = CellAt(run, node->next->cellOffset)->intValue;
    const ValueCell* cell = CellAt(run, offset);
    return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count) ? cell->intArray[i] : 0;
  }
};

template <class Leaf, int Mode>
float LeafFloat(ProgramInstance* run, const ExprNode* node) {
  return Leaf::template Float<Mode>(run, node, node->cellOffset);
}
template <class Leaf, int Mode>
int32_t LeafInt(ProgramInstance* run, const ExprNode* node) {
  return Leaf::template Int<Mode>(run, node, node->cellOffset);
}

struct AddOp {
  template <int Mode, class L, class R>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    float right = R::template Float<Mode>(run, node->right, node->rightOffset);
    return L::template Float<Mode>(run, node->left, node->leftOffset) + right;
  }
  template <int Mode, class L, class R>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    int32_t right = R::template Int<Mode>(run, node->right, node->rightOffset);
    return wrapping::Add(L::template Int<Mode>(run, node->left, node->leftOffset), right);
  }
};
struct SubOp {
  template <int Mode, class L, class R>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    float left = L::template Float<Mode>(run, node->left, node->leftOffset);
    return left - R::template Float<Mode>(run, node->right, node->rightOffset);
  }
  template <int Mode, class L, class R>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    int32_t left = L::template Int<Mode>(run, node->left, node->leftOffset);
    return wrapping::Sub(left, R::template Int<Mode>(run, node->right, node->rightOffset));
  }
};
struct MulOp {
  template <int Mode, class L, class R>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    float right = R::template Float<Mode>(run, node->right, node->rightOffset);
    return L::template Float<Mode>(run, node->left, node->leftOffset) * right;
  }
  template <int Mode, class L, class R>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    if (Mode == kOperandMode) {
      int32_t left = L::template Int<Mode>(run, node->left, node->leftOffset);
      return wrapping::Mul(left, R::template Int<Mode>(run, node->right, node->rightOffset));
    }
    int32_t right = R::template Int<Mode>(run, node->right, node->rightOffset);
    return wrapping::Mul(L::template Int<Mode>(run, node->left, node->leftOffset), right);
  }
};
struct DivOp {
  template <int Mode, class L, class R>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    float left = L::template Float<Mode>(run, node->left, node->leftOffset);
    return left / R::template Float<Mode>(run, node->right, node->rightOffset);
  }
  template <int Mode, class L, class R>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    int32_t divisor = R::template Int<Mode>(run, node->right, node->rightOffset);
    int32_t left = L::template Int<Mode>(run, node->left, node->leftOffset);
    if (divisor == 0) return Mode == kOperandMode ? 99999999 : 999999;
    return wrapping::Quotient(left, divisor);
  }
};
struct ModOp {
  template <int Mode, class L, class R>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    int32_t left, divisor;
    if (Mode == kOperandMode) {
      left = L::template Int<Mode>(run, node->left, node->leftOffset);
      divisor = R::template Int<Mode>(run, node->right, node->rightOffset);
    } else {
      divisor = FloatToInt(R::template Float<Mode>(run, node->right, node->rightOffset));
      if (divisor == 0) return 0.0f;
      left = FloatToInt(L::template Float<Mode>(run, node->left, node->leftOffset));
    }
    return divisor == 0 ? 0.0f : static_cast<float>(wrapping::Remainder(left, divisor));
  }
  template <int Mode, class L, class R>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    int32_t left, divisor;
    if (Mode == kOperandMode) {
      left = L::template Int<Mode>(run, node->left, node->leftOffset);
      divisor = R::template Int<Mode>(run, node->right, node->rightOffset);
    } else {
      divisor = R::template Int<Mode>(run, node->right, node->rightOffset);
      left = L::template Int<Mode>(run, node->left, node->leftOffset);
    }
    return divisor == 0 ? 0 : wrapping::Remainder(left, divisor);
  }
};

// The same operations by an int literal of 2 or more (the right operand), whose inverse the
// node carries: no division instruction for the int quotient and the remainder.
struct DivByLiteralOp {
  template <int Mode, class L, class>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    return DivOp::Float<Mode, L, IntLiteralOperand>(run, node);
  }
  template <int Mode, class L, class>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    return wrapping::QuotientByInverse(L::template Int<Mode>(run, node->left, node->leftOffset), node->divisorInverse);
  }
};
struct ModByLiteralOp {
  template <int Mode, class L, class>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    const int32_t left = Mode == kOperandMode ? L::template Int<Mode>(run, node->left, node->leftOffset)
                                              : FloatToInt(L::template Float<Mode>(run, node->left, node->leftOffset));
    return static_cast<float>(
        wrapping::RemainderByInverse(left, node->divisorInverse, static_cast<uint32_t>(node->right->index)));
  }
  template <int Mode, class L, class>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    return wrapping::RemainderByInverse(L::template Int<Mode>(run, node->left, node->leftOffset), node->divisorInverse,
                                        static_cast<uint32_t>(node->right->index));
  }
};

template <int Mode>
float NegFloat(ProgramInstance* run, const ExprNode* node) {
  return -EvalFloat<Mode>(run, node->left);
}
template <int Mode>
int32_t NegInt(ProgramInstance* run, const ExprNode* node) {
  return wrapping::Neg(EvalInt<Mode>(run, node->left));
}

// An element of an int or float array variable; the index is the node's next.
struct IntElementOp {
  template <int Mode, class, class Index>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    int32_t i = Index::template Int<Mode>(run, node->next, node->rightOffset);
    const ValueCell* cell = CellOf(run, node);
    return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count)
               ? static_cast<float>(cell->intArray[i]) : 0.0f;
  }
  template <int Mode, class, class Index>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    int32_t i = Index::template Int<Mode>(run, node->next, node->rightOffset);
    const ValueCell* cell = CellOf(run, node);
    return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count) ? cell->intArray[i] : 0;
  }
};
struct FloatElementOp {
  template <int Mode, class, class Index>
  static float Float(ProgramInstance* run, const ExprNode* node) {
    int32_t i = Index::template Int<Mode>(run, node->next, node->rightOffset);
    const ValueCell* cell = CellOf(run, node);
    return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count) ? cell->floatArray[i]
                                                                          : 0.0f;
  }
  template <int Mode, class, class Index>
  static int32_t Int(ProgramInstance* run, const ExprNode* node) {
    int32_t i = Index::template Int<Mode>(run, node->next, node->rightOffset);
    const ValueCell* cell = CellOf(run, node);
    return static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count)
               ? FloatToInt(cell->floatArray[i]) : 0;
  }
};

template <int Mode>
float CallFloat(ProgramInstance* run, const ExprNode* node) {
  return static_cast<float>(RunCallNode<Mode>(run, node));
}
template <int Mode>
int32_t CallInt(ProgramInstance* run, const ExprNode* node) {
  return RunCallNode<Mode>(run, node);
}
enum Shape { kShapeAny, kShapeIntCell, kShapeFloatCell, kShapeIntLiteral, kShapeIntElementOfCell, kShapeHostInt };

Shape ShapeOf(const ExprNode* node) {
  if (!node) return kShapeAny;
  switch (node->kind) {
    case kNodeIntCell: return node->cellOffset >= 0 ? kShapeIntCell : kShapeAny;
    case kNodeFloatCell: return node->cellOffset >= 0 ? kShapeFloatCell : kShapeAny;
    case kNodeIntLiteral: return kShapeIntLiteral;
    case kNodeHostInt: return kShapeHostInt;
    case kNodeIntElement:
      return node->cellOffset >= 0 && node->next && node->next->kind == kNodeIntCell && node->next->cellOffset >= 0
                 ? kShapeIntElementOfCell : kShapeAny;
    default: return kShapeAny;
  }
}

// One scalar argument as its parameter takes it: an int, or a float (the other stays 0).
struct ScalarValue {
  int32_t asInt = 0;
  float asFloat = 0.0f;
};
template <int Mode>
[[gnu::always_inline]] inline ScalarValue ReadScalar(ProgramInstance* run, const ScalarArgument& argument) {
  ScalarValue value;
  // Tests rather than a switch: their branches predict better than one jump through a table.
  if (argument.read == ScalarArgument::kIntCell) {
    const int32_t asInt = CellAt(run, argument.cellOffset)->intValue;
    if (argument.isInt) value.asInt = asInt;
    else value.asFloat = static_cast<float>(asInt);
  } else if (argument.read == ScalarArgument::kIntLiteral) {
    if (argument.isInt) value.asInt = argument.literal;
    else value.asFloat = argument.floatLiteral;
  } else if (argument.read == ScalarArgument::kIntCellPlusLiteral) {
    value.asInt = wrapping::Add(CellAt(run, argument.cellOffset)->intValue, argument.literal);
  } else if (argument.isInt) {
    value.asInt = EvalInt<Mode>(run, argument.value);
  } else {
    value.asFloat = EvalFloat<Mode>(run, argument.value);
  }
  return value;
}
// An int argument that is a variable, a literal or their sum: the literal plus the variable's
// value when it has one.
inline int32_t IntLeafValue(ProgramInstance* run, const ScalarArgument& argument) {
  const int32_t value = argument.literal;
  return argument.cellOffset >= 0 ? wrapping::Add(value, CellAt(run, argument.cellOffset)->intValue) : value;
}
inline void WriteScalar(ValueCell& cell, const ScalarArgument& argument, ScalarValue value) {
  if (argument.isInt) cell.intValue = value.asInt;
  else cell.floatValue = value.asFloat;
}

// A call of a built-in whose arguments are all ints and floats, as RunCallNode binds them: a
// built-in's cells are empty between calls and it has an argument node per parameter at most,
// so only the arguments are written, and only their values emptied again after the call (the
// built-in reads its cells, and their texts stay the empty text). Arguments that only read
// variables and literals go straight into the cells; others are all evaluated first, since
// one may call a built-in too, and every built-in shares the same cells.
template <bool kLeavesOnly>
struct NativeCallStep {
  template <int Mode>
  static int32_t Run(ProgramInstance* run, const ExprNode* call) {
    const ScriptFunction* callee = call->callee;
    const ScalarArgument* const arguments = call->scalarArguments.data();
    const int count = static_cast<int>(call->scalarArguments.size());
    ValueCell* const cells = run->cells + callee->paramBase;
    if (kLeavesOnly) {
      for (int k = 0; k < count; ++k) WriteScalar(cells[k], arguments[k], ReadScalar<Mode>(run, arguments[k]));
    } else {
      ScalarValue values[kMaxParams];
      for (int k = 0; k < count; ++k) values[k] = ReadScalar<Mode>(run, arguments[k]);
      for (int k = 0; k < count; ++k) WriteScalar(cells[k], arguments[k], values[k]);
    }
    const int result = callee->handler ? callee->handler(cells) : 0;
    for (int k = 0; k < count; ++k) {
      cells[k].intValue = 0;
      cells[k].floatValue = 0.0f;
    }
    return result;
  }
};

// The same for kCount int arguments, each an int variable, a literal or their sum, to int
// parameters: each is the literal plus the variable's value when it has one.
template <int kCount>
struct NativeIntCallStep {
  template <int Mode>
  static int32_t Run(ProgramInstance* run, const ExprNode* call) {
    const ScriptFunction* callee = call->callee;
    const ScalarArgument* const arguments = call->scalarArguments.data();
    ValueCell* const cells = run->cells + callee->paramBase;
    for (int k = 0; k < kCount; ++k) cells[k].intValue = IntLeafValue(run, arguments[k]);
    const int result = callee->handler ? callee->handler(cells) : 0;
    for (int k = 0; k < kCount; ++k) cells[k].intValue = 0;
    return result;
  }
};

// A call of a script function with kCount int and float arguments (kAnyCount: as many as the
// node lists): every argument is evaluated before the callee's cells are rebound (an argument
// may read them, or call the callee), then each parameter gets its argument's value or none.
constexpr int kAnyCount = -1;
template <int kCount>
struct ScriptCallStep {
  template <int Mode>
  static int32_t Run(ProgramInstance* run, const ExprNode* call) {
    const ScriptFunction* callee = call->callee;
    const ScalarArgument* const arguments = call->scalarArguments.data();
    const int count = kCount == kAnyCount ? static_cast<int>(call->scalarArguments.size()) : kCount;
    constexpr int kRoom = kCount == kAnyCount ? kMaxParams : kCount > 0 ? kCount : 1;
    ScalarValue values[kRoom];
    for (int k = 0; k < count; ++k) values[k] = ReadScalar<Mode>(run, arguments[k]);
    ValueCell* const cells = run->cells + callee->paramBase;
    for (int k = 0; k < count; ++k) {
      cells[k].intValue = values[k].asInt;
      cells[k].floatValue = values[k].asFloat;
    }
    EmptyOtherParameters(callee, cells, count);
    return callee->ExecuteScript(run);
  }
};

// The same for kCount int arguments, each an int variable, a literal or their sum, to int
// parameters: each is the literal plus the variable's value when it has one.
template <int kCount>
struct ScriptIntCallStep {
  template <int Mode>
  static int32_t Run(ProgramInstance* run, const ExprNode* call) {
    const ScriptFunction* callee = call->callee;
    const ScalarArgument* const arguments = call->scalarArguments.data();
    int32_t values[kCount];
    for (int k = 0; k < kCount; ++k) values[k] = IntLeafValue(run, arguments[k]);
    ValueCell* const cells = run->cells + callee->paramBase;
    for (int k = 0; k < kCount; ++k) {
      cells[k].intValue = values[k];
      cells[k].floatValue = 0.0f;
    }
    EmptyOtherParameters(callee, cells, kCount);
    return callee->ExecuteScript(run);
  }
};

// A scalar call read as an operand, in place of its node's evaluators.
template <class Step>
struct CallOperand {
  template <int Mode>
  static float Float(ProgramInstance* run, const ExprNode* node, int32_t) {
    return static_cast<float>(Step::template Run<Mode>(run, node));
  }
  template <int Mode>
  static int32_t Int(ProgramInstance* run, const ExprNode* node, int32_t) {
    return Step::template Run<Mode>(run, node);
  }
};

bool HasScalarArguments(const ExprNode* call);

// True when a node is a call whose arguments are all ints and floats (its arguments listed).
bool IsScalarCall(const ExprNode* node) {
  return node && node->kind == kNodeCall && node->callee && HasScalarArguments(node);
}

// Make::Of<Step>() for the step made for a scalar call node: its callee and its arguments.
template <class Make>
auto ForCallStep(const ExprNode* call) {
  // Arguments that are all ints, each a variable, a literal or their sum.
  bool intLeaves = true;
  for (const ScalarArgument& argument : call->scalarArguments)
    if (argument.read == ScalarArgument::kEvaluate || !argument.isInt) intLeaves = false;
  if (call->callee->native) {
    for (const ScalarArgument& argument : call->scalarArguments)
      if (argument.read == ScalarArgument::kEvaluate) return Make::template Of<NativeCallStep<false>>();
    switch (intLeaves ? call->scalarArguments.size() : 0) {
      case 1: return Make::template Of<NativeIntCallStep<1>>();
      case 2: return Make::template Of<NativeIntCallStep<2>>();
      case 3: return Make::template Of<NativeIntCallStep<3>>();
      case 4: return Make::template Of<NativeIntCallStep<4>>();
      default: return Make::template Of<NativeCallStep<true>>();
    }
  }
  if (intLeaves) {
    switch (call->scalarArguments.size()) {
      case 1: return Make::template Of<ScriptIntCallStep<1>>();
      case 2: return Make::template Of<ScriptIntCallStep<2>>();
      case 3: return Make::template Of<ScriptIntCallStep<3>>();
      case 4: return Make::template Of<ScriptIntCallStep<4>>();
      default: break;
    }
  }
  switch (call->scalarArguments.size()) {
    case 0: return Make::template Of<ScriptCallStep<0>>();
    case 1: return Make::template Of<ScriptCallStep<1>>();
    case 2: return Make::template Of<ScriptCallStep<2>>();
    case 3: return Make::template Of<ScriptCallStep<3>>();
    case 4: return Make::template Of<ScriptCallStep<4>>();
    default: return Make::template Of<ScriptCallStep<kAnyCount>>();
  }
}

template <int Mode>
struct CallFloatOf {
  template <class Step>
  static FloatEvaluator Of() { return &LeafFloat<CallOperand<Step>, Mode>; }
};
template <int Mode>
struct CallIntOf {
  template <class Step>
  static IntEvaluator Of() { return &LeafInt<CallOperand<Step>, Mode>; }
};

bool HasScalarArguments(const ExprNode* call) {
  for (const ExprNode* argument = call->next; argument; argument = argument->next) {
    if (!argument->right) return false;
    if (argument->paramType != kCellInt && argument->paramType != kCellFloat) return false;
  }
  return true;
}

// The flat list of a call's scalar arguments, as many as the call binds.
void ListScalarArguments(ExprNode* call) {
  call->scalarArguments.clear();
  for (const ExprNode* argument = call->next;
       argument && call->scalarArguments.size() < static_cast<size_t>(kMaxParams);
       argument = argument->next) {
    const ExprNode* value = argument->right;
    ScalarArgument flat;
    flat.isInt = argument->paramType == kCellInt;
    if (value->kind == kNodeIntCell && value->cellOffset >= 0) {
      flat.read = ScalarArgument::kIntCell;
      flat.cellOffset = value->cellOffset;
    } else if (value->kind == kNodeIntLiteral) {
      flat.read = ScalarArgument::kIntLiteral;
      flat.literal = value->index;
      flat.floatLiteral = value->floatLiteral;
    } else if (flat.isInt && (value->kind == kNodeAdd || value->kind == kNodeSub) &&
               ShapeOf(value->left) == kShapeIntCell && ShapeOf(value->right) == kShapeIntLiteral) {
      // What the operation's int evaluator computes in either mode: subtracting wraps as adding
      // the negated literal does.
      flat.read = ScalarArgument::kIntCellPlusLiteral;
      flat.cellOffset = value->left->cellOffset;
      flat.literal = value->kind == kNodeAdd ? value->right->index : wrapping::Neg(value->right->index);
    } else {
      flat.value = value;
    }
    call->scalarArguments.push_back(flat);
  }
}

// Comparisons read their operands in the statement mode; == and != compare them as ints.
template <int Kind, class L, class R>
bool Compare(ProgramInstance* run, const ExprNode* node) {
  if (Kind == kNodeEq || Kind == kNodeNe) {
    int32_t left = FloatToInt(L::template Float<kStatementMode>(run, node->left, node->leftOffset));
    int32_t right = FloatToInt(R::template Float<kStatementMode>(run, node->right, node->rightOffset));
    return (left == right) == (Kind == kNodeEq);
  }
  float left = L::template Float<kStatementMode>(run, node->left, node->leftOffset);
  float right = R::template Float<kStatementMode>(run, node->right, node->rightOffset);
  switch (Kind) {
    case kNodeLt: return left < right;
    case kNodeLe: return left <= right;
    case kNodeGt: return left > right;
    default: return left >= right;
  }
}
bool AndTest(ProgramInstance* run, const ExprNode* node) {
  return EvalCondition(run, node->left) && EvalCondition(run, node->right);
}
bool OrTest(ProgramInstance* run, const ExprNode* node) {
  return EvalCondition(run, node->left) || EvalCondition(run, node->right);
}

// The evaluator of one mode of an operation for the operand readers L and R.
template <class Op, int Mode>
struct FloatOf {
  template <class L, class R>
  static FloatEvaluator Of() { return &Op::template Float<Mode, L, R>; }
};
template <class Op, int Mode>
struct IntOf {
  template <class L, class R>
  static IntEvaluator Of() { return &Op::template Int<Mode, L, R>; }
};
template <int Kind>
struct CompareOf {
  template <class L, class R>
  static ConditionEvaluator Of() { return &Compare<Kind, L, R>; }
};


template <class Make, class L>
auto ForRight(Shape right) {
  switch (right) {
    case kShapeIntCell: return Make::template Of<L, IntCellOperand>();
    case kShapeFloatCell: return Make::template Of<L, FloatCellOperand>();
    case kShapeIntLiteral: return Make::template Of<L, IntLiteralOperand>();
    case kShapeIntElementOfCell: return Make::template Of<L, IntElementOfCellOperand>();
    case kShapeHostInt: return Make::template Of<L, HostIntOperand>();
    default: return Make::template Of<L, AnyOperand>();
  }
}
template <class Make>
auto ForShapes(Shape left, Shape right) {
  switch (left) {
    case kShapeIntCell: return ForRight<Make, IntCellOperand>(right);
    case kShapeFloatCell: return ForRight<Make, FloatCellOperand>(right);
    case kShapeIntLiteral: return ForRight<Make, IntLiteralOperand>(right);
    case kShapeIntElementOfCell: return ForRight<Make, IntElementOfCellOperand>(right);
    case kShapeHostInt: return ForRight<Make, HostIntOperand>(right);
    default: return ForRight<Make, AnyOperand>(right);
  }
}

// Make::Of<L, R>() for a scalar call on the left (read by its step) and the right's shape.
template <class Make, class R>
struct LeftCallOf {
  template <class Step>
  static auto Of() { return Make::template Of<CallOperand<Step>, R>(); }
};
template <class Make>
auto ForLeftCall(const ExprNode* call, Shape right) {
  switch (right) {
    case kShapeIntCell: return ForCallStep<LeftCallOf<Make, IntCellOperand>>(call);
    case kShapeIntLiteral: return ForCallStep<LeftCallOf<Make, IntLiteralOperand>>(call);
    case kShapeIntElementOfCell: return ForCallStep<LeftCallOf<Make, IntElementOfCellOperand>>(call);
    default: return ForCallStep<LeftCallOf<Make, AnyOperand>>(call);
  }
}
// The same for operands of any shape, and a scalar call on the left.
template <class Make>
auto ForOperands(const ExprNode* left, const ExprNode* right) {
  if (IsScalarCall(left) && ShapeOf(right) != kShapeFloatCell) return ForLeftCall<Make>(left, ShapeOf(right));
  return ForShapes<Make>(ShapeOf(left), ShapeOf(right));
}

// Assignments of the common shapes, computing what RunAnyAssignment computes: the value first,
// then the target. The cells of the target and of a variable as the value or the index are read
// at the offsets that the instruction carries.
template <class Value>
void SetIntCell(ProgramInstance* run, const Instruction& instruction) {
  float value = Value::template Float<kStatementMode>(run, instruction.firstTree, instruction.valueOffset);
  CellAt(run, instruction.targetOffset)->intValue = FloatToInt(value);
}
template <class Value>
void SetFloatCell(ProgramInstance* run, const Instruction& instruction) {
  float value = Value::template Float<kStatementMode>(run, instruction.firstTree, instruction.valueOffset);
  CellAt(run, instruction.targetOffset)->floatValue = value;
}
template <class Value, class Index>
void SetIntElement(ProgramInstance* run, const Instruction& instruction) {
  float value = Value::template Float<kStatementMode>(run, instruction.firstTree, instruction.valueOffset);
  ValueCell* cell = CellAt(run, instruction.targetOffset);
  int32_t i = Index::template Int<kStatementMode>(run, instruction.thirdTree->next, instruction.indexOffset);
  if (static_cast<uint32_t>(i) < static_cast<uint32_t>(cell->count))
    cell->intArray[i] = FloatToInt(value);
}
// An int field of the running call's host record as the target (ruleAction.accept=0;): written
// as the general store writes it, nothing when the record has no such field.
template <class Value>
void SetHostIntField(ProgramInstance* run, const Instruction& instruction) {
  const float value = Value::template Float<kStatementMode>(run, instruction.firstTree, instruction.valueOffset);
  const int32_t field = instruction.thirdTree->index;
  if (!run->hostInt || field < 0 || field >= run->hostFieldCount) return;
  const int32_t asInt = FloatToInt(value);
  std::memcpy(run->hostInt + field, &asInt, 4);
}
template <class Value>
void AddToIntCell(ProgramInstance* run, const Instruction& instruction) {
  double delta = Value::template Float<kStatementMode>(run, instruction.firstTree, instruction.valueOffset);
  int32_t& value = CellAt(run, instruction.targetOffset)->intValue;
  value = DoubleToInt(value + delta);
}
void IncrementIntCell(ProgramInstance* run, const Instruction& instruction) {
  int32_t& value = CellAt(run, instruction.targetOffset)->intValue;
  value = value == INT32_MAX ? INT32_MIN : value + 1;
}
void DecrementIntCell(ProgramInstance* run, const Instruction& instruction) {
  int32_t& value = CellAt(run, instruction.targetOffset)->intValue;
  value = value == INT32_MIN ? INT32_MIN : value - 1;
}

struct SetIntCellOf {
  template <class, class Value>
  static InstructionStep Of() { return &SetIntCell<Value>; }
};
// A sum, difference or product read in place of its node's evaluators, its operands by L and R.
template <class Op, class L, class R>
struct OperationOperand {
  template <int Mode>
  static float Float(ProgramInstance* run, const ExprNode* node, int32_t) {
    return Op::template Float<Mode, L, R>(run, node);
  }
  template <int Mode>
  static int32_t Int(ProgramInstance* run, const ExprNode* node, int32_t) {
    return Op::template Int<Mode, L, R>(run, node);
  }
};
template <class Op>
struct SetIntCellToOperationOf {
  template <class L, class R>
  static InstructionStep Of() { return &SetIntCell<OperationOperand<Op, L, R>>; }
};
struct SetIntCellToCallOf {
  template <class Step>
  static InstructionStep Of() { return &SetIntCell<CallOperand<Step>>; }
};
struct SetFloatCellOf {
  template <class, class Value>
  static InstructionStep Of() { return &SetFloatCell<Value>; }
};
struct SetIntElementOf {
  template <class Value, class Index>
  static InstructionStep Of() { return &SetIntElement<Value, Index>; }
};
struct SetHostIntFieldOf {
  template <class, class Value>
  static InstructionStep Of() { return &SetHostIntField<Value>; }
};
struct AddToIntCellOf {
  template <class, class Value>
  static InstructionStep Of() { return &AddToIntCell<Value>; }
};

template <class Leaf>
void SetLeaf(ExprNode* node) {
  node->floatEval[0] = &LeafFloat<Leaf, 0>;
  node->floatEval[1] = &LeafFloat<Leaf, 1>;
  node->intEval[0] = &LeafInt<Leaf, 0>;
  node->intEval[1] = &LeafInt<Leaf, 1>;
}

// The cell offsets of a node's operands, kept in the node.
void KeepOperandOffsets(ExprNode* node, const ExprNode* left, const ExprNode* right) {
  node->leftOffset = left ? left->cellOffset : -1;
  node->rightOffset = right ? right->cellOffset : -1;
}

template <class Op>
void SetBinary(ExprNode* node) {
  if (!node->left || !node->right) return;
  KeepOperandOffsets(node, node->left, node->right);
  Shape left = ShapeOf(node->left), right = ShapeOf(node->right);
  node->floatEval[0] = ForShapes<FloatOf<Op, 0>>(left, right);
  node->floatEval[1] = ForShapes<FloatOf<Op, 1>>(left, right);
  node->intEval[0] = ForShapes<IntOf<Op, 0>>(left, right);
  node->intEval[1] = ForShapes<IntOf<Op, 1>>(left, right);
}
// The same, reading a scalar call on the left through its step (sums of calls).
template <class Op>
void SetBinaryOfCalls(ExprNode* node) {
  if (!node->left || !node->right) return;
  KeepOperandOffsets(node, node->left, node->right);
  node->floatEval[0] = ForOperands<FloatOf<Op, 0>>(node->left, node->right);
  node->floatEval[1] = ForOperands<FloatOf<Op, 1>>(node->left, node->right);
  node->intEval[0] = ForOperands<IntOf<Op, 0>>(node->left, node->right);
  node->intEval[1] = ForOperands<IntOf<Op, 1>>(node->left, node->right);
}

// A division or remainder: by an int literal of 2 or more (the same as a float and as an int)
// through the literal's inverse, otherwise as any operation.
template <class Op, class ByLiteralOp>
void SetDivision(ExprNode* node) {
  const ExprNode* divisor = node->right;
  if (node->left && divisor && divisor->kind == kNodeIntLiteral && divisor->index >= 2 &&
      FloatToInt(divisor->floatLiteral) == divisor->index) {
    node->divisorInverse = wrapping::DivisorInverse(static_cast<uint32_t>(divisor->index));
    SetBinary<ByLiteralOp>(node);
    return;
  }
  SetBinary<Op>(node);
}

template <class Op>
void SetElement(ExprNode* node) {
  if (!node->next || node->cellOffset < 0) return;
  KeepOperandOffsets(node, nullptr, node->next);
  Shape index = ShapeOf(node->next);
  node->floatEval[0] = ForRight<FloatOf<Op, 0>, AnyOperand>(index);
  node->floatEval[1] = ForRight<FloatOf<Op, 1>, AnyOperand>(index);
  node->intEval[0] = ForRight<IntOf<Op, 0>, AnyOperand>(index);
  node->intEval[1] = ForRight<IntOf<Op, 1>, AnyOperand>(index);
}

template <int Kind>
void SetComparison(ExprNode* node) {
  if (!node->left || !node->right) return;
  KeepOperandOffsets(node, node->left, node->right);
  node->test = ForOperands<CompareOf<Kind>>(node->left, node->right);
}

// A sum or difference of two int literals (a negative literal is written 0-n) becomes the
// literal of its value when its int and float evaluators give the same number, as a literal's do.
void FoldLiterals(ExprNode* node) {
  if ((node->kind != kNodeAdd && node->kind != kNodeSub) || !node->left || !node->right ||
      node->left->kind != kNodeIntLiteral || node->right->kind != kNodeIntLiteral)
    return;
  const bool add = node->kind == kNodeAdd;
  const int32_t asInt = add ? wrapping::Add(node->left->index, node->right->index)
                            : wrapping::Sub(node->left->index, node->right->index);
  const float asFloat = add ? node->left->floatLiteral + node->right->floatLiteral
                            : node->left->floatLiteral - node->right->floatLiteral;
  if (asInt <= -(1 << 24) || asInt >= (1 << 24) || static_cast<float>(asInt) != asFloat) return;
  FreeExprTree(node->left);
  if (node->right != node->left) FreeExprTree(node->right);
  node->left = node->right = nullptr;
  node->kind = kNodeIntLiteral;
  node->index = asInt;
  node->floatLiteral = asFloat;
}

void SpecialiseNode(ExprNode* node) {
  FoldLiterals(node);
  switch (node->kind) {
    case kNodeIntLiteral: SetLeaf<IntLiteralOperand>(node); break;
    case kNodeFloatLiteral: SetLeaf<FloatLiteralOperand>(node); break;
    case kNodeIntCell:
      if (node->cellOffset >= 0) SetLeaf<IntCellOperand>(node);
      break;
    case kNodeFloatCell:
      if (node->cellOffset >= 0) SetLeaf<FloatCellOperand>(node);
      break;
    case kNodeHostInt: SetLeaf<HostIntOperand>(node); break;
    case kNodeAdd: SetBinaryOfCalls<AddOp>(node); break;
    case kNodeSub: SetBinaryOfCalls<SubOp>(node); break;
    case kNodeMul: SetBinary<MulOp>(node); break;
    case kNodeDiv: SetDivision<DivOp, DivByLiteralOp>(node); break;
    case kNodeMod: SetDivision<ModOp, ModByLiteralOp>(node); break;
    case kNodeNeg:
      if (!node->left) break;
      node->floatEval[0] = &NegFloat<0>;
      node->floatEval[1] = &NegFloat<1>;
      node->intEval[0] = &NegInt<0>;
      node->intEval[1] = &NegInt<1>;
      break;
    case kNodeIntElement: SetElement<IntElementOp>(node); break;
    case kNodeFloatElement: SetElement<FloatElementOp>(node); break;
    case kNodeCall:
      if (!node->callee) break;
      if (HasScalarArguments(node)) {
        ListScalarArguments(node);
        node->floatEval[0] = ForCallStep<CallFloatOf<0>>(node);
        node->floatEval[1] = ForCallStep<CallFloatOf<1>>(node);
        node->intEval[0] = ForCallStep<CallIntOf<0>>(node);
        node->intEval[1] = ForCallStep<CallIntOf<1>>(node);
        break;
      }
      node->floatEval[0] = &CallFloat<0>;
      node->floatEval[1] = &CallFloat<1>;
      node->intEval[0] = &CallInt<0>;
      node->intEval[1] = &CallInt<1>;
      break;
    case kNodeEq: SetComparison<kNodeEq>(node); break;
    case kNodeNe: SetComparison<kNodeNe>(node); break;
    case kNodeLt: SetComparison<kNodeLt>(node); break;
    case kNodeLe: SetComparison<kNodeLe>(node); break;
    case kNodeGt: SetComparison<kNodeGt>(node); break;
    case kNodeGe: SetComparison<kNodeGe>(node); break;
    case kNodeAnd:
      if (node->left && node->right) node->test = &AndTest;
      break;
    case kNodeOr:
      if (node->left && node->right) node->test = &OrTest;
      break;
    default:
      break;
  }
}
}  // namespace

namespace {
InstructionStep AssignmentStep(const Instruction& instruction) {
  const ExprNode* target = instruction.thirdTree;
  const ExprNode* value = instruction.firstTree;
  bool stepOfOne =
      instruction.method == kAssignIncrement || instruction.method == kAssignDecrement;
  // A host record's int field has no cell of the instance.
  if (target && target->kind == kNodeHostInt && value && instruction.method == kAssignSet && !instruction.vectorFlag)
    return ForRight<SetHostIntFieldOf, AnyOperand>(ShapeOf(value));
  if (!target || target->cellOffset < 0 || (!value && !stepOfOne)) return &RunAnyAssignment;
  switch (instruction.method) {
    case kAssignSet:
      if (instruction.vectorFlag) break;
      if (target->kind == kNodeIntCell) {
        if (IsScalarCall(value)) return ForCallStep<SetIntCellToCallOf>(value);
        if (value->left && value->right) {
          // The operands as the operation's own evaluators read them.
          const ExprNode* left = value->left;
          const ExprNode* right = value->right;
          if (value->kind == kNodeAdd) return ForOperands<SetIntCellToOperationOf<AddOp>>(left, right);
          if (value->kind == kNodeSub) return ForOperands<SetIntCellToOperationOf<SubOp>>(left, right);
          if (value->kind == kNodeMul)
            return ForShapes<SetIntCellToOperationOf<MulOp>>(ShapeOf(left), ShapeOf(right));
        }
        return ForRight<SetIntCellOf, AnyOperand>(ShapeOf(value));
      }
      if (target->kind == kNodeFloatCell)
        return ForRight<SetFloatCellOf, AnyOperand>(ShapeOf(value));
      if (target->kind == kNodeIntElement && target->next)
        return ForOperands<SetIntElementOf>(value, target->next);
      break;
    case kAssignAdd:
      if (target->kind == kNodeIntCell)
        return ForRight<AddToIntCellOf, AnyOperand>(ShapeOf(value));
      break;
    case kAssignIncrement:
      if (target->kind == kNodeIntCell) return &IncrementIntCell;
      break;
    case kAssignDecrement:
      if (target->kind == kNodeIntCell) return &DecrementIntCell;
      break;
    default:
      break;
  }
  return &RunAnyAssignment;
}
}  // namespace

void ChooseAssignment(Instruction& instruction) {
  instruction.assign = AssignmentStep(instruction);
  if (instruction.assign == &RunAnyAssignment) return;
  const ExprNode* target = instruction.thirdTree;
  instruction.targetOffset = target->cellOffset;
  if (instruction.firstTree) instruction.valueOffset = instruction.firstTree->cellOffset;
  if (target->kind == kNodeIntElement && target->next) instruction.indexOffset = target->next->cellOffset;
}

void ChooseReturnShape(Instruction& instruction) {
  const Shape shape = ShapeOf(instruction.firstTree);
  if (shape == kShapeIntCell) instruction.valueOffset = instruction.firstTree->cellOffset;
  if (shape == kShapeIntLiteral) {
    instruction.returnedLiteral = instruction.firstTree->index;
    instruction.returnsLiteral = true;
  }
}

namespace {
// An instruction's condition that compares two int variables, read in place, or an int variable
// or an element of an int array at an int variable with an int literal below 2^24 in magnitude,
// read in place as a range of ints (an index outside the array reads 0, as the evaluator does).
// The comparison's evaluator compares the variable's float with the literal's: for such a literal
// that decides as the ints do, since a variable of 2^24 or more in magnitude converts to a float
// of 2^24 or more.
void ChooseInPlaceTest(Instruction& instruction, const ExprNode* test) {
  if (!test || !test->left || !test->right) return;
  const bool comparison = test->kind == kNodeEq || test->kind == kNodeNe || test->kind == kNodeLt ||
                          test->kind == kNodeLe || test->kind == kNodeGt || test->kind == kNodeGe;
  if (comparison && ShapeOf(test->left) == kShapeIntCell && ShapeOf(test->right) == kShapeIntCell) {
    // Two int variables: compared as the comparison's evaluator compares them.
    instruction.testedOffset = test->left->cellOffset;
    instruction.comparedOffset = test->right->cellOffset;
    instruction.comparedKind = static_cast<uint8_t>(test->kind);
    constexpr uint8_t kBelow = 1, kEqual = 2, kAbove = 4;
    switch (test->kind) {
      case kNodeEq: instruction.comparedOrders = kEqual; break;
      case kNodeNe: instruction.comparedOrders = kBelow | kAbove; break;
      case kNodeLt: instruction.comparedOrders = kBelow; break;
      case kNodeLe: instruction.comparedOrders = kBelow | kEqual; break;
      case kNodeGt: instruction.comparedOrders = kAbove; break;
      default: instruction.comparedOrders = kAbove | kEqual; break;
    }
    instruction.inPlaceTest = kTestTwoVariables;
    return;
  }
  const Shape tested = ShapeOf(test->left);
  if ((tested != kShapeIntCell && tested != kShapeIntElementOfCell) || ShapeOf(test->right) != kShapeIntLiteral)
    return;
  const int32_t limit = test->right->index;
  if (limit <= -(1 << 24) || limit >= (1 << 24)) return;
  int32_t low = INT32_MIN, high = INT32_MAX;
  switch (test->kind) {
    case kNodeLt: high = limit - 1; break;
    case kNodeLe: high = limit; break;
    case kNodeGt: low = limit + 1; break;
    case kNodeGe: low = limit; break;
    case kNodeEq:
    case kNodeNe: low = high = limit; break;
    default: return;
  }
  instruction.testedOffset = test->left->cellOffset;
  instruction.testedLow = low;
  instruction.testedSpan = static_cast<uint32_t>(high) - static_cast<uint32_t>(low);
  instruction.testedOutside = test->kind == kNodeNe;
  instruction.inPlaceTest = kTestRange;
  if (tested == kShapeIntElementOfCell) {
    instruction.comparedOffset = test->left->next->cellOffset;
    instruction.inPlaceTest = kTestElementRange;
  }
}
}  // namespace

void ChooseLoopShape(Instruction& loop) {
  const ExprNode* variable = loop.firstTree;
  if (!loop.stepTree && variable && variable->kind == kNodeIntCell && variable->cellOffset >= 0)
    loop.counterOffset = variable->cellOffset;
  ChooseInPlaceTest(loop, loop.thirdTree);
}

void ChooseConditionShape(Instruction& condition) { ChooseInPlaceTest(condition, condition.firstTree); }

void SpecialiseTree(ExprNode* tree) {
  for (ExprNode* node = tree; node; node = node->next) {
    SpecialiseTree(node->left);
    if (node->right != node->left) SpecialiseTree(node->right);
    SpecialiseTree(node->index2);
    SpecialiseNode(node);
  }
}
