// Register code: a function's compiled statements as one flat array of operations whose operands
// are words of the instance's cells read in place (a variable's int or float, one of the
// program's constant cells, which hold a literal as an int and as a float, or a temporary
// cell), conditions joined to their jumps, and only the nodes it has no operation for
// evaluated through their trees. It computes what the instruction loop and the tree
// evaluators compute, in the same order, and charges the run's budget as they do.
//
// Temporaries live in cells that every function shares: a statement whose register form would
// keep a temporary, or a variable it has read, across a call runs through its tree or its
// step instead, so that no call finds a temporary in use.
#pragma once

#include <cstdint>
#include <vector>

#include "server/script/trees.h"

struct Instruction;
class ScriptFunction;

// Temporary cells of a program, shared by every statement of its register code.
constexpr int kMaxRegisterTemporaries = 16;
// Int arguments of a built-in's call statement in register code.
constexpr int kMaxRegisterCallStatementArguments = 6;

// Operations. Operands a, b and d are byte offsets of 32-bit words from the first cell; a suffix
// names the types of the words read: I an int, F a float (an int word read as a float is
// converted, as the float evaluator converts an int variable).
enum RegisterCode : uint8_t {
  kRegEnd = 0,           // the run ends (the value 0 unless a return set one)
  kRegJump,              // go on at jump
  kRegJumpIntCompare,    // compare int words a and b as the comparison node compare does; go on
                         // at jump when the result is jumpWhen
  kRegJumpCompare,       // the same for any words (aInt, bInt: the operand is an int word)
  kRegJumpTest,          // the condition's own test; go on at jump when it is jumpWhen
  kRegAddFII, kRegAddFIF, kRegAddFFI, kRegAddFFF,   // float d = a + b
  kRegSubFII, kRegSubFIF, kRegSubFFI, kRegSubFFF,
  kRegMulFII, kRegMulFIF, kRegMulFFI, kRegMulFFF,
  kRegDivFII, kRegDivFIF, kRegDivFFI, kRegDivFFF,
  kRegNegFI, kRegNegFF,  // float d = -a
  kRegAddI,              // int d = a + b, wrapping
  kRegSubI,
  kRegMulI,
  kRegNegI,
  kRegFloatToInt,        // int d = float a truncated
  kRegIntElement,        // int d = element b (an int word) of the int array in cell a, 0 outside
  kRegFloatElement,      // float d, the same of a float array
  kRegTreeInt,           // int d = the tree's int value through intEval
  kRegTreeFloat,         // float d = the tree's float value through floatEval
  kRegTreeToIntCell,     // int variable d = the tree's float value through floatEval, truncated
  kRegStoreIntCellF,     // int variable d = a truncated, as a float store converts
  kRegStoreIntCellI,
  kRegStoreFloatCellF,   // float variable d = a
  kRegStoreFloatCellI,
  kRegStoreIntElementF,  // element b (an int word) of the int array in cell d = a, truncated
  kRegStoreIntElementI,
  kRegSetIntCell,        // int variable d = int a exactly (a for's start value)
  kRegAddToIntCell,      // int variable d += a (aInt: an int word), in doubles as += stores
                         // (jump: +1, or -1 for -=)
  kRegIncrementIntCell,  // int variable d + 1, stopping at the int range as a for's step does
  kRegDecrementIntCell,
  kRegAssignment,        // the assignment instruction through its own step
  kRegAction,            // the call statement; the run ends when the budget is spent
  kRegLoopBack,          // a loop's body runs again: charged b, the run ends when the budget
                         // is spent, else go on at jump
  kRegReturn,            // the run returns int a
  kRegReturnTree,        // the run returns the tree's int value through intEval
  // Operations joined, each doing what the ones it joins do in turn:
  kRegIntElementToIntCell,      // kRegIntElement, then kRegStoreIntCellI from its word
  kRegJumpElementIntCompare,    // kRegIntElement (a, b), then kRegJumpIntCompare of its word with c
  kRegNextIntLoop,              // kRegIncrementIntCell d, kRegJumpIntCompare (a, b) out of the
                                // loop, kRegLoopBack charged c
  kRegReturnUnlessIntCompare,   // kRegJumpIntCompare (a, b), else kRegReturn of c
  // A built-in called with int words as its int arguments (arguments of them: a, b then c),
  // each into its parameter cell, and those cells emptied again after the call:
  kRegNativeCall,               // int d = the built-in's int
  kRegNativeCallToIntCell,      // int variable d = the built-in's int as a float store converts
  kRegNativeCallStatement,      // the call statement of it; the run ends when the budget is spent
  // A script function called with int words as its int arguments (a, b then c), all read
  // before its parameters are bound as a call node binds them, then run one call deeper:
  kRegScriptCall,               // int d = the function's int
  kRegScriptCallToIntCell,      // int variable d = its int as a float store converts
  kRegScriptCallStatement,      // the call statement of it; the run ends when the budget is spent
  // A field of the host record (a: its index; 0 read, nothing written outside the record):
  kRegHostInt,                  // int d = the field's int
  kRegHostIntToIntCell,         // int variable d = the field's int as a float store converts
  kRegJumpHostIntCompare,       // kRegHostInt, then kRegJumpIntCompare of its word with c
  kRegStoreHostIntF,            // field d = a truncated, as a float store converts
  kRegStoreHostIntI,
  // Pairs that follow one another most often, joined:
  kRegIntElementAddF,           // kRegIntElement (a, b), then kRegAddFIF of its word and c
  kRegIntElementAddToIntCell,   // kRegIntElementAddF, then kRegStoreIntCellF of its word into d
  kRegAddFIFToIntCell,          // kRegAddFIF, then kRegStoreIntCellF of its word into d
  kRegMulAddI,                  // kRegMulI (a, b), then kRegAddI of its word and c
  // A compare of two calls with int arguments, each a built-in or a script function (run
  // nested): the first's int is held by the loop itself, not in a cell, while the second's
  // arguments are read and it runs:
  kRegHoldCall,                 // the first call, arguments a, b then c
  kRegJumpHeldCallCompare,      // the second (aInt: its arguments), then kRegJumpIntCompare of the
                                // held int with its own
  // A compare joined to the operation before it, which no jump lands on (the store ends a
  // statement, the compare opens the next, or both are one statement's), the compare's words
  // read after the operation has run:
  kRegStoreIntCellFJumpIntCompare,        // kRegStoreIntCellF (a, d), then kRegJumpIntCompare of
                                          // words e and c
  kRegSetIntCellJumpIntCompare,           // kRegSetIntCell (a, d), the same
  kRegIntElementToIntCellJumpIntCompare,  // kRegIntElementToIntCell (a, b, d), the same
  kRegStoreIntElementIJumpIntCompare,     // kRegStoreIntElementI (a, b, d), then the compare of
                                          // that element (0 outside the array) with word c
  kRegJumpNativeCallIntCompare,           // kRegNativeCall (arguments a, b then c; bInt of them),
                                          // then the compare of its int with word e
  kRegNativeCallWordsStatement,           // kRegNativeCallStatement of four or more int words
                                          // (compare of them), their offsets the function's
                                          // registerWords from e
  kRegCodeCount
};

struct RegisterOp {
  uint8_t code = kRegEnd;
  uint8_t aInt = 0;
  uint8_t bInt = 0;
  uint8_t jumpWhen = 0;
  uint8_t orders = 0;    // kRegJumpIntCompare: the orders of a and b on which it jumps: bit 0 a
                         // below b, bit 1 equal, bit 2 above
  uint8_t compare = 0;   // kRegJump*Compare: the node kind; kRegNativeCall*, kRegScriptCall*: the
                         // arguments
  int32_t a = 0;
  int32_t b = 0;
  int32_t d = 0;
  int32_t c = 0;
  int32_t jump = 0;      // where a jump goes on, counted in operations from this one
  int32_t e = 0;         // a joined compare's first word (its second is c)
  const ExprNode* tree = nullptr;
  union {
    IntEvaluator intEval;
    FloatEvaluator floatEval;
    ConditionEvaluator test;
    const Instruction* instruction;  // kRegAssignment, kRegAction
    const ScriptFunction* callee;    // kRegNativeCall*, kRegScriptCall*
  };
  RegisterOp() : instruction(nullptr) {}
};

// Makes the register code of a compiled function whose every instruction it can express, and
// leaves it empty otherwise: the function then runs through the instruction loop. The
// function's program is the one laid out for it (its constant cells are added to it).
void BuildRegisterCode(ScriptFunction& function);
