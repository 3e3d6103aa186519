// The program model, the section loader, the program block and its declarations, and the
// compile-error text.
#include "server/script/declarations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "server/script/interpreter.h"
#include "server/script/program.h"
#include "server/script/reader.h"
#include "server/script/trees.h"

// Turns script text into a program model and builds the cell arrays that an instance of it runs
// on. LoadSectionsFromStream finds a section name and passes the stream to CurrentProgram, which
// reads structures, variables and functions and appends each variable to a table of fixed size.
// LayOutCells then numbers the cells in one flat range, and ProgramInstance sizes its array from
// that range, so the layout must be complete before an instance is made. Instances are filled
// either from the declared cells or from another instance of the same program. Errors met on the
// way gather in a thread-local text.
thread_local Program* CurrentProgram = nullptr;

namespace {
constexpr size_t kCompileErrorCapacity = 6144;
// One text per thread, so programs compiled on different threads do not mix their messages.
thread_local std::string compileErrors;
thread_local std::string currentFunctionName;

// The Program constructor reads this with the parser that also serves script structures. The order
// matters: x, y and z get word offsets 0, 1 and 2, and ParseDeclaration fills a vector's initial
// values by those positions.
const char kVectorDefinition[] = "{\r\nfloat x;\r\nfloat y;\r\nfloat z;\r\n}\r\n";

// Members are laid out row by row: a11 is at word 0, a12 at word 1, a21 at word 4 and a44 at word
// 15, which makes 16 words or 64 bytes.
std::string MatrixDefinition() {
  std::string text = "{\r\n";
  for (int row = 1; row <= 4; ++row)
    for (int column = 1; column <= 4; ++column)
      text += "float a" + std::to_string(row) + std::to_string(column) + ";\r\n";
  return text + "}\r\n";
}

bool IsIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!IsNameChar(c)) return false;
  return true;
}

// The count inside the first brackets: 1 … kMaxElements, else 0.
int ReadCount(const std::string& text) {
  std::string inside;
  // Zero serves as the error value. The callers in this file test for it and report the
  // declaration themselves.
  if (!TextGroupInside(text, '[', ']', &inside)) return 0;
  char* end = nullptr;
  long count = std::strtol(inside.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so both ends are checked: nothing converted
  // means there was no number, and anything but blanks after it, as in "12x", rejects the count.
  if (end == inside.c_str() || !TextIsBlank(end)) return 0;
  return count >= 1 && count <= kMaxElements ? static_cast<int>(count) : 0;
}

void AddErrorWithText(const char* message, const std::string& text) {
  std::string line = std::string(message) + " [" + text + "]";
  AddCompileError(line.c_str());
}

// Reads a structure definition from the line after its name: members up to "}".
bool ParseStructDefinition(StructType* type, const std::string& typeName, ScriptStream* stream) {
  type->name = typeName;
  // Starts empty so that the loop reads at least one line. Text on the same line as the opening
  // brace is not examined, so members begin on the line after it.
  char line[256] = "";
  while (!std::strchr(line, '{')) {
    if (stream->AtEnd()) return false;
    stream->ReadLine(line, sizeof line);
  }
  line[0] = 0;
  bool ok = true;
  while (!stream->AtEnd()) {
    stream->ReadLine(line, sizeof line);
    std::string member = TextTrim(TextCutComment(line));
    // The first line with a closing brace ends the definition, and a member written on that same
    // line is not read.
    if (member.find('}') != std::string::npos) break;
    bool isFloat = TextStartsWithWord(member, "float");
    // Lines that begin with neither type word, blank and comment lines among them, are passed over
    // without a message.
    if (!isFloat && !TextStartsWithWord(member, "int")) continue;
    size_t semicolon = member.rfind(';');
    if (semicolon == std::string::npos) return false;
    // 5 and 3 are the lengths of "float" and "int". For "float a[4];" the semicolon is at 10, so
    // the body is " a[4]", the count 4 and the name "a".
    std::string body = member.substr(isFloat ? 5 : 3, semicolon - (isFloat ? 5 : 3));
    int count = 1;
    size_t bracket = body.find('[');
    if (bracket != std::string::npos) {
      count = ReadCount(body);
      body = body.substr(0, bracket);
    }
    std::string name = TextTrim(body);
    // A bad member is reported and skipped, and reading goes on, so one pass can report several
    // members and the stream still moves towards the closing brace.
    if (!IsIdentifier(name) || count == 0) {
      AddErrorWithText("error in definition...", member);
      ok = false;
      continue;
    }
    // The bracket decides, not the count: "int a[1];" is an array of one element, while "int a;"
    // is a plain int.
    int type_ = bracket != std::string::npos ? (isFloat ? kCellFloatArray : kCellIntArray)
                                             : (isFloat ? kCellFloat : kCellInt);
    if (!type->AddMember(name, type_, count)) {
      AddErrorWithText("too many members", member);
      ok = false;
    }
  }
  return ok;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Compile errors

void AddCompileError(const char* message) {
  // snprintf cuts a longer message to 1023 characters and still ends it with a zero. Outside a
  // function the name is empty and the line starts with "::".
  char line[1024];
  std::snprintf(line, sizeof line, "%s::%s", currentFunctionName.c_str(), message);
  size_t length = std::strlen(line);
  // The 2 is for the line end. A message that does not fit is dropped whole, so the text never
  // ends in half a line, though a shorter message may still fit later.
  if (compileErrors.size() + length + 2 > kCompileErrorCapacity) return;
  compileErrors.append(line, length);
  compileErrors += "\r\n";
}

void ResetCompileErrors() { compileErrors.clear(); }

// The pointer leads into the thread's own text: it must be used or copied before the next
// AddCompileError or ResetCompileErrors on that thread. The length may be null.
const char* CompileErrorText(int* length) {
  if (length) *length = static_cast<int>(compileErrors.size());
  return compileErrors.c_str();
}

void SetCurrentFunctionName(const std::string& name) { currentFunctionName = name; }

// ---------------------------------------------------------------------------------------
// Cells and structure types

void ValueCell::Free() {
  // Text is freed only when the cell owns it, since it may also point to shared text such as
  // kEmptyParameterText. intArray and floatArray are two views of one block, so the block is freed
  // once, through intArray. The pointers and flags are cleared, which makes a second call
  // harmless; type and plain values stay.
  if (ownsText) std::free(text);
  text = nullptr;
  ownsText = false;
  textSize = 0;
  if (ownsStorage) std::free(intArray);
  intArray = nullptr;
  floatArray = nullptr;
  ownsStorage = false;
  count = words = 0;
}

void DeclaredCell::Free() {
  ValueCell::Free();
  // Has no ownership flag because the block always belongs to the declaration; it is null when
  // there is no list, which free accepts.
  std::free(initialArray);
  initialArray = nullptr;
  arrayBytes = 0;
}

void ValueCell::AllocateStorage(int32_t elementCount, int32_t wordCount) {
  if (ownsStorage) std::free(intArray);
  // At least one word is requested, because calloc of zero bytes may return null and would look
  // like a failure. The block starts as zeros, so elements without an initial value read as 0.
  void* block = std::calloc(static_cast<size_t>(wordCount > 0 ? wordCount : 1), 4);
  intArray = static_cast<int32_t*>(block);
  floatArray = static_cast<float*>(block);
  ownsStorage = block != nullptr;
  // count is in elements and words in 4-byte units: three vectors give count 3 and words 9. Both
  // become 0 on failure, and SetupArray and SetupStruct detect that by comparing words with what
  // they asked for.
  count = block ? elementCount : 0;
  words = block ? wordCount : 0;
}

void ValueCell::SetOwnedText(const char* source, int32_t bytes) {
  // The old text goes first, so source must not point into this cell's own text.
  if (ownsText) std::free(text);
  text = static_cast<char*>(std::malloc(static_cast<size_t>(bytes) + 1));
  ownsText = text != nullptr;
  // textSize includes the closing zero: 5 bytes of text give 6. CopyValueFrom and CopyCells depend
  // on this to copy the terminator along with the text.
  textSize = text ? bytes + 1 : 0;
  if (text) {
    std::memcpy(text, source, static_cast<size_t>(bytes));
    text[bytes] = 0;
  }
}

void ValueCell::CopyValueFrom(const ValueCell& other, int32_t* storage) {
  // Everything the cell held is released before the copy, so other must be a different cell.
  Free();
  type = other.type;
  structType = other.structType;
  intValue = other.intValue;
  floatValue = other.floatValue;
  // Owned text is duplicated so that each cell frees its own. Text that other merely points to is
  // not carried over, apart from the shared empty text below.
  if (other.ownsText && other.text) {
    text = static_cast<char*>(std::malloc(static_cast<size_t>(other.textSize > 0 ? other.textSize : 1)));
    ownsText = text != nullptr;
    textSize = text ? other.textSize : 0;
    if (text) std::memcpy(text, other.text, static_cast<size_t>(textSize > 0 ? textSize : 1));
  } else if (other.text == kEmptyParameterText) {
    // An unfilled parameter: the empty text, which nothing can write to.
    text = kEmptyParameterText;
  }
  // The cell borrows the caller's block: ownsStorage stays false after Free, so the block's owner
  // must outlive the cell's use of it. The words themselves are not copied here; CopyDeclaredCells
  // does that before the call. With null storage the cell has no array.
  if (storage) {
    intArray = storage;
    floatArray = reinterpret_cast<float*>(storage);
    count = other.count;
    words = other.words;
  }
}

bool StructType::AddMember(const std::string& memberName, int type, int count) {
  if (memberCount >= kMaxMembers) return false;
  // A plain member takes one word whatever count was passed in.
  int words = (type == kCellIntArray || type == kCellFloatArray) ? count : 1;
  if (byteSize / 4 + words > kMaxElements) return false;
  memberTypes[memberCount] = static_cast<uint8_t>(type);
  memberNames[memberCount] = memberName;
  memberCounts[memberCount] = words;
  // Offsets are in words while byteSize is in bytes. A float followed by an int array of 3 gives
  // offsets 0 and 1, and byteSize grows from 4 to 16.
  memberOffsets[memberCount] = byteSize / 4;
  byteSize += 4 * words;
  ++memberCount;
  return true;
}

int StructType::FindMember(const std::string& memberName) const {
  for (int i = 0; i < memberCount; ++i)
    if (memberNames[i] == memberName) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------
// Program

Program::Program() {
  // Allocated once at full size, so the pointer handed to each function stays good while more
  // globals are added.
  globals = new DeclaredCell[kMaxGlobals];
  // Slots 0 and 1 are always vector and matrix; structures from the script follow from slot 2.
  structTypeCount = 2;
  ScriptStream vectorText(kVectorDefinition, sizeof kVectorDefinition - 1);
  ParseStructDefinition(&structTypes[0], "vector", &vectorText);
  std::string matrix = MatrixDefinition();
  ScriptStream matrixText(matrix.c_str(), static_cast<uint32_t>(matrix.size()));
  ParseStructDefinition(&structTypes[1], "matrix", &matrixText);
}

Program::~Program() {
  for (ScriptFunction* function = functions; function;) {
    // The link must be read before the delete, as it lives inside the function being deleted.
    ScriptFunction* following = function->next;
    delete function;
    function = following;
  }
  delete loop;
  delete open;
  delete close;
  // Entry functions that a later definition of the same name pushed out of its slot; they are in
  // neither the list nor a slot, so they are freed from here.
  for (ScriptFunction* replaced : replacedEntries_) delete replaced;
  ownInstance_.reset();
  startInstance_.reset();
  delete[] globals;
}

void Program::LayOutCells() {
  // Globals take the first indexes, so a global has the same index in the declared table and in an
  // instance; ProgramInstance::Global depends on this.
  int32_t next = globalCount;
  auto place = [&](ScriptFunction* function) {
    if (!function || function->native) return;
    // Locals come first and parameters directly after. If 10 cells are taken and a function has 3
    // locals and 2 parameters, its cellBase is 10, its paramBase 13, and the next function starts
    // at 15.
    function->cellBase = next;
    next += function->localCount;
    function->paramBase = next;
    next += function->paramCount;
  };
  place(loop);
  place(open);
  place(close);
  for (ScriptFunction* function = functions; function; function = function->next) place(function);
  nativeParamBase_ = next;
  // Native functions get no cells of their own: they all share one window of kMaxParams argument
  // cells.
  for (ScriptFunction* function = functions; function; function = function->next)
    if (function->native) function->cellBase = function->paramBase = nativeParamBase_;
  registerBase_ = nativeParamBase_ + kMaxParams;
  // Register constants come last, so RegisterConstantCell can add one at the end without moving a
  // cell that already has an index.
  cellCount_ = registerBase_ + kMaxRegisterTemporaries + static_cast<int32_t>(registerConstants_.size());
  // One flag per cell, 1 for parameters, the natives' shared window included. Its length must keep
  // step with cellCount_.
  parameterCells_.assign(static_cast<size_t>(cellCount_), 0);
  auto markParameters = [&](const ScriptFunction* function) {
    if (!function || function->native) return;
    for (int32_t k = 0; k < function->paramCount; ++k)
      parameterCells_[static_cast<size_t>(function->paramBase + k)] = 1;
  };
  markParameters(loop);
  markParameters(open);
  markParameters(close);
  for (const ScriptFunction* function = functions; function; function = function->next)
    markParameters(function);
  for (int32_t k = 0; k < kMaxParams; ++k) parameterCells_[static_cast<size_t>(nativeParamBase_ + k)] = 1;
}

// Gives one cell to each distinct pair of int and float. It needs the layout first, because the
// index is built on registerBase_, and it raises cellCount_, so constants have to be registered
// before the instances that use them are allocated.
int32_t Program::RegisterConstantCell(int32_t asInt, float asFloat) {
  uint32_t floatBits;
  std::memcpy(&floatBits, &asFloat, 4);
  // The key joins the raw bits of both values: int 1 with float 1.0 gives 0x000000013F800000.
  // Comparing bits keeps 0.0 and -0.0 apart and lets a NaN find itself again.
  const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(asInt)) << 32 | floatBits;
  // The position offered is the next free one. When the key already exists, emplace changes
  // nothing and found holds the earlier position.
  const auto [found, added] =
      registerConstantCells_.emplace(key, static_cast<int32_t>(registerConstants_.size()));
  if (added) {
    registerConstants_.push_back({asInt, asFloat});
    parameterCells_.push_back(0);
    ++cellCount_;
  }
  return registerBase_ + kMaxRegisterTemporaries + found->second;
}

ProgramInstance::ProgramInstance(const Program& program)
    : cells(nullptr), program_(&program),
      storage_(new ValueCell[static_cast<size_t>(program.CellCount())]) {
  cells = storage_.get();
  // A program that has not linked has no cells to give.
  if (!program.IsRunnable() || !program.StartInstance()) return;
  // The two calls split the array at registerBase_: the first handles cells that may hold text or
  // arrays, the second the register cells above them.
  CopyCells(*program.StartInstance());
  CopyRegisterCells(*program.StartInstance());
  hostFieldCount = program.loop ? program.loop->hostFieldCount : 0;
}

ProgramInstance::ProgramInstance(const Program& program, FromDeclarations)
    : cells(nullptr), program_(&program),
      storage_(new ValueCell[static_cast<size_t>(program.CellCount())]) {
  cells = storage_.get();
  // Reads the program's declared cells directly, so this way of building does not need a start
  // instance.
  CopyDeclaredCells();
  hostFieldCount = program.loop ? program.loop->hostFieldCount : 0;
}

// Of the host state only hostFieldCount is taken over; hostInt and hostRecord are not copied from
// the other instance.
ProgramInstance::ProgramInstance(const ProgramInstance& other)
    : cells(nullptr), hostFieldCount(other.hostFieldCount), program_(other.program_),
      storage_(new ValueCell[static_cast<size_t>(other.program_->CellCount())]) {
  cells = storage_.get();
  if (!program_->IsRunnable()) return;
  CopyCells(other);
  CopyRegisterCells(other);
}

void ProgramInstance::CopyDeclaredCells() {
  // The arrays and structures of every cell lie in one block, in the order of the cells.
  size_t words = 0;
  // The first pass adds up the words and the second hands out slices, both in the same cell order.
  // Arrays of 3 and 5 words give a block of 8, with the second array starting at word 3.
  program_->ForEachCell([&](const ValueCell& start, int32_t) {
    if (start.ownsStorage) words += static_cast<size_t>(start.words);
  });
  arrayWords_ = words;
  arrays_.reset(words > 0 ? new int32_t[words] : nullptr);
  int32_t* next = arrays_.get();
  program_->ForEachCell([&](const ValueCell& start, int32_t index) {
    int32_t* storage = nullptr;
    if (start.ownsStorage) {
      storage = next;
      next += start.words;
      std::memcpy(storage, start.intArray, static_cast<size_t>(start.words) * 4);
    }
    // A cell without an array passes null storage and receives only its type, values and text.
    cells[index].CopyValueFrom(start, storage);
  });
  for (int32_t k = program_->nativeParamBase_; k < program_->nativeParamBase_ + kMaxParams; ++k)
    cells[k].text = kEmptyParameterText;  // the natives' argument cells, empty between calls
  // Constants start after the temporaries, the same position that RegisterConstantCell computes
  // for its result.
  const int32_t constants = program_->registerBase_ + kMaxRegisterTemporaries;
  for (size_t k = 0; k < program_->registerConstants_.size(); ++k) {
    cells[constants + static_cast<int32_t>(k)].intValue = program_->registerConstants_[k].asInt;
    cells[constants + static_cast<int32_t>(k)].floatValue = program_->registerConstants_[k].asFloat;
  }
}

void ProgramInstance::CopyFrom(const ProgramInstance& other) {
  // Instances of different programs have different layouts, so the call then leaves this instance
  // as it is.
  if (&other == this || other.program_ != program_) return;
  // Owned memory has to be released here, because CopyCells overwrites the cells byte by byte and
  // would lose the pointers. Cells that own nothing need no work.
  for (int32_t k = 0; k < program_->CellCount(); ++k)
    if (cells[k].ownsText || cells[k].ownsStorage) cells[k].Free();
  // The host pointers belong to whatever this instance was last attached to, so they are cleared
  // and not taken from other.
  hostInt = nullptr;
  hostRecord = nullptr;
  hostFieldCount = other.hostFieldCount;
  if (program_->IsRunnable()) CopyCells(other);
}

// The receiving cells must own nothing when this starts: they are new, or CopyFrom has just freed
// them.
void ProgramInstance::CopyCells(const ProgramInstance& source) {
  // The block is kept when its size already matches, so repeated copies between equal instances do
  // not allocate it again.
  if (!arrays_ || arrayWords_ != source.arrayWords_) {
    arrayWords_ = source.arrayWords_;
    arrays_.reset(arrayWords_ > 0 ? new int32_t[arrayWords_] : nullptr);
  }
  if (arrayWords_ > 0) std::memcpy(arrays_.get(), source.arrays_.get(), arrayWords_ * 4);
  // The register code's cells own nothing and its constants never change: they are copied once,
  // when the instance is made.
  const int32_t count = program_->registerBase_;
  // Every cell as the source holds it, then what must not be shared is made the copy's own: the
  // storage points into the copy's block, an owned text is copied, and a text the cell does not
  // own (the running thread's argument strings) is not kept.
  std::memcpy(static_cast<void*>(cells), static_cast<const void*>(source.cells),
              static_cast<size_t>(count) * sizeof(ValueCell));
  const int32_t* const sourceBlock = source.arrays_.get();
  for (int32_t k = 0; k < count; ++k) {
    ValueCell& cell = cells[k];
    // After the byte copy the pointer still leads into the source's block. Its distance from the
    // start of that block carries over: an array at word 40 there is at word 40 here. -1 marks a
    // cell with no array to carry over.
    const ptrdiff_t at = cell.intArray && sourceBlock ? cell.intArray - sourceBlock : -1;
    if (at >= 0 && static_cast<size_t>(at) < arrayWords_ && !cell.ownsStorage) {
      cell.intArray = arrays_.get() + at;
      cell.floatArray = reinterpret_cast<float*>(cell.intArray);
    } else {
      // Storage that lies outside the source's block, or that the source cell owns by itself, is
      // dropped, so two instances never share an array.
      cell.intArray = nullptr;
      cell.floatArray = nullptr;
      cell.count = cell.words = 0;
    }
    cell.ownsStorage = false;
    if (cell.ownsText && cell.text) {
      const int32_t bytes = cell.textSize > 0 ? cell.textSize : 1;
      // At this point the pointer is still the source's text. It is kept for the copy and must not
      // be freed here.
      const char* const from = cell.text;
      cell.text = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
      cell.ownsText = cell.text != nullptr;
      cell.textSize = cell.text ? cell.textSize : 0;
      if (cell.text) std::memcpy(cell.text, from, static_cast<size_t>(bytes));
    } else {
      if (cell.text != kEmptyParameterText) cell.text = nullptr;
      cell.ownsText = false;
      cell.textSize = 0;
    }
  }
  for (int32_t k = program_->nativeParamBase_; k < program_->nativeParamBase_ + kMaxParams; ++k)
    cells[k].text = kEmptyParameterText;  // the natives' argument cells, empty between calls
}

void ProgramInstance::CopyRegisterCells(const ProgramInstance& source) {
  const int32_t first = program_->registerBase_;
  std::memcpy(static_cast<void*>(cells + first), static_cast<const void*>(source.cells + first),
              static_cast<size_t>(program_->CellCount() - first) * sizeof(ValueCell));
}

// A linear search in declaration order that gives null for an unknown name. The pointer leads into
// this instance's cells and is good only while the instance lives.
ValueCell* ProgramInstance::Global(const std::string& name) {
  for (int32_t g = 0; g < program_->globalCount; ++g)
    if (program_->globals[g].name == name) return &cells[g];
  return nullptr;
}

ScriptFunction* Program::NewFunction(const std::string& functionName, int type) {
  auto* function = new ScriptFunction;
  function->name = functionName;
  function->returnType = type;
  function->program = this;
  function->structTypes = structTypes;
  // Passed as a pointer, so the function also sees structure types added to the program after it
  // was created.
  function->structTypeCount = &structTypeCount;
  function->globals = globals;
  if (!functions) {
    functions = function;
  } else {
    // Appending at the end keeps declaration order and leaves the head unchanged, so the head
    // stored in earlier functions remains correct.
    ScriptFunction* last = functions;
    while (last->next) last = last->next;
    last->next = function;
  }
  function->functions = functions;
  ++functionCount;
  return function;
}

void Program::SetTables(BuiltinEntry* builtinTable, HostVariable* hostVariableList) {
  builtins = builtinTable;
  hostVariables = hostVariableList;
  int fieldCount = 0;
  // The list ends at an entry of kind -1, which is not counted; a null list gives 0 fields.
  if (hostVariableList)
    while (hostVariableList[fieldCount].kind != -1) ++fieldCount;
  auto give = [&](ScriptFunction* function) {
    function->builtins = builtinTable;
    function->hostVariables = hostVariableList;
    function->hostFieldCount = fieldCount;
    function->globals = globals;
    // Copied by value, unlike the globals pointer: a global added after this call does not change
    // the count given here.
    function->globalCount = globalCount;
    function->functions = functions;
  };
  for (ScriptFunction* function = functions; function; function = function->next) give(function);
  // The entry functions are not in the list, so they are served one by one.
  if (loop) give(loop);
  if (open) give(open);
  if (close) give(close);
}

int Program::FindStructType(const std::string& typeName) const {
  for (int i = 0; i < structTypeCount; ++i)
    if (structTypes[i].name == typeName) return i;
  return -1;
}

namespace {
// Appends a cell to a table of cells, checking its limit.
DeclaredCell* AppendCell(DeclaredCell* cells, int32_t* cellCount, int limit, const std::string& name,
                      int type, const char* limitMessage) {
  // The counter is passed by pointer so that globals and locals can share this code. A full table
  // is reported here, and null tells the caller that nothing was added.
  if (*cellCount >= limit) {
    AddErrorWithText(limitMessage, name);
    return nullptr;
  }
  DeclaredCell* cell = &cells[(*cellCount)++];
  cell->Free();
  cell->name = name;
  cell->type = type;
  cell->structType = -1;
  cell->intValue = cell->initialInt = 0;
  cell->floatValue = cell->initialFloat = 0.0f;
  return cell;
}

bool SetupArray(ValueCell* cell, int count) {
  // Null means AppendCell met its limit and has already reported it, so callers can pass its
  // result straight in.
  if (!cell) return false;
  cell->AllocateStorage(count, count);
  return cell->words == count;
}

bool SetupStruct(ValueCell* cell, const StructType* types, int typeCount,
                 const std::string& typeName, int count) {
  if (!cell) return false;
  int index = -1;
  for (int i = 0; i < typeCount; ++i)
    if (types[i].name == typeName) {
      index = i;
      break;
    }
  if (index < 0) return false;
  // Computed in 64 bits so that the product cannot overflow before the limit is checked. Ten
  // matrices need 16 * 10 = 160 words. The limit of kMaxElements * 16 leaves room for an array of
  // kMaxElements matrices.
  int64_t wordCount = static_cast<int64_t>(types[index].byteSize / 4) * count;
  if (wordCount > kMaxElements * 16) return false;
  cell->structType = index;
  cell->AllocateStorage(count, static_cast<int32_t>(wordCount));
  return cell->words == wordCount;
}
}  // namespace

bool Program::AddGlobal(const std::string& globalName, int type) {
  return AppendCell(globals, &globalCount, kMaxGlobals, globalName, type, "too many globals");
}

bool Program::AddGlobalArray(const std::string& globalName, int type, int count) {
  return SetupArray(
      AppendCell(globals, &globalCount, kMaxGlobals, globalName, type, "too many globals"),
      count);
}

bool Program::AddGlobalStruct(const std::string& globalName, const std::string& typeName,
                              int count) {
  // Checked before AppendCell, so an unknown type takes no slot and gets its own message; the same
  // lookup in SetupStruct fails silently.
  if (FindStructType(typeName) < 0) {
    AddErrorWithText("unknown structure type", typeName);
    return false;
  }
  return SetupStruct(AppendCell(globals, &globalCount, kMaxGlobals, globalName, kCellStruct,
                                "too many globals"),
                     structTypes, structTypeCount, typeName, count);
}

DeclaredCell* ScriptFunction::LocalCells() {
  // Made on first use, so a function without locals allocates none. The table has its full size
  // from the start, so adding locals never moves it.
  if (!locals) locals.reset(new DeclaredCell[kMaxLocals]);
  return locals.get();
}

bool ScriptFunction::AddLocal(const std::string& localName, int type) {
  return AppendCell(LocalCells(), &localCount, kMaxLocals, localName, type, "too many locals");
}

bool ScriptFunction::AddLocalArray(const std::string& localName, int type, int count) {
  return SetupArray(
      AppendCell(LocalCells(), &localCount, kMaxLocals, localName, type, "too many locals"), count);
}

bool ScriptFunction::AddLocalStruct(const std::string& localName, const std::string& typeName,
                                    int count) {
  if (!program || program->FindStructType(typeName) < 0) {
    AddErrorWithText("unknown structure type", typeName);
    return false;
  }
  return SetupStruct(
      AppendCell(LocalCells(), &localCount, kMaxLocals, localName, kCellStruct, "too many locals"),
      structTypes, *structTypeCount, typeName, count);
}

// ---------------------------------------------------------------------------------------
// Declarations

bool TextStartsWithTypeWord(const std::string& text) {
  std::string t = TextTrim(text);
  return TextStartsWithWord(t, "int") || TextStartsWithWord(t, "float") ||
         TextStartsWithWord(t, "vector") || TextStartsWithWord(t, "matrix") ||
         (TextStartsWithWord(t, "char") && t.find('*') != std::string::npos);
}

bool ParseStructVariable(const std::string& line, Program* program, ScriptFunction* function) {
  std::string text = TextTrim(line);
  size_t semicolon = text.rfind(';');
  if (semicolon == std::string::npos) return false;
  // 6 is the length of "struct", so the caller must pass a line that starts with that word.
  // "struct Car c[4];" gives the body "Car c[4]", the type "Car", the name "c" and the count 4.
  std::string body = TextTrim(text.substr(6, semicolon - 6));
  size_t space = body.find_first_of(" \t");
  if (space == std::string::npos) {
    AddErrorWithText("error in definition...", text);
    return false;
  }
  std::string typeName = body.substr(0, space);
  std::string rest = TextTrim(body.substr(space));
  int count = 1;
  size_t bracket = rest.find('[');
  if (bracket != std::string::npos) {
    count = ReadCount(rest);
    rest = TextTrim(rest.substr(0, bracket));
  }
  if (!IsIdentifier(rest) || count == 0) {
    AddErrorWithText("error in definition...", text);
    return false;
  }
  return function ? function->AddLocalStruct(rest, typeName, count)
                  : program->AddGlobalStruct(rest, typeName, count);
}

bool ParseDeclaration(ScriptStream* stream, Program* program, ScriptFunction* function) {
  // Goes back to the mark that ReadProgramBlock set before this line, so the declaration is read
  // afresh into a larger buffer. A caller must have set the mark.
  stream->Rewind();
  char buffer[512] = "";
  stream->ReadLine(buffer, sizeof buffer);
  std::string line = TextTrim(TextCutComment(buffer));
  if (line.empty()) return true;
  for (char& c : line)
    if (c == '\t') c = ' ';

  int type = 0;
  const char* structName = nullptr;
  size_t wordEnd = 0;
  // For vector and matrix, type stays 0 and structName steers the later choices.
  if (TextStartsWithWord(line, "vector")) structName = "vector", wordEnd = 6;
  else if (TextStartsWithWord(line, "matrix")) structName = "matrix", wordEnd = 6;
  else if (TextStartsWithWord(line, "float")) type = kCellFloat, wordEnd = 5;
  else if (TextStartsWithWord(line, "int")) type = kCellInt, wordEnd = 3;
  else if (TextStartsWithWord(line, "char")) {
    // Only blanks may stand between "char" and '*'. The name then starts after the star, so
    // wordEnd moves one past it.
    wordEnd = line.find('*');
    if (wordEnd == std::string::npos || !TextTrim(line.substr(4, wordEnd - 4)).empty())
      return false;
    type = kCellString;
    ++wordEnd;
  } else {
    return false;
  }

  size_t equals = line.find('=');
  size_t bracket = line.find('[');
  // A bracket after the equals sign is part of the value: char *s = "a[1]"; declares a plain
  // string, not an array.
  if (bracket != std::string::npos && equals != std::string::npos && bracket > equals)
    bracket = std::string::npos;
  bool isArray = bracket != std::string::npos;
  bool hasValue = equals != std::string::npos;
  // The name runs from the type word to the first of bracket, equals sign or semicolon. In "int n
  // = 5;" the cut is the '=' at 6, and trimming leaves "n".
  size_t cut = isArray ? bracket : hasValue ? equals : line.find(';');
  if (cut == std::string::npos || cut < wordEnd) {
    AddErrorWithText("error in definition...", line);
    return false;
  }
  std::string name = TextTrim(line.substr(wordEnd, cut - wordEnd));
  int count = isArray ? ReadCount(line.substr(bracket)) : 1;
  if (!IsIdentifier(name) || count == 0 || (isArray && type == kCellString)) {
    AddErrorWithText("error in definition...", line);
    return false;
  }

  bool added;
  if (structName) {
    added = function ? function->AddLocalStruct(name, structName, count)
                     : program->AddGlobalStruct(name, structName, count);
  } else if (isArray) {
    int arrayType = type == kCellFloat ? kCellFloatArray : kCellIntArray;
    added = function ? function->AddLocalArray(name, arrayType, count)
                     : program->AddGlobalArray(name, arrayType, count);
  } else {
    added = function ? function->AddLocal(name, type) : program->AddGlobal(name, type);
  }
  if (!added) return false;
  // The cell just added is the last one counted, so it is found without searching by name.
  DeclaredCell* cell = function ? &function->locals[function->localCount - 1]
                             : &program->globals[program->globalCount - 1];
  if (!hasValue) return true;

  std::string value = line.substr(equals + 1);
  if (type == kCellString) {
    std::string quoted;
    if (TextQuoted(value, &quoted))
      cell->SetOwnedText(quoted.c_str(), static_cast<int32_t>(quoted.size()));
  } else if (isArray && !structName) {
    // A braced list, which may run over several lines.
    size_t brace = line.find('{');
    if (brace == std::string::npos) {
      AddErrorWithText("error in definition...", line);
      return true;
    }
    // The list is read from the stream and not from line, which holds only the first line of it.
    // That first line must already contain the opening brace.
    stream->Rewind();
    stream->SkipTo('{');
    stream->GetChar();
    char item[256];
    int items = 0;
    bool more = true;
    while (more && !stream->AtEnd()) {
      item[0] = 0;
      more = stream->ReadItem(',', '}', item, sizeof item);
      // An empty list "{}" yields one blank last item; stopping here keeps items at 0.
      if (TextIsBlank(item) && !more && items == 0) break;
      // Items beyond the declared count are still counted but not stored, which protects the array
      // and lets the check below see the true number.
      if (items < count) {
        if (type == kCellFloat) cell->floatArray[items] = std::strtof(item, nullptr);
        else cell->intArray[items] = static_cast<int32_t>(std::strtol(item, nullptr, 10));
      }
      ++items;
    }
    // Only a local has its item count checked and keeps a second copy of the list, 4 bytes per
    // element; a list of 5 gives arrayBytes 20. Elements without an item are zero in that copy as
    // well.
    if (function) {
      if (items != count) AddErrorWithText("number of data do not match definition...", line);
      cell->arrayBytes = 4 * count;
      cell->initialArray = std::malloc(static_cast<size_t>(cell->arrayBytes));
      if (cell->initialArray) std::memcpy(cell->initialArray, cell->intArray, cell->arrayBytes);
      else cell->arrayBytes = 0;
    }
    // The rest of the line that holds the closing brace is part of the declaration.
    if (stream->position > 0 && stream->data[stream->position - 1] == '}') {
      char rest[512];
      stream->ReadLine(rest, sizeof rest);
    }
    return true;
  } else if (structName) {
    std::string inside;
    // Only a single vector takes a list here. With fewer than three parts the remaining members
    // stay 0, and parts after the third are ignored.
    if (std::strcmp(structName, "vector") == 0 && count == 1 &&
        TextGroupInside(value, '{', '}', &inside)) {
      std::vector<std::string> parts = TextSplitTopLevel(inside, ',');
      for (size_t i = 0; i < 3 && i < parts.size(); ++i)
        cell->floatArray[i] = std::strtof(parts[i].c_str(), nullptr);
    }
  } else {
    size_t semicolon = value.find(';');
    // If there is no semicolon, the whole rest of the line is taken. "int n = 12;" leaves "12" and
    // sets initialInt to 12; intValue stays 0 from AppendCell.
    std::string number = TextTrim(value.substr(0, semicolon));
    if (number.empty()) AddErrorWithText("error in definition...", line);
    if (type == kCellFloat) cell->initialFloat = std::strtof(number.c_str(), nullptr);
    else cell->initialInt = static_cast<int32_t>(std::strtol(number.c_str(), nullptr, 10));
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Program block and section loader

bool Program::ParseProgramBlock(ScriptStream* stream) {
  const bool whole = ReadProgramBlock(stream);
  // Only ever raised here, so one block that stopped early marks the program even if later blocks
  // are read to their end.
  if (!whole) blockCutShort_ = true;
  return whole;
}

bool Program::ReadProgramBlock(ScriptStream* stream) {
  // The error text starts anew with each block, so it describes only the block read last.
  ResetCompileErrors();
  SetCurrentFunctionName("");
  char buffer[256] = "";
  std::string last;
  do {
    // A stream that ends before any opening brace counts as an empty block and not as a failure.
    if (stream->AtEnd()) return true;
    buffer[0] = 0;
    stream->ReadLine(buffer, sizeof buffer);
    last = TextCutComment(buffer);
  } while (last.find('{') == std::string::npos);
  // The line with the opening brace is dropped, so nothing written on it is parsed and a closing
  // brace there does not end the block.
  last.clear();

  int returnType = 0;
  while (!stream->AtEnd() && last.find('}') == std::string::npos) {
    // ParseDeclaration returns to this position, so the mark must be set before the line is read.
    stream->SetMark();
    buffer[0] = 0;
    stream->ReadLine(buffer, sizeof buffer);
    last = TextCutComment(buffer);
    std::string line = TextTrim(last);
    if (TextStartsWithWord(line, "struct")) {
      if (line.find(';') == std::string::npos) {
        std::string typeName = TextTrim(line.substr(6));
        if (structTypeCount >= kMaxStructTypes || !IsIdentifier(typeName)) {
          AddErrorWithText(structTypeCount >= kMaxStructTypes ? "too many structure types"
                                                               : "error in definition...",
                           line);
          // The definition is read into a throwaway type so that the stream moves past its members
          // before the block is given up.
          StructType scratch;
          ParseStructDefinition(&scratch, typeName, stream);
          return false;
        }
        // A definition with errors still keeps its slot and the members read so far, so later
        // variables of that type do not cause unknown-type messages as well.
        if (!ParseStructDefinition(&structTypes[structTypeCount], typeName, stream))
          AddErrorWithText("error in definition...", line);
        ++structTypeCount;
      } else {
        ParseStructVariable(line, this, nullptr);
      }
      continue;
    }
    // A parenthesis with neither '=' nor ';' marks a function heading. This leaves out prototypes,
    // which end in a semicolon, and variables with an initial value.
    if (line.find('(') != std::string::npos && line.find('=') == std::string::npos &&
        line.find(';') == std::string::npos) {
      if (TextStartsWithWord(line, "void")) returnType = 0;
      else if (TextStartsWithWord(line, "int")) returnType = 1;
      size_t paren = line.find('(');
      // The name is found by walking back from the parenthesis, over blanks and then over name
      // characters, so "int add (int a)" gives "add" whatever stands before it.
      size_t nameEnd = paren;
      while (nameEnd > 0 && IsBlankChar(line[nameEnd - 1])) --nameEnd;
      size_t nameStart = nameEnd;
      while (nameStart > 0 && IsNameChar(line[nameStart - 1])) --nameStart;
      std::string name = line.substr(nameStart, nameEnd - nameStart);
      SetCurrentFunctionName(name);
      ScriptFunction* function;
      bool entry = name == "LOOP" || name == "OPEN" || name == "CLOSE";
      if (entry) {
        function = new ScriptFunction;
        function->name = name;
        function->returnType = returnType;
        function->program = this;
        function->structTypes = structTypes;
        function->structTypeCount = &structTypeCount;
        function->globals = globals;
        // A reference to the slot itself, so the assignment below sets loop, open or close
        // directly.
        ScriptFunction*& slot = name == "LOOP" ? loop : name == "OPEN" ? open : close;
        if (slot) replacedEntries_.push_back(slot);
        slot = function;
      } else {
        if (!IsIdentifier(name)) {
          AddErrorWithText("Erreur definition de la fonction", line);
          return false;
        }
        function = NewFunction(name, returnType);
      }
      std::string parameters;
      bool hasParameters = !entry && TextGroupInside(line, '(', ')', &parameters);
      // Null tells the compiler that there is no parameter list, which is always the case for
      // entry functions. The body is read by that call while last still holds the heading, so
      // braces inside the body do not end this block.
      if (!CompileFunctionBody(function, stream, hasParameters ? &parameters : nullptr)) {
        return false;
      }
      continue;
    }
    if (TextStartsWithTypeWord(line)) {
      // Clearing last matters for lines such as "int a[2] = {1, 2};", whose closing brace would
      // otherwise be taken for the end of the block.
      if (ParseDeclaration(stream, this, nullptr)) last.clear();
    }
  }
  return true;
}

void LoadSectionsFromStream(SectionEntry* table, ScriptStream* stream) {
  struct Section {
    std::string name;
    int index;
  };
  std::vector<Section> sections;
  // The table ends at an entry of kind 0; only entries of kind 13 that have a name are used.
  for (int i = 0; table && table[i].kind != 0; ++i)
    if (table[i].kind == 13 && table[i].name) sections.push_back({table[i].name, i});
  // Names are matched as substrings, so longer ones must be tried first: with "AB" before "ABC",
  // the token "ABC" would match the wrong section. Names of equal length keep their table order.
  std::stable_sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) {
    return a.name.size() > b.name.size();
  });
  char token[512];
  while (!stream->AtEnd()) {
    token[0] = 0;
    stream->ReadToken(token, sizeof token);
    // A '#' anywhere in a token discards that token and the rest of its line.
    if (std::strchr(token, '#')) {
      char rest[512];
      stream->ReadLine(rest, sizeof rest);
      continue;
    }
    if (!token[0]) continue;
    for (const Section& section : sections) {
      if (!std::strstr(token, section.name.c_str())) continue;
      // The result is not needed here: the program remembers a block that was cut short, and the
      // scan goes on from wherever the parser stopped. With no current program the name is simply
      // passed over.
      if (CurrentProgram) CurrentProgram->ParseProgramBlock(stream);
      break;
    }
  }
}
