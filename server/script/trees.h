// Expression and condition trees: what the compile pass builds from the texts of a statement
// and what the interpreter walks. Every name is resolved when the tree is built: a node
// names its cell (by its byte offset among an instance's cells), its callee or its host field, and
// carries its member offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ValueCell;
class ProgramInstance;
class ScriptFunction;

enum NodeKind : int32_t {
  kNodeZero = 0,          // names nothing: value 0
  kNodeAdd,
  kNodeSub,
  kNodeMul,
  kNodeDiv,
  kNodeMod,
  kNodeNeg,               // unary minus
  kNodeCross,             // '^' of vectors
  kNodeDot,               // '|' of vectors
  kNodeIntLiteral,        // index, and floatLiteral: the same value as a float
  kNodeFloatLiteral,      // floatLiteral
  kNodeIntCell,           // cell
  kNodeFloatCell,
  kNodeHostInt,           // index: field of the host record
  kNodeHostFloat,
  kNodeHostCInt,          // entry: host C variable
  kNodeHostCFloat,
  kNodeHostCIntElement,   // entry, next: element index
  kNodeHostCFloatElement,
  kNodeIntElement,        // cell, next: element index
  kNodeFloatElement,
  kNodeChar,              // cell (string), next: character index
  kNodeIntMember,         // cell, next: instance (or null), member: word offset,
  kNodeFloatMember,       //   index: words per instance, index2: element of an array member,
                          //   memberCount: elements of the member
  kNodeStruct,            // a whole structure variable: cell, next: instance (or null)
  kNodeCall,              // callee, next: argument nodes
  kNodeMath,              // index: 'U' abs, 'W' sin, 'Y' sqrt, 'Z' cos; next: operand
  kNodeArgument,          // right: value tree, or text (string literal), or left (structure)
  kNodeAnd,
  kNodeOr,
  kNodeEq,
  kNodeNe,
  kNodeLt,
  kNodeLe,
  kNodeGt,
  kNodeGe,
};

struct BuiltinEntry;
struct ExprNode;

using FloatEvaluator = float (*)(ProgramInstance*, const ExprNode*);
using IntEvaluator = int32_t (*)(ProgramInstance*, const ExprNode*);
using ConditionEvaluator = bool (*)(ProgramInstance*, const ExprNode*);

// The general evaluators of a node, by mode (interpreter.h): what every node starts with
// until SpecialiseTree chooses one made for its shape.
template <int Mode> float EvalFloatAny(ProgramInstance* run, const ExprNode* node);
template <int Mode> int32_t EvalIntAny(ProgramInstance* run, const ExprNode* node);
bool EvalConditionAny(ProgramInstance* run, const ExprNode* node);

// One int or float argument of a call whose arguments are all ints and floats, as the call
// reads it: an int variable, a literal, or for an int parameter an int variable plus or minus a
// literal in place, anything else through its tree.
struct ScalarArgument {
  enum Read : uint8_t { kEvaluate, kIntCell, kIntLiteral, kIntCellPlusLiteral };
  Read read = kEvaluate;
  bool isInt = true;            // the callee's parameter is an int (a float otherwise)
  int32_t cellOffset = -1;      // kIntCell, kIntCellPlusLiteral: the variable's cell
  int32_t literal = 0;          // kIntLiteral: the value as an int, and as a float;
                                // kIntCellPlusLiteral: what is added (wrapping)
  float floatLiteral = 0.0f;
  const ExprNode* value = nullptr;  // kEvaluate: the value tree
};

struct ExprNode {
  FloatEvaluator floatEval[2] = {&EvalFloatAny<0>, &EvalFloatAny<1>};
  IntEvaluator intEval[2] = {&EvalIntAny<0>, &EvalIntAny<1>};
  ConditionEvaluator test = &EvalConditionAny;
  int32_t kind = kNodeZero;
  ExprNode* left = nullptr;
  ExprNode* right = nullptr;
  ExprNode* next = nullptr;
  ExprNode* index2 = nullptr;
  int32_t member = 0;
  int32_t index = 0;
  int32_t memberCount = 1;
  int32_t paramType = 0;        // argument node: the callee parameter's cell type
  float floatLiteral = 0.0f;
  int32_t cellOffset = -1;       // where its cell lies in an instance's cells, in bytes; -1 none
  // The cellOffset of its left and right operands (an element's: of its index, next), read by
  // the evaluators made for its shape (set when specialised).
  int32_t leftOffset = -1;
  int32_t rightOffset = -1;
  ScriptFunction* callee = nullptr;
  BuiltinEntry* entry = nullptr;
  uint64_t divisorInverse = 0;  // a division or remainder by an int literal of 2 or more: the
                                // literal's wrapping::DivisorInverse (set when specialised)
  // A call with int and float arguments only: its arguments in order, read without walking
  // the argument nodes (set when the tree is specialised).
  std::vector<ScalarArgument> scalarArguments;
  std::string text;
};

void FreeExprTree(ExprNode* node);

// Static kind of a vector expression.
enum VectorKind { kVectorValue = 0, kMatrixValue = 1, kScalarValue = 2 };

// Builds the tree of an expression; an unknown name or a malformed text adds a compile
// error and builds the value 0. An empty text builds the literal 0.
ExprNode* BuildExpressionTree(ScriptFunction* function, const std::string& text);
// Builds the tree of a condition: comparisons joined by && and || (&& binds tighter).
// A single '=' compares for equality; a bare value is true when it is not 0.
ExprNode* BuildConditionTree(ScriptFunction* function, const std::string& text);
// Builds an assignable target: a variable, element, member or host field; null (with a
// compile error) for anything else.
ExprNode* BuildTargetTree(ScriptFunction* function, const std::string& text);
// Builds the call node of a call statement "name(args)"; null when name is no function.
ExprNode* BuildCallTree(ScriptFunction* function, const std::string& name,
                        const std::string& arguments);
// Builds the argument nodes of a method or memory call: each a value tree.
ExprNode* BuildValueList(ScriptFunction* function, const std::string& arguments, int* count);

// True when the tree names a whole structure variable somewhere (a vector expression).
bool TreeIsVectorExpression(const ExprNode* node);
// True when a node is a target the stores can write.
bool TreeIsTarget(const ExprNode* node);
