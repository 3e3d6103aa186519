// The compiled rules program: its functions, variables and structure types, the section
// loader that finds a program block in a script file, and the compile-error text.
//
// The road of one program: construct a Program, make it CurrentProgram, LoadSections with a
// one-entry table naming the block, Program::LinkAndCompile with the host's built-in table
// and host-variable list, then ScriptFunction::Run of an entry function with a host record.
// A linked program is code only: every ProgramInstance made from it holds its own cells
// (globals, locals, parameters), so that one compiled program serves any number of games,
// each on its own thread. Compilation and runs keep their working state per thread
// (CurrentProgram, the compile-error text, the string pool, the run budget).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/script/host_binding.h"
#include "server/script/register_code.h"

class ScriptStream;
struct ExprNode;
class Program;
class ProgramInstance;
class ScriptFunction;

// Limits of the language.
constexpr int kMaxInstructions = 1024;
constexpr int kMaxLocals = 256;
constexpr int kMaxParams = 16;
constexpr int kMaxGlobals = 256;
constexpr int kMaxStructTypes = 16;
constexpr int kMaxMembers = 128;
constexpr int kMaxNameable = 128;   // locals, parameters, globals, host fields, functions
constexpr int kMaxBlockDepth = 31;
constexpr int kMaxElements = 65536; // elements of one array or structure variable
constexpr int kMaxStringBytes = 65536;

enum CellType : int32_t {
  kCellNone = 0,
  kCellInt = 1,
  kCellFloat = 2,
  kCellString = 3,
  kCellIntArray = 4,
  kCellFloatArray = 6,
  kCellStruct = 7,
};

// The value of one variable in an instance: global, local, parameter, or an argument cell of a
// native built-in. A cell carries the sizes of what it points to, so every index is checked.
struct ValueCell {
  int32_t intValue = 0;
  float floatValue = 0.0f;
  char* text = nullptr;      // string: heap block (owned when ownsText) or pooled string
  int32_t* intArray = nullptr;   // int array; a structure's storage
  float* floatArray = nullptr;   // float array; the same block for a structure
  int32_t count = 0;      // elements of an array, instances of a structure
  int32_t words = 0;      // 32-bit words of the storage
  int32_t textSize = 0;   // writable bytes of text (0: read-only or none)
  int8_t type = kCellNone;
  int8_t structType = -1;
  bool ownsText = false;
  bool ownsStorage = false;

  ValueCell() = default;
  ValueCell(const ValueCell&) = delete;
  ValueCell& operator=(const ValueCell&) = delete;
  // Most cells own nothing: a function's cells are many, and are dropped with its program.
  ~ValueCell() {
    if (ownsText || ownsStorage) Free();
  }

  // Makes the cell a copy of another's value: its own copy of the other's text, and the other's
  // array or structure copied into `storage` (as many words as the other's, owned by the
  // caller), null for a cell without storage of its own.
  void CopyValueFrom(const ValueCell& other, int32_t* storage);

  // Frees what the cell owns and empties it.
  void Free();
  // Gives the cell zeroed storage of `words` 32-bit words for `count` elements.
  void AllocateStorage(int32_t elementCount, int32_t wordCount);
  // Replaces the cell's text by a heap copy it owns.
  void SetOwnedText(const char* source, int32_t bytes);
};

// A variable as the program declares it: its name, its start values, and the value that every
// instance's cell starts from.
struct DeclaredCell : ValueCell {
  std::string name;
  int32_t initialInt = 0;
  float initialFloat = 0.0f;
  void* initialArray = nullptr;  // start values of a local array
  int32_t arrayBytes = 0;

  DeclaredCell() = default;
  ~DeclaredCell() { std::free(initialArray); }
  // Frees what the cell owns, its start values included, and empties it.
  void Free();
};

// One structure type of a program: members with their types and word offsets.
struct StructType {
  std::string name;
  uint8_t memberTypes[kMaxMembers] = {};   // 1 int, 2 float, 4 int array, 6 float array
  std::string memberNames[kMaxMembers];
  int32_t memberCounts[kMaxMembers] = {};  // elements of an array member, 1 otherwise
  int32_t memberCount = 0;
  int32_t byteSize = 0;
  int32_t memberOffsets[kMaxMembers] = {};

  // False (nothing added) when the type is full or too large.
  bool AddMember(const std::string& memberName, int type, int count);
  int FindMember(const std::string& memberName) const;
};

enum InstructionKind : uint8_t {
  TYPE_OPERATION = 1,
  TYPE_CONDITION = 2,
  TYPE_RETOUR = 3,
  TYPE_ACTION = 4,
  TYPE_FINCONDITION = 5,
  TYPE_FOR = 6,
  TYPE_NEXT = 7,
  TYPE_SWITCH = 8,
  TYPE_BREAK = 9,
  TYPE_CASE = 10,
  TYPE_ENDSWITCH = 11,
  TYPE_ELSE = 12,
  TYPE_WHILE = 13,
  TYPE_ENDWHILE = 14,
  TYPE_DEFAULT = 15,
};

// Kinds of a compiled call statement.
enum ActionKind : uint8_t {
  kActionNone = 0,
  kActionCall = 1,
  kActionMemory = 2,
  kActionMatrixMethod = 3,
  kActionVectorMethod = 4,
};

struct Instruction;
using InstructionStep = void (*)(ProgramInstance*, const Instruction&);

// The texts of a statement, which the compile pass builds an instruction's trees from.
struct InstructionText {
  std::string target;
  std::string op;
  std::string expr;
  std::string condition;
};

// How an instruction's condition is read.
enum ConditionInPlace : uint8_t { kTestByTree = 0, kTestRange, kTestTwoVariables, kTestElementRange };

// One compiled statement. The statement compiler fills the texts; the compile pass builds
// the trees and the jumps, and chooses how an assignment runs. What a run reads comes first.
struct Instruction {
  InstructionStep assign = nullptr;  // assignment: set by the compile pass, never null then
  ExprNode* firstTree = nullptr;
  ExprNode* thirdTree = nullptr;
  uint8_t kind = 0;
  uint8_t vectorFlag = 0;   // assignment of a vector or matrix expression
  uint8_t actionKind = kActionNone;
  uint8_t method = 0;       // memory operation or method number
  int16_t jump = 0;         // where to continue
  int16_t step = 1;         // for: +1 or -1 (or the sign of a step expression)
  int16_t pair = -1;        // next / endwhile: its for / while; case and default: their switch
  int16_t loopLength = 0;   // next / endwhile: instructions from its for / while, what a new
                            // round of the body is charged
  // An assignment of a common shape: the byte offsets of its target's cell, and of the int
  // variables it reads as its value and its element index; a return of an int variable: the
  // variable's (set by the compile pass; -1 none), and a return of an int literal: the literal.
  int32_t targetOffset = -1;
  int32_t valueOffset = -1;
  int32_t indexOffset = -1;
  // A for counting an int variable by one, and a for's, if's or while's condition comparing an
  // int variable, or an element of an int array at an int variable, with a literal or an int
  // variable with another: the byte offsets of the cells read in place (set by the compile pass;
  // -1 none), and the condition as a range of the variable or element (true when it lies within
  // testedLow and testedLow + testedSpan, outside them when testedOutside) or as the comparison
  // comparedKind of the two variables. An element's array is the tested cell, its index the
  // compared one.
  int32_t counterOffset = -1;
  int32_t testedOffset = -1;
  int32_t testedLow = 0;
  uint32_t testedSpan = 0;
  bool testedOutside = false;
  uint8_t inPlaceTest = 0;   // a ConditionInPlace
  uint8_t comparedKind = 0;  // with kTestTwoVariables: the comparison's node kind, and the
  uint8_t comparedOrders = 0;  // orders for which it holds: bit 0 left below right, bit 1 equal,
                               // bit 2 above
  bool returnsLiteral = false;
  uint8_t closedSingle = 0;  // an if's or else's closer: the block held a single statement
  int16_t defaultCase = -1;       // switch: its default instruction
  int32_t returnedLiteral = 0;    // with returnsLiteral
  int32_t comparedOffset = -1;    // with kTestTwoVariables: the right variable's cell; with
                                  // kTestElementRange: the index's
  ExprNode* secondTree = nullptr;
  ExprNode* stepTree = nullptr;   // for with a += / -= step
  std::vector<int16_t> cases;     // switch: its own case instructions
  std::unique_ptr<InstructionText> text;  // until the compile pass has built the trees
};

class ScriptFunction {
 public:
  ScriptFunction();
  ~ScriptFunction();
  ScriptFunction(const ScriptFunction&) = delete;
  ScriptFunction& operator=(const ScriptFunction&) = delete;

  // Runs the function in the instance with the host record of the program (an array of
  // 32-bit fields). Returns the value of the return statement that ended it, 0 otherwise; for
  // a native built-in, the handler's int. A run that spends its instruction budget or nests
  // too deeply ends as a return of 0.
  int Run(ProgramInstance& instance, void* hostRecord) const;
  // The same in the program's own instance (Program::OwnInstance); 0 before the program links.
  int Run(void* hostRecord) const;
  // Runs the function in the instance with the host record it already holds (nested calls).
  int Execute(ProgramInstance* run) const;
  // The same for a script function (not a native built-in).
  int ExecuteScript(ProgramInstance* run) const;

  // False (with a compile error) when a limit is reached.
  bool AddInstruction(int kind, const std::string& target, const std::string& op,
                      const std::string& expr, const std::string& condition = std::string());
  bool AddLocal(const std::string& localName, int type);
  // The local cells, made when the first local is added.
  DeclaredCell* LocalCells();
  bool AddLocalArray(const std::string& localName, int type, int count);
  bool AddLocalStruct(const std::string& localName, const std::string& typeName, int count);

  int FindLocal(const std::string& cellName) const;
  int FindParam(const std::string& cellName) const;
  int FindGlobal(const std::string& cellName) const;
  int FindHostVariable(const std::string& fieldName) const;
  int FindHostCVariable(const std::string& variableName) const;
  int FindFunction(const std::string& functionName) const;
  ScriptFunction* FunctionAt(int position) const;
  // Where one of the function's cells (a local, a parameter or a global) lies in an instance's
  // cells; -1 for any other cell. Valid once the program has laid out its cells.
  int32_t CellIndex(const DeclaredCell* cell) const;

  void FreeTrees();

 private:
  // The run of a script function's code once ExecuteScript has charged the call at the call
  // depth given; top: the budget of the top-level run that it starts (depth 0).
  int RunCode(ProgramInstance* run, int depth, int64_t top) const;
  // The same through the register code.
  int RunRegisterCode(ProgramInstance* run, int depth, int64_t top) const;

 public:

  // What a call reads, together at the start.
  int32_t native = 0;
  bool compiled = false;
  bool scalarParams = false;  // every parameter is an int or a float (set by the compile pass)
  // The code opens with "if (test) return value;", the test an int variable within a range read in
  // place and the value an int variable or literal, and a call sets no local and clears no
  // parameter: a nested call whose test holds returns the value without entering the code
  // (set by the compile pass).
  bool opensWithReturn = false;
  int32_t localCount = 0;
  int32_t instructionCount = 0;  // as written: what a call is charged (the closers of ifs and
                                 // switches, which do nothing, leave the code when it compiles)
  int32_t paramCount = 0;
  int32_t cellBase = 0;    // the instance cell of locals[0]; parameters follow the locals
  int32_t paramBase = 0;   // the instance cell of params[0] (natives share one block)
  NativeHandler handler = nullptr;
  std::vector<Instruction> instructions;
  // The same code as register operations (made by the compile pass when every instruction has
  // a register form; empty otherwise).
  std::vector<RegisterOp> registerCode;
  // The words that register operations of many operands read, each a byte offset from the first
  // cell, as those operations place them.
  std::vector<int32_t> registerWords;
  // What a call sets its locals to before the body runs (made by the compile pass): each int or
  // float local's start value, a 32-bit word at its byte offset among an instance's cells, and
  // each local array's start values.
  struct LocalStart {
    int32_t byteOffset;
    int32_t bits;
  };
  struct ArrayStart {
    int32_t cell;
    int32_t bytes;
    const void* values;
  };
  std::vector<LocalStart> localStarts;
  std::vector<ArrayStart> arrayStarts;
  // Room for kMaxLocals locals, made with the first (a built-in has none); cells never move.
  std::unique_ptr<DeclaredCell[]> locals;

  BuiltinEntry* builtins = nullptr;
  HostVariable* hostVariables = nullptr;
  std::string name;
  int32_t returnType = 0;
  DeclaredCell params[kMaxParams];
  StructType* structTypes = nullptr;
  int32_t* structTypeCount = nullptr;
  DeclaredCell* globals = nullptr;
  int32_t globalCount = 0;
  int32_t hostFieldCount = 0;
  ScriptFunction* next = nullptr;
  ScriptFunction* functions = nullptr;
  Program* program = nullptr;
};

// One entry of a section table handed to LoadSections; a table ends with kind 0.
struct DataRecord {
  float quad[4];
  float rect[4];
  int32_t set;
};

struct SectionEntry {
  uint8_t kind;        // 0 end, 1 data block, 2 text, 3 int, 6 end of fields, 7 record list,
                       // 8 end of a record list, 9 rectangle, 10 four floats, 11 record quad,
                       // 12 int list, 13 program block
  const char* name;
  char** texts;
  int32_t* ints;
  DataRecord* records;
  float* quads;
};

class Program {
 public:
  Program();
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void Prepare(int stage) {}
  // Reads one program block (structures, globals, functions) from the stream. False when a
  // definition or function body failed and ended the block there: what was read before it stays.
  bool ParseProgramBlock(ScriptStream* stream);
  // False once a block of this program ended at a failed definition or body, so that the rest
  // of it was never read. Such a program still links; a host that must not run half a block of
  // rules refuses it.
  bool BlocksReadWhole() const { return !blockCutShort_; }
  // Appends the built-ins, hands the tables to every function and compiles the program.
  // False when the program has no LOOP or its compilation failed: then no entry function
  // of it may run (see IsRunnable).
  bool LinkAndCompile(BuiltinEntry* builtinTable, HostVariable* hostVariableList);
  // True once LinkAndCompile has succeeded.
  bool IsRunnable() const { return linked_; }
  // The instance that ScriptFunction::Run(hostRecord) runs in, made when the program links.
  ProgramInstance& OwnInstance() { return *ownInstance_; }
  // Every cell at its start value, made when the program links: new instances are copies of it.
  const ProgramInstance* StartInstance() const { return startInstance_.get(); }
  ProgramInstance* OwnInstanceIfLinked() { return ownInstance_.get(); }
  // Cells of an instance: globals, then each script function's locals and parameters, then
  // the argument cells that every native built-in shares, then the register code's cells.
  int32_t CellCount() const { return cellCount_; }
  // True when the instance cell is a parameter of a script function.
  bool IsParameterCell(int32_t cell) const {
    return cell >= 0 && cell < cellCount_ && parameterCells_[static_cast<size_t>(cell)];
  }
  // The cell of an int literal's register constant (its int and its float), added when the
  // program has none of that value yet; and the k-th temporary cell of the register code.
  int32_t RegisterConstantCell(int32_t asInt, float asFloat);
  int32_t RegisterTemporaryCell(int32_t k) const { return registerBase_ + k; }
  // Calls visit(template cell, instance index) for every cell of an instance.
  template <class Visit> void ForEachCell(Visit visit) const;

  ScriptFunction* NewFunction(const std::string& functionName, int type);
  void SetTables(BuiltinEntry* builtinTable, HostVariable* hostVariableList);
  bool AddGlobal(const std::string& globalName, int type);
  bool AddGlobalArray(const std::string& globalName, int type, int count);
  bool AddGlobalStruct(const std::string& globalName, const std::string& typeName, int count);
  int FindStructType(const std::string& typeName) const;

  ScriptFunction* loop = nullptr;
  ScriptFunction* open = nullptr;
  ScriptFunction* close = nullptr;
  ScriptFunction* functions = nullptr;
  BuiltinEntry* builtins = nullptr;
  HostVariable* hostVariables = nullptr;
  DeclaredCell* globals = nullptr;
  int32_t globalCount = 0;
  StructType structTypes[kMaxStructTypes];
  int32_t structTypeCount = 0;
  int32_t functionCount = 0;

 private:
  friend class ProgramInstance;
  // Gives every script function and the natives their places among an instance's cells.
  void LayOutCells();
  bool ReadProgramBlock(ScriptStream* stream);

  std::vector<ScriptFunction*> replacedEntries_;
  bool linked_ = false;
  bool blockCutShort_ = false;
  int32_t cellCount_ = 0;
  int32_t nativeParamBase_ = 0;
  int32_t registerBase_ = 0;  // the register code's temporary cells, then its constant cells
  struct RegisterConstant {
    int32_t asInt;
    float asFloat;
  };
  std::vector<RegisterConstant> registerConstants_;
  std::unordered_map<uint64_t, int32_t> registerConstantCells_;  // by int and float bits
  std::vector<uint8_t> parameterCells_;
  std::unique_ptr<ProgramInstance> startInstance_;
  std::unique_ptr<ProgramInstance> ownInstance_;
};

// The byte offset of an instance's cell from its first cell; -1 for no cell.
inline int32_t CellOffset(int32_t index) {
  return index < 0 ? -1 : index * static_cast<int32_t>(sizeof(ValueCell));
}

// One instance of a linked program: its own cells at their start values, and the host record
// of the run under way (an instance of a program that has not linked has no cells, and nothing of
// the program may run in it). The program must outlive it. A copy holds copies of every value
// (made between runs, it is the same program state, free to run on another thread).
class ProgramInstance {
 public:
  explicit ProgramInstance(const Program& program);
  ProgramInstance(const ProgramInstance& other);
  ProgramInstance& operator=(const ProgramInstance&) = delete;

  const Program& program() const { return *program_; }
  ValueCell& Cell(int32_t index) { return cells[index]; }
  // Becomes a copy of another instance of the same program, as the copy constructor makes one,
  // in the room it already has.
  void CopyFrom(const ProgramInstance& other);
  // The global of that name, null when the program has none.
  ValueCell* Global(const std::string& name);

  ValueCell* cells = nullptr;
  int32_t* hostInt = nullptr;  // the host record of the running call, as 32-bit words
  void* hostRecord = nullptr;
  int32_t hostFieldCount = 0;

 private:
  friend class Program;
  // The instance of the program's start values, read from its declared cells (the start
  // instance, which every other instance copies).
  struct FromDeclarations {};
  ProgramInstance(const Program& program, FromDeclarations);
  // Gives every cell the program's start value from its declared cell.
  void CopyDeclaredCells();
  // Gives every variable's cell the source instance's value, all cells and all storage in one
  // copy each.
  void CopyCells(const ProgramInstance& source);
  // Gives the register code's cells (its temporaries and constants) the source's values.
  void CopyRegisterCells(const ProgramInstance& source);

  const Program* program_;
  std::unique_ptr<ValueCell[]> storage_;
  std::unique_ptr<int32_t[]> arrays_;  // the storage of every array and structure variable
  size_t arrayWords_ = 0;
};

template <class Visit>
void Program::ForEachCell(Visit visit) const {
  for (int32_t g = 0; g < globalCount; ++g) visit(globals[g], g);
  auto visitFunction = [&](const ScriptFunction* function) {
    if (!function || function->native) return;
    for (int32_t k = 0; k < function->localCount; ++k)
      visit(function->locals[k], function->cellBase + k);
    for (int32_t k = 0; k < function->paramCount; ++k)
      visit(function->params[k], function->paramBase + k);
  };
  visitFunction(loop);
  visitFunction(open);
  visitFunction(close);
  for (const ScriptFunction* function = functions; function; function = function->next)
    visitFunction(function);
}

// Finds the sections of the table in the script file and reads them; program blocks are
// compiled into CurrentProgram.
void LoadSections(SectionEntry* table, const char* path);
// The same over a stream already open (tests read packed data from memory with it).
void LoadSectionsFromStream(SectionEntry* table, ScriptStream* stream);

extern thread_local Program* CurrentProgram;

// The compile-error text: one line per error, "function::message" and CR LF, emptied at
// the start of each program block.
void AddCompileError(const char* message);
void ResetCompileErrors();
const char* CompileErrorText(int* length = nullptr);
void SetCurrentFunctionName(const std::string& functionName);

// Run limits: instructions per top-level run and nested calls.
constexpr int64_t kRunInstructionBudget = 50000000;
constexpr int kMaxCallDepth = 200;
// Sets the instruction budget of every later top-level run (kRunInstructionBudget at start).
void SetRunInstructionBudget(int64_t instructions);
int64_t RunInstructionBudget();
// Charges the running top-level run for work a built-in did on its behalf: a built-in whose
// cost grows with its data charges it, so that a loop of calls to it ends with the budget.
void ChargeRunInstructions(int64_t instructions);
// Top-level runs of the calling thread cut short so far (budget spent or calls nested too deeply).
uint64_t CutRunCount();
// Budget spent by the top-level runs of the calling thread so far.
uint64_t SpentRunInstructions();

// While it lives, the runs the calling thread starts are top-level runs of their own even inside
// a run under way (a built-in that plays a copy of its game): each has its own budget (the run
// budget, or budgetPerRun when that is smaller and above 0, for the runs of this scope and of the
// scopes within it that set none) and its own call depth, and what they spend or cut is not
// counted for the runs outside it but in SeparateRunInstructions. The run under way goes on with
// the budget and depth it had.
class SeparateRuns {
 public:
  explicit SeparateRuns(int64_t budgetPerRun = 0);
  ~SeparateRuns();
  SeparateRuns(const SeparateRuns&) = delete;
  SeparateRuns& operator=(const SeparateRuns&) = delete;

 private:
  int64_t budgetLeft_;
  int callDepth_;
  uint64_t cutRuns_;
  uint64_t spentInstructions_;
  int64_t separateBudget_;
};
// Budget spent by the calling thread's runs inside SeparateRuns scopes so far.
uint64_t SeparateRunInstructions();
