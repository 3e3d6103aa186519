// The register code of a compiled function (register_code.h): each instruction becomes the
// operations that compute what its step and its trees compute, operands in the same order.
#include "server/script/register_code.h"

#include <cstddef>

#include "server/script/interpreter.h"
#include "server/script/program.h"

namespace {

constexpr int32_t kIntWord = offsetof(ValueCell, intValue);
constexpr int32_t kFloatWord = offsetof(ValueCell, floatValue);

// A value as an evaluator gives it: the byte offset of its word, an int word or a float one.
struct Word {
  int32_t offset;
  bool isInt;
};

// Orders of two ints (bit 0 left below right, bit 1 equal, bit 2 above) on which a comparison
// node holds.
uint8_t OrdersOf(int kind) {
  switch (kind) {
    case kNodeEq: return 2;
    case kNodeNe: return 5;
    case kNodeLt: return 1;
    case kNodeLe: return 3;
    case kNodeGt: return 4;
    default: return 6;
  }
}

RegisterCode FloatOperationCode(int kind, bool leftInt, bool rightInt) {
  const int first = kind == kNodeAdd ? kRegAddFII : kind == kNodeSub ? kRegSubFII
                  : kind == kNodeMul ? kRegMulFII : kRegDivFII;
  // II, IF, FI, FF in that order.
  return static_cast<RegisterCode>(first + (leftInt ? 0 : 2) + (rightInt ? 0 : 1));
}

class Builder {
 public:
  explicit Builder(ScriptFunction& function)
      : function_(function), program_(*function.program), code_(function.instructions) {}

  // False when some instruction has no register form.
  bool Build();

 private:
  int NewLabel() {
    labels_.push_back(-1);
    return static_cast<int>(labels_.size()) - 1;
  }
  void Place(int label) { labels_[static_cast<size_t>(label)] = static_cast<int32_t>(ops_.size()); }
  RegisterOp& Emit(RegisterCode code) {
    ops_.emplace_back();
    ops_.back().code = code;
    return ops_.back();
  }

  int32_t Constant(int32_t asInt, float asFloat, bool isInt) {
    return CellOffset(program_.RegisterConstantCell(asInt, asFloat)) + (isInt ? kIntWord : kFloatWord);
  }
  bool IsTemporary(int32_t offset) const {
    const int32_t first = CellOffset(program_.RegisterTemporaryCell(0));
    return offset >= first && offset < first + CellOffset(kMaxRegisterTemporaries);
  }
  bool IsVariable(int32_t offset) const {
    return offset < CellOffset(program_.RegisterTemporaryCell(0));
  }
  // A new temporary; the statement has no register form once they run out.
  int32_t Temporary(bool isInt) {
    if (temporaries_ >= kMaxRegisterTemporaries) {
      failed_ = true;
      return CellOffset(program_.RegisterTemporaryCell(0));
    }
    return CellOffset(program_.RegisterTemporaryCell(temporaries_++)) + (isInt ? kIntWord : kFloatWord);
  }
  // An operand read: a temporary is free again (they are taken and read in turn).
  void Release(int32_t offset) {
    if (IsTemporary(offset) && temporaries_ > 0) --temporaries_;
  }

  static bool IsCell(const ExprNode* node, int kind) {
    return node && node->kind == kind && node->cellOffset >= 0;
  }
  static bool IsElement(const ExprNode* node, int kind) { return IsCell(node, kind) && node->next; }
  // True when evaluating the tree may change a variable or a temporary: it calls a function.
  static bool HasCall(const ExprNode* node) {
    if (!node) return false;
    return node->kind == kNodeCall || HasCall(node->left) || HasCall(node->right) || HasCall(node->next) ||
           HasCall(node->index2);
  }
  // An operand read before a later one that calls: the evaluator holds its value across the call,
  // which the register form does not (the statement then keeps its tree).
  void Before(int32_t earlier, const ExprNode* later) {
    if (HasCall(later) && (IsVariable(earlier) || IsTemporary(earlier))) failed_ = true;
  }
  // A tree evaluated through its evaluators while temporaries are held: the same.
  void Through(const ExprNode* tree) {
    if (temporaries_ > 0 && HasCall(tree)) failed_ = true;
  }

  // The words of a node's two operands, read in the evaluator's order.
  static int32_t OffsetOf(int32_t offset) { return offset; }
  static int32_t OffsetOf(Word word) { return word.offset; }
  template <class Value, class Read>
  void Operands(const ExprNode* node, bool rightFirst, Read read, Value* left, Value* right) {
    const ExprNode* first = rightFirst ? node->right : node->left;
    const ExprNode* second = rightFirst ? node->left : node->right;
    const Value firstWord = read(first);
    Before(OffsetOf(firstWord), second);
    const Value secondWord = read(second);
    *left = rightFirst ? secondWord : firstWord;
    *right = rightFirst ? firstWord : secondWord;
  }
  // The word of a node's int or float value through its own evaluator.
  int32_t Tree(const ExprNode* node, bool isInt, int mode) {
    if (!node) {
      failed_ = true;
      return Constant(0, 0.0f, isInt);
    }
    Through(node);
    RegisterOp& op = Emit(isInt ? kRegTreeInt : kRegTreeFloat);
    op.tree = node;
    if (isInt) op.intEval = node->intEval[mode];
    else op.floatEval = node->floatEval[mode];
    const int32_t d = Temporary(isInt);
    ops_.back().d = d;
    return d;
  }
  Word FloatWord(const ExprNode* node, int mode);
  int32_t IntWord(const ExprNode* node, int mode);
  Word FloatOperation(int kind, Word left, Word right);
  int32_t IntOperation(RegisterCode code, int32_t left, int32_t right, bool unary);
  int32_t Element(RegisterCode code, const ExprNode* node, int mode);
  int32_t HostInt(const ExprNode* node);
  static bool IsIntCall(const ExprNode* node, int most = 3);
  int32_t Call(const ExprNode* call, int mode);
  void Branch(const ExprNode* condition, bool jumpWhen, int label);
  void CallsCompared(const ExprNode* condition, bool jumpWhen, int label);
  void BranchOrTest(const ExprNode* condition, bool jumpWhen, int label);
  void Assignment(const Instruction& instruction);
  void Return(const ExprNode* value);
  void CallStatement(const Instruction& instruction);
  bool Statement(size_t index);
  void JoinCompares();

  // Undoes the operations of a statement whose register form failed.
  size_t Mark() {
    failed_ = false;
    temporaries_ = 0;
    return ops_.size();
  }
  // A statement whose register form reads a tree among other operations: the tree's own
  // evaluators do as well alone (their parents read leaves in place too) in one step.
  bool TreeAmongOthers(size_t mark) const {
    if (ops_.size() <= mark + 1) return false;
    for (size_t k = mark; k < ops_.size(); ++k)
      if (ops_[k].code == kRegTreeInt || ops_[k].code == kRegTreeFloat || ops_[k].code == kRegTreeToIntCell ||
          ops_[k].code == kRegJumpTest)
        return true;
    return false;
  }
  bool Undo(size_t mark) {
    if (!failed_ && TreeAmongOthers(mark)) failed_ = true;
    if (!failed_) return false;
    ops_.resize(mark);
    failed_ = false;
    temporaries_ = 0;
    return true;
  }

  ScriptFunction& function_;
  Program& program_;
  const std::vector<Instruction>& code_;
  std::vector<RegisterOp> ops_;
  std::vector<int32_t> words_;    // the function's registerWords
  std::vector<int32_t> labels_;  // the first op of each instruction, then the labels made
  int32_t temporaries_ = 0;
  bool failed_ = false;
};

Word Builder::FloatOperation(int kind, Word left, Word right) {
  const RegisterCode code = FloatOperationCode(kind, left.isInt, right.isInt);
  if (code == kRegAddFIF && !ops_.empty() && ops_.back().code == kRegIntElement && ops_.back().d == left.offset) {
    // An int element plus a float word: the element's operation adds it.
    RegisterOp& element = ops_.back();
    element.code = kRegIntElementAddF;
    element.c = right.offset;
    Release(right.offset);
    Release(left.offset);
    const int32_t d = Temporary(false);
    ops_.back().d = d;
    return {d, false};
  }
  RegisterOp& op = Emit(code);
  op.a = left.offset;
  op.b = right.offset;
  Release(right.offset);
  Release(left.offset);
  const int32_t d = Temporary(false);
  ops_.back().d = d;
  return {d, false};
}

int32_t Builder::IntOperation(RegisterCode code, int32_t left, int32_t right, bool unary) {
  if (code == kRegAddI && !ops_.empty() && ops_.back().code == kRegMulI &&
      (ops_.back().d == left || ops_.back().d == right)) {
    // A product plus a word (either side: adding wraps alike): the product's operation adds it.
    RegisterOp& product = ops_.back();
    product.code = kRegMulAddI;
    product.c = product.d == left ? right : left;
    Release(right);
    Release(left);
    const int32_t d = Temporary(true);
    ops_.back().d = d;
    return d;
  }
  RegisterOp& op = Emit(code);
  op.a = left;
  op.b = right;
  if (!unary) Release(right);
  Release(left);
  const int32_t d = Temporary(true);
  ops_.back().d = d;
  return d;
}

// An element of an array variable: its index first, in the mode of the element.
int32_t Builder::Element(RegisterCode code, const ExprNode* node, int mode) {
  const int32_t index = IntWord(node->next, mode);
  RegisterOp& op = Emit(code);
  op.a = node->cellOffset;
  op.b = index;
  Release(index);
  const int32_t d = Temporary(code == kRegIntElement);
  ops_.back().d = d;
  return d;
}

// An int field of the host record.
int32_t Builder::HostInt(const ExprNode* node) {
  RegisterOp& op = Emit(kRegHostInt);
  op.a = node->index;
  const int32_t d = Temporary(true);
  ops_.back().d = d;
  return d;
}

// A call of a built-in or a script function with int arguments only, at most as many as given.
bool Builder::IsIntCall(const ExprNode* node, int most) {
  if (!node || node->kind != kNodeCall || !node->callee) return false;
  int count = 0;
  for (const ExprNode* argument = node->next; argument; argument = argument->next, ++count)
    if (count == most || !argument->right || argument->paramType != kCellInt) return false;
  return true;
}

// Its arguments in order, each in the call's mode, then the call into a new int temporary; past
// three arguments, their words are the function's from e.
int32_t Builder::Call(const ExprNode* call, int mode) {
  int32_t words[kMaxRegisterCallStatementArguments] = {};
  int count = 0;
  for (const ExprNode* argument = call->next; argument; argument = argument->next, ++count) {
    words[count] = IntWord(argument->right, mode);
    for (const ExprNode* later = argument->next; later; later = later->next) Before(words[count], later->right);
  }
  RegisterOp& op = Emit(call->callee->native ? kRegNativeCall : kRegScriptCall);
  op.callee = call->callee;
  op.compare = static_cast<uint8_t>(count);
  op.a = words[0];
  op.b = words[1];
  op.c = words[2];
  if (count > 3) {
    op.e = static_cast<int32_t>(words_.size());
    words_.insert(words_.end(), words, words + count);
  }
  for (int k = count - 1; k >= 0; --k) Release(words[k]);
  const int32_t d = Temporary(true);
  ops_.back().d = d;
  return d;
}

Word Builder::FloatWord(const ExprNode* node, int mode) {
  switch (node ? node->kind : -1) {
    case kNodeIntLiteral:
      return {Constant(node->index, static_cast<float>(node->index), false), false};
    case kNodeFloatLiteral:
      return {Constant(FloatToInt(node->floatLiteral), node->floatLiteral, false), false};
    case kNodeIntCell:
      if (node->cellOffset >= 0) return {node->cellOffset + kIntWord, true};
      break;
    case kNodeFloatCell:
      if (node->cellOffset >= 0) return {node->cellOffset + kFloatWord, false};
      break;
    case kNodeHostInt:
      return {HostInt(node), true};
    case kNodeAdd:
    case kNodeMul:
    case kNodeSub:
    case kNodeDiv: {
      // A sum or product reads its right operand first.
      Word left, right;
      Operands(node, node->kind == kNodeAdd || node->kind == kNodeMul,
               [&](const ExprNode* operand) { return FloatWord(operand, mode); }, &left, &right);
      return FloatOperation(node->kind, left, right);
    }
    case kNodeNeg:
      if (node->left) {
        const Word operand = FloatWord(node->left, mode);
        RegisterOp& op = Emit(operand.isInt ? kRegNegFI : kRegNegFF);
        op.a = operand.offset;
        Release(operand.offset);
        const int32_t d = Temporary(false);
        ops_.back().d = d;
        return {d, false};
      }
      break;
    case kNodeIntElement:
      if (IsElement(node, kNodeIntElement)) return {Element(kRegIntElement, node, mode), true};
      break;
    case kNodeFloatElement:
      if (IsElement(node, kNodeFloatElement)) return {Element(kRegFloatElement, node, mode), false};
      break;
    case kNodeCall:
      // Its int as a float, as the call's float evaluator converts it.
      if (IsIntCall(node)) return {Call(node, mode), true};
      break;
    default:
      break;
  }
  return {Tree(node, false, mode), false};
}

int32_t Builder::IntWord(const ExprNode* node, int mode) {
  switch (node ? node->kind : -1) {
    case kNodeIntLiteral:
      return Constant(node->index, static_cast<float>(node->index), true);
    case kNodeFloatLiteral:
      return Constant(FloatToInt(node->floatLiteral), node->floatLiteral, true);
    case kNodeIntCell:
      if (node->cellOffset >= 0) return node->cellOffset + kIntWord;
      break;
    case kNodeFloatCell:
      if (node->cellOffset >= 0) return IntOperation(kRegFloatToInt, node->cellOffset + kFloatWord, 0, true);
      break;
    case kNodeHostInt:
      return HostInt(node);
    case kNodeAdd:
    case kNodeSub:
    case kNodeMul: {
      // A sum reads its right operand first, a product too but in the operand mode.
      const bool rightFirst = node->kind == kNodeAdd || (node->kind == kNodeMul && mode != kOperandMode);
      int32_t left, right;
      Operands(node, rightFirst, [&](const ExprNode* operand) { return IntWord(operand, mode); }, &left, &right);
      return IntOperation(node->kind == kNodeAdd ? kRegAddI : node->kind == kNodeSub ? kRegSubI : kRegMulI, left,
                          right, false);
    }
    case kNodeNeg:
      if (node->left) return IntOperation(kRegNegI, IntWord(node->left, mode), 0, true);
      break;
    case kNodeIntElement:
      if (IsElement(node, kNodeIntElement)) return Element(kRegIntElement, node, mode);
      break;
    case kNodeFloatElement:
      if (IsElement(node, kNodeFloatElement))
        return IntOperation(kRegFloatToInt, Element(kRegFloatElement, node, mode), 0, true);
      break;
    case kNodeCall:
      if (IsIntCall(node)) return Call(node, mode);
      break;
    default:
      break;
  }
  return Tree(node, true, mode);
}

// Goes on at label when the condition's value is jumpWhen, with the next op otherwise; && and ||
// stop at the first operand that decides, as their evaluators do.
void Builder::Branch(const ExprNode* condition, bool jumpWhen, int label) {
  if (!condition) {
    failed_ = true;
    return;
  }
  switch (condition->kind) {
    case kNodeAnd:
    case kNodeOr: {
      // And jumping when false, or Or jumping when true: either operand decides alone.
      if ((condition->kind == kNodeAnd) != jumpWhen) {
        Branch(condition->left, jumpWhen, label);
        Branch(condition->right, jumpWhen, label);
        return;
      }
      const int after = NewLabel();
      Branch(condition->left, !jumpWhen, after);
      Branch(condition->right, jumpWhen, label);
      Place(after);
      return;
    }
    case kNodeEq:
    case kNodeNe:
    case kNodeLt:
    case kNodeLe:
    case kNodeGt:
    case kNodeGe: {
      if (IsIntCall(condition->left) && IsIntCall(condition->right)) {
        CallsCompared(condition, jumpWhen, label);
        return;
      }
      // Both operands in the statement mode, left first.
      const Word left = FloatWord(condition->left, kStatementMode);
      Before(left.offset, condition->right);
      const size_t rightStart = ops_.size();
      const Word right = FloatWord(condition->right, kStatementMode);
      // The left operand an int element or a host field, the right one read in place: one
      // operation.
      const bool leftLast = rightStart > 0 && ops_.size() == rightStart && ops_.back().d == left.offset;
      const bool elementLeft = leftLast && ops_.back().code == kRegIntElement;
      const bool hostLeft = leftLast && ops_.back().code == kRegHostInt;
      // An int literal compares as an int.
      const bool rightInt = right.isInt || (condition->right->kind == kNodeIntLiteral);
      const bool leftInt = left.isInt || (condition->left->kind == kNodeIntLiteral);
      RegisterOp& op = Emit(leftInt && rightInt ? kRegJumpIntCompare : kRegJumpCompare);
      op.a = leftInt && !left.isInt ? left.offset - kFloatWord + kIntWord : left.offset;
      op.aInt = leftInt;
      op.b = rightInt && !right.isInt ? right.offset - kFloatWord + kIntWord : right.offset;
      op.bInt = rightInt;
      op.compare = static_cast<uint8_t>(condition->kind);
      op.orders = jumpWhen ? OrdersOf(condition->kind) : static_cast<uint8_t>(~OrdersOf(condition->kind) & 7);
      op.jumpWhen = jumpWhen;
      op.jump = label;
      Release(right.offset);
      Release(left.offset);
      if ((elementLeft || hostLeft) && op.code == kRegJumpIntCompare) {
        RegisterOp& element = ops_[ops_.size() - 2];
        element.code = elementLeft ? kRegJumpElementIntCompare : kRegJumpHostIntCompare;
        element.c = op.b;
        element.compare = op.compare;
        element.orders = op.orders;
        element.jumpWhen = op.jumpWhen;
        element.jump = op.jump;
        ops_.pop_back();
      }
      return;
    }
    default: {
      Through(condition);
      RegisterOp& op = Emit(kRegJumpTest);
      op.tree = condition;
      op.test = condition->test;
      op.jumpWhen = jumpWhen;
      op.jump = label;
      return;
    }
  }
}

// Two calls compared, in the statement mode: the first with its arguments, then the second's
// arguments, which must be read in place (after the first call, as its evaluator reads them).
void Builder::CallsCompared(const ExprNode* condition, bool jumpWhen, int label) {
  const int32_t held = Call(condition->left, kStatementMode);
  ops_.back().code = kRegHoldCall;
  Release(held);
  const size_t rightStart = ops_.size();
  int32_t words[3] = {0, 0, 0};
  int count = 0;
  for (const ExprNode* argument = condition->right->next; argument; argument = argument->next, ++count)
    words[count] = IntWord(argument->right, kStatementMode);
  if (ops_.size() != rightStart) failed_ = true;
  RegisterOp& op = Emit(kRegJumpHeldCallCompare);
  op.callee = condition->right->callee;
  op.a = words[0];
  op.b = words[1];
  op.c = words[2];
  op.aInt = static_cast<uint8_t>(count);
  op.compare = static_cast<uint8_t>(condition->kind);
  op.orders = jumpWhen ? OrdersOf(condition->kind) : static_cast<uint8_t>(~OrdersOf(condition->kind) & 7);
  op.jumpWhen = jumpWhen;
  op.jump = label;
}

// The condition in register form, or through its own test when it has none.
void Builder::BranchOrTest(const ExprNode* condition, bool jumpWhen, int label) {
  const size_t mark = Mark();
  Branch(condition, jumpWhen, label);
  if (!Undo(mark) || !condition) return;
  RegisterOp& op = Emit(kRegJumpTest);
  op.tree = condition;
  op.test = condition->test;
  op.jumpWhen = jumpWhen;
  op.jump = label;
}

// The common assignments to an int or float variable or an int array's element, the value
// first and then the target; the others through their instruction's step.
void Builder::Assignment(const Instruction& instruction) {
  const ExprNode* target = instruction.thirdTree;
  const ExprNode* value = instruction.firstTree;
  const size_t mark = Mark();
  const bool intCell = IsCell(target, kNodeIntCell);
  const bool hostField = target && target->kind == kNodeHostInt;
  switch (instruction.vectorFlag || !target ? -1 : instruction.method) {
    case kAssignSet: {
      if (!intCell && !hostField && !IsCell(target, kNodeFloatCell) && !IsElement(target, kNodeIntElement)) break;
      const Word stored = FloatWord(value, kStatementMode);
      const bool last = intCell && ops_.size() > mark && ops_.back().d == stored.offset;
      if (last && ops_.back().code == kRegTreeFloat) {
        // The value's tree straight into the variable.
        ops_.back().code = kRegTreeToIntCell;
        ops_.back().d = target->cellOffset + kIntWord;
      } else if (last && ops_.back().code == kRegIntElement) {
        ops_.back().code = kRegIntElementToIntCell;
        ops_.back().d = target->cellOffset + kIntWord;
      } else if (last && (ops_.back().code == kRegNativeCall || ops_.back().code == kRegScriptCall)) {
        ops_.back().code = ops_.back().code == kRegNativeCall ? kRegNativeCallToIntCell : kRegScriptCallToIntCell;
        ops_.back().d = target->cellOffset + kIntWord;
      } else if (last && ops_.back().code == kRegHostInt) {
        ops_.back().code = kRegHostIntToIntCell;
        ops_.back().d = target->cellOffset + kIntWord;
      } else if (last && (ops_.back().code == kRegIntElementAddF || ops_.back().code == kRegAddFIF)) {
        ops_.back().code = ops_.back().code == kRegAddFIF ? kRegAddFIFToIntCell : kRegIntElementAddToIntCell;
        ops_.back().d = target->cellOffset + kIntWord;
      } else if (hostField) {
        RegisterOp& op = Emit(stored.isInt ? kRegStoreHostIntI : kRegStoreHostIntF);
        op.a = stored.offset;
        op.d = target->index;
      } else if (intCell || target->kind == kNodeFloatCell) {
        RegisterOp& op = Emit(intCell ? (stored.isInt ? kRegStoreIntCellI : kRegStoreIntCellF)
                                      : (stored.isInt ? kRegStoreFloatCellI : kRegStoreFloatCellF));
        op.a = stored.offset;
        op.d = target->cellOffset + (intCell ? kIntWord : kFloatWord);
      } else {
        Before(stored.offset, target->next);
        const int32_t index = IntWord(target->next, kStatementMode);
        RegisterOp& op = Emit(stored.isInt ? kRegStoreIntElementI : kRegStoreIntElementF);
        op.a = stored.offset;
        op.b = index;
        op.d = target->cellOffset;
      }
      if (!Undo(mark)) return;
      break;
    }
    case kAssignAdd:
    case kAssignSubtract:
    case kAssignIncrement:
    case kAssignDecrement: {
      if (!intCell) break;
      // x += v, x -= v, x++, x--: the int variable plus the value or one, in doubles.
      const bool byOne = instruction.method == kAssignIncrement || instruction.method == kAssignDecrement;
      const Word delta = byOne ? Word{Constant(1, 1.0f, true), true} : FloatWord(value, kStatementMode);
      RegisterOp& op = Emit(kRegAddToIntCell);
      op.a = delta.offset;
      op.aInt = delta.isInt;
      op.jump = instruction.method == kAssignAdd || instruction.method == kAssignIncrement ? 1 : -1;
      op.d = target->cellOffset + kIntWord;
      if (!Undo(mark)) return;
      break;
    }
    default:
      break;
  }
  Emit(kRegAssignment).instruction = &instruction;
}

// A return's value in the operand mode, or through its tree.
void Builder::Return(const ExprNode* value) {
  const size_t mark = Mark();
  const int32_t returned = IntWord(value, kOperandMode);
  if (ops_.size() > mark && ops_.back().code == kRegTreeInt && ops_.back().d == returned) {
    ops_.back().code = kRegReturnTree;
  } else {
    Emit(kRegReturn).a = returned;
  }
  if (!Undo(mark) || !value) return;
  RegisterOp& op = Emit(kRegReturnTree);
  op.tree = value;
  op.intEval = value->intEval[kOperandMode];
}

// A call statement of a function with int arguments as its call operation, its value unused
// (the arguments in the operand mode), a built-in's with as many as six; any other through its
// own step.
void Builder::CallStatement(const Instruction& instruction) {
  const ExprNode* call = instruction.firstTree;
  const bool native = call && call->callee && call->callee->native;
  if (instruction.actionKind == kActionCall && IsIntCall(call, native ? kMaxRegisterCallStatementArguments : 3)) {
    const size_t mark = Mark();
    const size_t words = words_.size();
    Call(call, kOperandMode);
    if (!Undo(mark)) {
      RegisterOp& op = ops_.back();
      op.code = !native ? kRegScriptCallStatement : op.compare > 3 ? kRegNativeCallWordsStatement : kRegNativeCallStatement;
      op.d = 0;
      return;
    }
    words_.resize(words);
  }
  Emit(kRegAction).instruction = &instruction;
}

bool Builder::Statement(size_t index) {
  const Instruction& instruction = code_[index];
  switch (instruction.kind) {
    case 0:
      Emit(kRegEnd);
      return true;
    case TYPE_OPERATION:
      Assignment(instruction);
      return true;
    case TYPE_CONDITION:
    case TYPE_WHILE:
      BranchOrTest(instruction.firstTree, false, instruction.jump);
      return instruction.firstTree != nullptr;
    case TYPE_ELSE:
    case TYPE_BREAK:
      Emit(kRegJump).jump = instruction.jump;
      return true;
    case TYPE_RETOUR: {
      // "if (test) return value;": the test, when it is one int compare, returns the value itself.
      const bool afterTest = index > 0 && code_[index - 1].kind == TYPE_CONDITION && !ops_.empty() &&
                             labels_[index - 1] == static_cast<int32_t>(ops_.size() - 1) &&
                             ops_.back().code == kRegJumpIntCompare && !ops_.back().jumpWhen &&
                             ops_.back().jump == static_cast<int32_t>(index + 1);
      const size_t test = ops_.size() - 1;
      Return(instruction.firstTree);
      if (afterTest && ops_.size() == test + 2 && ops_.back().code == kRegReturn) {
        ops_[test].code = kRegReturnUnlessIntCompare;
        ops_[test].c = ops_.back().a;
      }
      return instruction.firstTree != nullptr;
    }
    case TYPE_ACTION:
      CallStatement(instruction);
      return true;
    case TYPE_FOR: {
      // An int variable counted by one, started by an int value when the loop names one.
      if (instruction.counterOffset < 0 || instruction.stepTree || !instruction.thirdTree) return false;
      if (instruction.firstTree) {
        if (!IsCell(instruction.firstTree, kNodeIntCell)) return false;
        const size_t mark = Mark();
        int32_t start = IntWord(instruction.secondTree, kStatementMode);
        if (Undo(mark)) {
          if (!instruction.secondTree) return false;
          start = Tree(instruction.secondTree, true, kStatementMode);
        }
        RegisterOp& op = Emit(kRegSetIntCell);
        op.a = start;
        op.d = instruction.firstTree->cellOffset + kIntWord;
      }
      BranchOrTest(instruction.thirdTree, false, instruction.jump);
      return true;
    }
    case TYPE_NEXT:
    case TYPE_ENDWHILE: {
      const int loop = instruction.pair;
      if (loop < 0) return true;
      const Instruction& opener = code_[static_cast<size_t>(loop)];
      const ExprNode* condition = instruction.kind == TYPE_NEXT ? opener.thirdTree : opener.firstTree;
      if (!condition) return false;
      const size_t step = ops_.size();
      if (instruction.kind == TYPE_NEXT) {
        if (opener.kind != TYPE_FOR || opener.counterOffset < 0) return false;
        Emit(opener.step > 0 ? kRegIncrementIntCell : kRegDecrementIntCell).d = opener.counterOffset + kIntWord;
      }
      BranchOrTest(condition, false, static_cast<int>(index + 1));
      if (instruction.kind == TYPE_NEXT && opener.step > 0 && ops_.size() == step + 2 &&
          ops_.back().code == kRegJumpIntCompare) {
        // Counted by one and tested by one int compare: one operation goes round.
        RegisterOp next = ops_.back();
        next.code = kRegNextIntLoop;
        next.d = ops_[step].d;
        next.c = instruction.loopLength;
        next.jump = loop + 1;
        ops_.resize(step);
        ops_.push_back(next);
        return true;
      }
      RegisterOp& back = Emit(kRegLoopBack);
      back.b = instruction.loopLength;
      back.jump = loop + 1;
      return true;
    }
    default:
      return false;
  }
}

bool Jumps(const RegisterOp& op) {
  switch (op.code) {
    case kRegJump:
    case kRegJumpIntCompare:
    case kRegJumpCompare:
    case kRegJumpTest:
    case kRegLoopBack:
    case kRegJumpElementIntCompare:
    case kRegNextIntLoop:
    case kRegReturnUnlessIntCompare:
    case kRegJumpHostIntCompare:
    case kRegJumpHeldCallCompare:
    case kRegStoreIntCellFJumpIntCompare:
    case kRegSetIntCellJumpIntCompare:
    case kRegIntElementToIntCellJumpIntCompare:
    case kRegStoreIntElementIJumpIntCompare:
    case kRegJumpNativeCallIntCompare:
      return true;
    default:
      return false;
  }
}

// The operation that does what first and then compare do, when there is one: compare's fields,
// first's operands, and a code that names both. Code kRegEnd otherwise.
RegisterOp JoinedWithCompare(const RegisterOp& first, const RegisterOp& compare) {
  RegisterOp joined = compare;
  joined.code = kRegEnd;
  joined.a = first.a;
  joined.b = first.b;
  joined.d = first.d;
  if (compare.code == kRegJumpElementIntCompare) {
    // The element just written compared.
    if (first.code == kRegStoreIntElementI && compare.a == first.d && compare.b == first.b)
      joined.code = kRegStoreIntElementIJumpIntCompare;
    return joined;
  }
  if (compare.code != kRegJumpIntCompare) return joined;
  joined.e = compare.a;
  joined.c = compare.b;
  switch (first.code) {
    case kRegStoreIntCellF:
      joined.code = kRegStoreIntCellFJumpIntCompare;
      break;
    case kRegSetIntCell:
      joined.code = kRegSetIntCellJumpIntCompare;
      break;
    case kRegIntElementToIntCell:
      joined.code = kRegIntElementToIntCellJumpIntCompare;
      break;
    case kRegNativeCall:
      // The call's int compared with a word read in place: its temporary is read by the
      // compare alone.
      if (compare.a != first.d || compare.b == first.d) break;
      joined.code = kRegJumpNativeCallIntCompare;
      joined.callee = first.callee;
      joined.bInt = first.compare;
      joined.c = first.c;
      joined.e = compare.b;
      break;
    default:
      break;
  }
  return joined;
}

// Joins each compare to the operation before it where the pair has a joined form and no jump
// lands on the compare. Labels and jumps are still labels.
void Builder::JoinCompares() {
  std::vector<bool> landed(ops_.size() + 1, false);
  for (const RegisterOp& op : ops_)
    if (Jumps(op) && op.jump >= 0 && static_cast<size_t>(op.jump) < labels_.size() &&
        labels_[static_cast<size_t>(op.jump)] >= 0)
      landed[static_cast<size_t>(labels_[static_cast<size_t>(op.jump)])] = true;
  std::vector<RegisterOp> joined;
  joined.reserve(ops_.size());
  std::vector<int32_t> moved(ops_.size() + 1);
  for (size_t k = 0; k < ops_.size(); ++k) {
    moved[k] = static_cast<int32_t>(joined.size());
    if (k + 1 < ops_.size() && !landed[k + 1]) {
      const RegisterOp pair = JoinedWithCompare(ops_[k], ops_[k + 1]);
      if (pair.code != kRegEnd) {
        joined.push_back(pair);
        moved[k + 1] = moved[k];
        ++k;
        continue;
      }
    }
    joined.push_back(ops_[k]);
  }
  moved[ops_.size()] = static_cast<int32_t>(joined.size());
  for (int32_t& label : labels_)
    if (label >= 0 && static_cast<size_t>(label) <= ops_.size()) label = moved[static_cast<size_t>(label)];
  ops_ = std::move(joined);
}

bool Builder::Build() {
  if (code_.empty() || code_.size() > 32767 || !function_.program) return false;
  labels_.assign(code_.size(), -1);
  for (size_t i = 0; i < code_.size(); ++i) {
    labels_[i] = static_cast<int32_t>(ops_.size());
    if (!Statement(i)) return false;
  }
  JoinCompares();
  for (size_t k = 0; k < ops_.size(); ++k) {
    RegisterOp& op = ops_[k];
    if (!Jumps(op)) continue;
    if (op.jump < 0 || static_cast<size_t>(op.jump) >= labels_.size() || labels_[static_cast<size_t>(op.jump)] < 0)
      return false;
    // Jumps count from the operation itself.
    op.jump = labels_[static_cast<size_t>(op.jump)] - static_cast<int32_t>(k);
  }
  function_.registerCode = std::move(ops_);
  function_.registerWords = std::move(words_);
  return true;
}

}  // namespace

void BuildRegisterCode(ScriptFunction& function) {
  function.registerCode.clear();
  function.registerWords.clear();
  Builder builder(function);
  if (!builder.Build()) {
    function.registerCode.clear();
    function.registerWords.clear();
  }
}
