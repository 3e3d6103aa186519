// The compile pass over one function: builds the trees of every instruction and pairs the
// blocks, cases and breaks with their constructs so that every jump is known before a run.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "server/script/declarations.h"
#include "server/script/first_writes.h"
#include "server/script/interpreter.h"
#include "server/script/program.h"
#include "server/script/reader.h"
#include "server/script/trees.h"
#include "server/script/vectors.h"

namespace {
void ErrorWithText(const char* message, const std::string& text) {
  std::string line = std::string(message) + " [" + text + "]";
  AddCompileError(line.c_str());
}

bool HasDivision(const ExprNode* node) {
  if (!node) return false;
  if (node->kind == kNodeDiv || node->kind == kNodeMod) return true;
  if (node->kind == kNodeCall || node->kind == kNodeMath) return false;
  return HasDivision(node->left) || HasDivision(node->right);
}

// A string variable of the function (local or global) named exactly by the text.
DeclaredCell* StringVariable(ScriptFunction* function, const std::string& name) {
  int local = function->FindLocal(name);
  if (local >= 0) return function->locals[local].type == kCellString ? &function->locals[local]
                                                                      : nullptr;
  if (function->FindParam(name) >= 0) return nullptr;
  int global = function->FindGlobal(name);
  if (global >= 0 && function->globals[global].type == kCellString)
    return &function->globals[global];
  return nullptr;
}

void CompileAssignment(ScriptFunction* function, Instruction& instruction) {
  if (DeclaredCell* text = StringVariable(function, instruction.text->target)) {
    // The only value a string variable takes is a new block: s=malloc(n);
    std::string value = TextRemoveBlanksOutsideQuotes(instruction.text->expr), size;
    if (instruction.text->op != "=" || value.compare(0, 7, "malloc(") != 0 ||
        !TextGroupInside(value, '(', ')', &size)) {
      ErrorWithText("string assignment without malloc", instruction.text->target + "=" + value);
      return;
    }
    ExprNode* target = new ExprNode;
    target->kind = kNodeZero;
    target->cellOffset = CellOffset(function->CellIndex(text));
    instruction.thirdTree = target;
    instruction.firstTree = BuildExpressionTree(function, size);
    instruction.method = kAssignAllocate;
    return;
  }
  const std::string& op = instruction.text->op;
  instruction.method = op == "+=" ? kAssignAdd : op == "++" ? kAssignIncrement
                     : op == "-=" ? kAssignSubtract : op == "--" ? kAssignDecrement : kAssignSet;
  ExprNode* target = BuildTargetTree(function, instruction.text->target);
  if (!target) return;
  ExprNode* value = BuildExpressionTree(function, instruction.text->expr);
  if (TreeIsVectorExpression(value)) {
    if (instruction.text->op != "=" || HasDivision(value)) {
      ErrorWithText("bad vector expression", instruction.text->target + instruction.text->op + instruction.text->expr);
      FreeExprTree(value);
      FreeExprTree(target);
      return;
    }
    instruction.vectorFlag = 1;
  } else if (target->kind == kNodeStruct) {
    ErrorWithText("bad assignment target", instruction.text->target);
    FreeExprTree(value);
    FreeExprTree(target);
    return;
  }
  instruction.firstTree = value;
  instruction.thirdTree = target;
}

void CompileAction(ScriptFunction* function, Instruction& instruction) {
  std::string text = instruction.text->op;
  size_t paren = text.find('(');
  std::string arguments;
  if (paren == std::string::npos || !TextGroupInside(text, '(', ')', &arguments)) {
    ErrorWithText("syntax error...", text);
    return;
  }
  std::string name = TextRemoveBlanksOutsideQuotes(text.substr(0, paren));
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    std::string method = name.substr(dot + 1);
    int matrixMethod = MatrixMethodNumber(method);
    int vectorMethod = VectorMethodNumber(method);
    ExprNode* target = nullptr;
    if (matrixMethod >= 0 || vectorMethod >= 0) target = BuildTargetTree(function, name.substr(0, dot));
    if (!target || target->kind != kNodeStruct) {
      if (matrixMethod < 0 && vectorMethod < 0) ErrorWithText("unknown method", name);
      FreeExprTree(target);
      return;
    }
    int count = 0;
    instruction.actionKind = matrixMethod >= 0 ? kActionMatrixMethod : kActionVectorMethod;
    instruction.method = static_cast<uint8_t>(matrixMethod >= 0 ? matrixMethod : vectorMethod);
    instruction.firstTree = target;
    instruction.secondTree = BuildValueList(function, arguments, &count);
    return;
  }
  if (function->FindFunction(name) >= 0) {
    instruction.actionKind = kActionCall;
    instruction.firstTree = BuildCallTree(function, name, arguments);
    return;
  }
  int memory = name == "memset" ? 0 : name == "memcpy" ? 1 : name == "free" ? 2 : -1;
  if (memory >= 0) {
    int count = 0;
    instruction.actionKind = kActionMemory;
    instruction.method = static_cast<uint8_t>(memory);
    instruction.secondTree = BuildValueList(function, arguments, &count);
    return;
  }
  ErrorWithText("unknown function", name);
}

void CompileFor(ScriptFunction* function, Instruction& instruction) {
  instruction.firstTree = BuildTargetTree(function, instruction.text->op);
  instruction.secondTree = BuildExpressionTree(function, instruction.text->expr);
  instruction.thirdTree = BuildConditionTree(function, instruction.text->condition);
  const std::string& step = instruction.text->target;
  instruction.step = step[0] == '+' ? 1 : -1;
  if (step.size() > 2 && step[1] == '=')
    instruction.stepTree = BuildExpressionTree(function, step.substr(2));
}

// Pairs every construct's instructions and computes the jumps.
void ComputeJumps(ScriptFunction* function) {
  std::vector<Instruction>& code = function->instructions;
  const int16_t end = static_cast<int16_t>(code.size());
  struct Open {
    int16_t index;
    std::vector<int16_t> breaks;
  };
  std::vector<Open> open;
  auto innermost = [&](bool breakable) -> Open* {
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      uint8_t kind = code[it->index].kind;
      if (kind == TYPE_SWITCH || (breakable && (kind == TYPE_FOR || kind == TYPE_WHILE)))
        return &*it;
    }
    return nullptr;
  };
  auto close = [&](uint8_t openerA, uint8_t openerB, int16_t at) -> int16_t {
    for (size_t k = open.size(); k-- > 0;) {
      uint8_t kind = code[open[k].index].kind;
      if (kind != openerA && kind != openerB) continue;
      Open found = open[k];
      open.erase(open.begin() + static_cast<long>(k));
      code[found.index].jump = static_cast<int16_t>(at + 1);
      for (int16_t b : found.breaks) code[b].jump = static_cast<int16_t>(at + 1);
      return found.index;
    }
    return -1;
  };
  for (int16_t i = 0; i < end; ++i) {
    Instruction& instruction = code[i];
    instruction.jump = static_cast<int16_t>(i + 1);
    switch (instruction.kind) {
      case TYPE_CONDITION:
      case TYPE_FOR:
      case TYPE_WHILE:
      case TYPE_SWITCH:
        open.push_back({i, {}});
        break;
      case TYPE_ELSE:
        close(TYPE_CONDITION, TYPE_CONDITION, i);
        open.push_back({i, {}});
        break;
      case TYPE_FINCONDITION:
        close(TYPE_CONDITION, TYPE_ELSE, i);
        break;
      case TYPE_NEXT:
        instruction.pair = close(TYPE_FOR, TYPE_FOR, i);
        instruction.loopLength = static_cast<int16_t>(i - instruction.pair);
        break;
      case TYPE_ENDWHILE:
        instruction.pair = close(TYPE_WHILE, TYPE_WHILE, i);
        instruction.loopLength = static_cast<int16_t>(i - instruction.pair);
        break;
      case TYPE_ENDSWITCH:
        close(TYPE_SWITCH, TYPE_SWITCH, i);
        break;
      case TYPE_CASE:
      case TYPE_DEFAULT: {
        Open* owner = innermost(false);
        if (!owner) {
          AddCompileError("case outside switch");
          break;
        }
        Instruction& owning = code[owner->index];
        instruction.pair = owner->index;
        if (instruction.kind == TYPE_CASE) owning.cases.push_back(i);
        else if (owning.defaultCase < 0) owning.defaultCase = i;
        break;
      }
      case TYPE_BREAK:
        if (Open* owner = innermost(true)) owner->breaks.push_back(i);
        break;
      default:
        break;
    }
  }
  // Constructs left open by a failed compilation end with the function.
  for (const Open& left : open) {
    code[left.index].jump = end;
    for (int16_t b : left.breaks) code[b].jump = end;
  }
}

// Drops the closers of ifs and switches, which do nothing when they run, and points every jump
// and pairing at the instructions that stay. What a run is charged stays that of the code as
// written (instructionCount and the loop lengths keep counting the closers).
void DropClosers(ScriptFunction* function) {
  std::vector<Instruction>& code = function->instructions;
  const size_t count = code.size();
  std::vector<int16_t> kept(count + 1);  // where each instruction, or the one after it, stays
  int16_t staying = 0;
  for (size_t i = 0; i < count; ++i) {
    kept[i] = staying;
    if (code[i].kind != TYPE_FINCONDITION && code[i].kind != TYPE_ENDSWITCH) ++staying;
  }
  kept[count] = staying;
  auto moved = [&](int16_t index) {
    return index >= 0 && static_cast<size_t>(index) <= count ? kept[static_cast<size_t>(index)] : index;
  };
  for (Instruction& instruction : code) {
    instruction.jump = moved(instruction.jump);
    instruction.pair = moved(instruction.pair);
    instruction.defaultCase = moved(instruction.defaultCase);
    for (int16_t& c : instruction.cases) c = moved(c);
  }
  code.erase(std::remove_if(code.begin(), code.end(),
                            [](const Instruction& instruction) {
                              return instruction.kind == TYPE_FINCONDITION ||
                                     instruction.kind == TYPE_ENDSWITCH;
                            }),
             code.end());
}
// The start values a call gives the function's locals, in the order of the locals: of the int
// and float locals, only those that the call may read before it writes them.
void ListLocalStarts(ScriptFunction* function) {
  function->localStarts.clear();
  function->arrayStarts.clear();
  const std::vector<bool> readFirst = LocalsReadBeforeWritten(*function);
  for (int32_t k = 0; k < function->localCount; ++k) {
    const DeclaredCell& start = function->locals[k];
    const int32_t cell = function->cellBase + k;
    const bool scalar = start.type == kCellInt || start.type == kCellFloat;
    if (scalar && !readFirst[static_cast<size_t>(k)]) continue;
    if (start.type == kCellInt) {
      function->localStarts.push_back({CellOffset(cell) + static_cast<int32_t>(offsetof(ValueCell, intValue)),
                                       start.initialInt});
    } else if (start.type == kCellFloat) {
      int32_t bits;
      std::memcpy(&bits, &start.initialFloat, 4);
      function->localStarts.push_back({CellOffset(cell) + static_cast<int32_t>(offsetof(ValueCell, floatValue)), bits});
    } else if (start.initialArray) {
      function->arrayStarts.push_back({cell, start.arrayBytes, start.initialArray});
    }
  }
}

}  // namespace

bool CompileFunction(ScriptFunction* function) {
  // Compiled once: the closers are gone from a compiled function's code.
  if (function->native || function->compiled) return true;
  SetCurrentFunctionName(function->name);
  StringPoolReset();
  for (Instruction& instruction : function->instructions) {
    switch (instruction.kind) {
      case TYPE_OPERATION:
        CompileAssignment(function, instruction);
        break;
      case TYPE_CONDITION:
      case TYPE_WHILE:
        instruction.firstTree = BuildConditionTree(function, instruction.text->op);
        break;
      case TYPE_RETOUR:
        instruction.firstTree = BuildExpressionTree(function, instruction.text->expr);
        break;
      case TYPE_ACTION:
        CompileAction(function, instruction);
        break;
      case TYPE_FOR:
        CompileFor(function, instruction);
        break;
      case TYPE_SWITCH:
      case TYPE_CASE:
        instruction.firstTree = BuildExpressionTree(function, instruction.text->op);
        break;
      default:
        break;
    }
  }
  ComputeJumps(function);
  DropClosers(function);
  // The texts served the trees: a compiled instruction is what a run reads.
  for (Instruction& instruction : function->instructions) instruction.text.reset();
  for (Instruction& instruction : function->instructions) {
    SpecialiseTree(instruction.firstTree);
    SpecialiseTree(instruction.secondTree);
    SpecialiseTree(instruction.thirdTree);
    SpecialiseTree(instruction.stepTree);
    if (instruction.kind == TYPE_OPERATION) ChooseAssignment(instruction);
    if (instruction.kind == TYPE_RETOUR) ChooseReturnShape(instruction);
    if (instruction.kind == TYPE_FOR) ChooseLoopShape(instruction);
    if (instruction.kind == TYPE_CONDITION || instruction.kind == TYPE_WHILE)
      ChooseConditionShape(instruction);
  }
  ListLocalStarts(function);
  function->scalarParams = true;
  for (int k = 0; k < function->paramCount; ++k) {
    int type = function->params[k].type;
    if (type != kCellInt && type != kCellFloat) function->scalarParams = false;
  }
  const std::vector<Instruction>& code = function->instructions;
  function->opensWithReturn =
      code.size() >= 2 && code[0].kind == TYPE_CONDITION && code[0].inPlaceTest == kTestRange &&
      code[0].jump == 2 && code[1].kind == TYPE_RETOUR &&
      (code[1].returnsLiteral || code[1].valueOffset >= 0) && function->localStarts.empty() &&
      function->arrayStarts.empty() && function->scalarParams;
  // The code ends with an instruction of kind 0, where every road out of it ends the run.
  function->instructions.emplace_back();
  BuildRegisterCode(*function);
  function->compiled = true;
  return true;
}
