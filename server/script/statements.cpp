// The statement compiler: turns one function body into its instruction list. Statement
// kinds are told by their first word; blocks are braced or hold a single statement.
#include <cstdio>
#include <cstring>

#include "server/script/declarations.h"
#include "server/script/program.h"
#include "server/script/reader.h"
#include "server/script/trees.h"

namespace {
struct OpenBlock {
  int closingKind;  // TYPE_FINCONDITION, TYPE_NEXT, TYPE_ENDSWITCH or TYPE_ENDWHILE
  std::string text;
  bool single;
};

std::string WithoutLineFeeds(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\n' && c != '\r') out += c;
  return out;
}

// Finds the leftmost assignment operator outside quotes, brackets and parentheses:
// "++", "--", "+=", "-=" or a lone "=". Returns its position and sets its text.
int FindAssignmentOperator(const std::string& text, std::string* op) {
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    if (depth != 0) continue;
    char n = i + 1 < text.size() ? text[i + 1] : 0;
    if ((c == '+' || c == '-') && (n == c || n == '=')) {
      *op = text.substr(i, 2);
      return static_cast<int>(i);
    }
    if (c == '=') {
      char p = i > 0 ? text[i - 1] : 0;
      if (n == '=' || p == '=' || p == '<' || p == '>' || p == '!') {
        ++i;
        continue;
      }
      *op = "=";
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The text up to the first ';' outside quotes.
std::string UpToSemicolon(const std::string& text) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == ';' && !quoted) return text.substr(0, i);
  }
  return text;
}

bool ContainsOutsideQuotes(const std::string& text, char wanted) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (c == wanted && !quoted) return true;
  }
  return false;
}

// A function header met inside a body: a closing brace is missing.
bool LooksLikeHeader(const std::string& text) {
  return text.find("()") != std::string::npos && text.find('=') == std::string::npos &&
         text.find(';') == std::string::npos &&
         (TextStartsWithWord(text, "void") || TextStartsWithWord(text, "int"));
}

class BodyCompiler {
 public:
  BodyCompiler(ScriptFunction* function, ScriptStream* stream)
      : function_(function), stream_(stream) {}

  bool Compile();

 private:
  void Error(const char* format, const std::string& text) {
    char message[1024];
    std::snprintf(message, sizeof message, format, counter_, text.c_str());
    AddCompileError(message);
  }
  bool Push(int closingKind, const std::string& text, bool single) {
    if (depth_ >= kMaxBlockDepth) {
      Error("Warning ligne n\xB0%d [%s] too many nested blocks", text);
      return false;
    }
    blocks_[depth_++] = OpenBlock{closingKind, text, single};
    return true;
  }
  bool Append(int kind, const std::string& target, const std::string& op,
              const std::string& expr, const std::string& condition = std::string()) {
    if (!function_->AddInstruction(kind, target, op, expr, condition)) {
      failed_ = true;
      return false;
    }
    return true;
  }
  bool CloseTop() {
    const OpenBlock& block = blocks_[depth_ - 1];
    bool ok = Append(block.closingKind, "", block.closingKind == TYPE_FINCONDITION ? "" : block.text,
                     "");
    if (ok && block.closingKind == TYPE_FINCONDITION) {
      Instruction& closer = function_->instructions.back();
      closer.closedSingle = block.single ? 1 : 0;
    }
    --depth_;
    return ok;
  }
  bool CloseSingles() {
    while (depth_ > 0 && blocks_[depth_ - 1].single)
      if (!CloseTop()) return false;
    return true;
  }
  // The body of an if, while or for whose header ends at the stream's position.
  bool OpenBody(int closingKind, const std::string& text) {
    bool braced = stream_->BraceFollows();
    ReadPending();
    return Push(closingKind, text, !braced);
  }
  void ReadPending() {
    char buffer[256] = "";
    stream_->ReadStatement(';', buffer, sizeof buffer);
    pending_ = buffer;
    hasPending_ = true;
  }
  bool CompileElse(const std::string& statement);
  bool CompileFor(const std::string& statement, const std::string& header);
  bool CompileOther(const std::string& statement, const std::string& trimmed);

  ScriptFunction* function_;
  ScriptStream* stream_;
  OpenBlock blocks_[kMaxBlockDepth];
  int depth_ = 0;
  std::string pending_;
  bool hasPending_ = false;
  int counter_ = -1;
  bool result_ = true;
  bool failed_ = false;
  std::string last_;  // the last statement: its "}" at depth 0 ends the body
};

bool BodyCompiler::CompileElse(const std::string& statement) {
  std::vector<Instruction>& code = function_->instructions;
  if (code.empty() || code.back().kind != TYPE_FINCONDITION) {
    Error("Warning ligne n\xB0%d [%s] no if matching else", WithoutLineFeeds(statement));
    return false;
  }
  // Reopen the single-statement blocks that closed together with the if of this else.
  int c = static_cast<int>(code.size()) - 1;
  while (code[c].closedSingle && c > 0 && code[c - 1].kind == TYPE_FINCONDITION) {
    --c;
    if (!Push(TYPE_FINCONDITION, "", true)) return false;
  }
  code[c].kind = TYPE_ELSE;
  code.resize(c + 1);
  function_->instructionCount = c + 1;
  stream_->SkipPastElse();
  size_t wordEnd = statement.find("else") + 4;
  if (TextStartsWithWord(statement.substr(wordEnd), "if")) {
    ReadPending();
    return Push(TYPE_FINCONDITION, "", true);
  }
  return OpenBody(TYPE_FINCONDITION, "");
}

bool BodyCompiler::CompileFor(const std::string& statement, const std::string& header) {
  std::string text = TextRemoveBlanksOutsideQuotes(header);
  size_t equals = text.find('=');
  size_t first = text.find(';', equals == std::string::npos ? 0 : equals);
  size_t second = first == std::string::npos ? first : text.find(';', first + 1);
  if (equals == std::string::npos || first == std::string::npos ||
      second == std::string::npos || equals == 0) {
    Error("Warning ligne n\xB0%d [%s]", WithoutLineFeeds(statement));
    return false;
  }
  std::string variable = text.substr(0, equals);
  std::string initial = text.substr(equals + 1, first - equals - 1);
  std::string condition = text.substr(first + 1, second - first - 1);
  std::string step = text.substr(second + 1);
  std::string stepText;
  if (step == variable + "++" || step == "++" + variable) stepText = "++";
  else if (step == variable + "--" || step == "--" + variable) stepText = "--";
  else if (step.compare(0, variable.size() + 2, variable + "+=") == 0 && step.size() > variable.size() + 2)
    stepText = step.substr(variable.size());
  else if (step.compare(0, variable.size() + 2, variable + "-=") == 0 && step.size() > variable.size() + 2)
    stepText = step.substr(variable.size());
  else {
    Error("Warning ligne n\xB0%d [%s]", WithoutLineFeeds(statement));
    return false;
  }
  if (!Append(TYPE_FOR, stepText, variable, initial, condition)) return false;
  return OpenBody(TYPE_NEXT, variable);
}

bool BodyCompiler::CompileOther(const std::string& statement, const std::string& t) {
  if (TextStartsWithWord(t, "struct")) {
    if (t.find(';') == std::string::npos) {
      Error("Warning ligne n\xB0%d [%s] structure definition inside function...", t);
      result_ = false;
      return true;
    }
    if (!ParseStructVariable(t, function_->program, function_)) {
      Error("Erreur ligne n\xB0%d", t);
      return false;
    }
    return true;
  }
  if (TextStartsWithTypeWord(t)) {
    if (!ParseDeclaration(stream_, function_->program, function_)) {
      Error("Erreur ligne n\xB0%d", t);
      return false;
    }
    last_.clear();
    return true;
  }
  std::string op;
  int at = FindAssignmentOperator(t, &op);
  if (at > 0) {
    std::string target = TextRemoveBlanksOutsideQuotes(t.substr(0, at));
    std::string value;
    if (op != "++" && op != "--") value = TextTrim(UpToSemicolon(t.substr(at + op.size())));
    else if (!TextTrim(UpToSemicolon(t.substr(at + 2))).empty()) {
      Error("Warning ligne n\xB0%d [%s] syntax error", WithoutLineFeeds(t));
      return true;
    }
    return Append(TYPE_OPERATION, target, op, value) && CloseSingles();
  }
  if (at < 0 && ContainsOutsideQuotes(t, '(')) {
    return Append(TYPE_ACTION, "", TextTrim(UpToSemicolon(t)), "") && CloseSingles();
  }
  if (t == ";") return CloseSingles();
  if (t != "{") Error("Warning ligne n\xB0%d [%s] syntax error", WithoutLineFeeds(t));
  return true;
}

bool BodyCompiler::Compile() {
  char buffer[256] = "";
  std::string& last = last_;
  do {
    if (stream_->AtEnd()) break;
    buffer[0] = 0;
    stream_->ReadLine(buffer, sizeof buffer);
    last = TextCutComment(buffer);
  } while (last.find('{') == std::string::npos);
  last.clear();

  for (;;) {
    if (failed_) return false;
    if (!hasPending_) {
      if (depth_ == 0 && ContainsOutsideQuotes(last, '}')) return result_;
      if (stream_->AtEnd()) {
        char message[64];
        std::snprintf(message, sizeof message, "Erreur d'accolade n\xB0%d", counter_);
        AddCompileError(message);
        return false;
      }
    }
    std::string statement;
    if (hasPending_) {
      statement = pending_;
      hasPending_ = false;
    } else {
      ++counter_;
      buffer[0] = 0;
      stream_->ReadStatement(';', buffer, sizeof buffer);
      statement = buffer;
    }
    statement = TextCutComment(statement);
    last = statement;
    std::string t = TextTrim(statement);
    if (LooksLikeHeader(t)) {
      Error("Warning ligne n\xB0%d [%s]", WithoutLineFeeds(t));
      return false;
    }
    if (depth_ > 0 && ContainsOutsideQuotes(statement, '}')) {
      while (depth_ > 0 && ContainsOutsideQuotes(statement, '}')) {
        if (!CloseTop() || !CloseSingles()) return false;
        stream_->Rewind();
        stream_->SkipTo('}');
        stream_->GetChar();
        buffer[0] = 0;
        stream_->ReadStatement(';', buffer, sizeof buffer);
        statement = TextCutComment(buffer);
      }
      last.clear();
      pending_ = statement;
      hasPending_ = true;
      continue;
    }
    if (t.empty() || t[0] == '}') continue;

    std::string inside;
    bool hasGroup = TextGroupInside(t, '(', ')', &inside);
    if (TextStartsWithWord(t, "switch")) {
      if (!hasGroup) {
        Error("Warning ligne n\xB0%d [%s] bad argument", TextRemoveBlanksOutsideQuotes(t));
        continue;
      }
      if (!Append(TYPE_SWITCH, "", TextRemoveBlanksOutsideQuotes(inside), "") ||
          !Push(TYPE_ENDSWITCH, "", false))
        return false;
    } else if (TextStartsWithWord(t, "case") || TextStartsWithWord(t, "default")) {
      bool isCase = TextStartsWithWord(t, "case");
      size_t colon = t.find(':');
      if (colon == std::string::npos) {
        Error("Warning ligne n\xB0%d [%s] syntax error", WithoutLineFeeds(t));
        continue;
      }
      std::string value = TextTrim(t.substr(isCase ? 4 : 7, colon - (isCase ? 4 : 7)));
      if (!isCase && !value.empty()) {
        Error("Warning ligne n\xB0%d [%s] syntax error", WithoutLineFeeds(t));
        continue;
      }
      if (!Append(isCase ? TYPE_CASE : TYPE_DEFAULT, "", TextRemoveBlanksOutsideQuotes(value), ""))
        return false;
      std::string rest = TextTrim(t.substr(colon + 1));
      if (!rest.empty()) {
        pending_ = rest;
        hasPending_ = true;
      }
    } else if (TextStartsWithWord(t, "break") && TextTrim(t.substr(5)) == ";") {
      if (!Append(TYPE_BREAK, "", "", "") || !CloseSingles()) return false;
    } else if (TextStartsWithWord(t, "continue")) {
      Error("Warning ligne n\xB0%d [%s] continue not supported", WithoutLineFeeds(t));
    } else if (TextStartsWithWord(t, "for")) {
      if (!hasGroup) {
        Error("Warning ligne n\xB0%d [%s]", TextRemoveBlanksOutsideQuotes(t));
        return false;
      }
      stream_->SkipParenGroup();
      if (!CompileFor(t, inside)) return false;
    } else if (TextStartsWithWord(t, "while") || TextStartsWithWord(t, "if")) {
      bool isWhile = TextStartsWithWord(t, "while");
      if (!hasGroup) {
        Error("Warning ligne n\xB0%d [%s]", WithoutLineFeeds(t));
        return false;
      }
      std::string condition = TextRemoveBlanksOutsideQuotes(inside);
      if (!Append(isWhile ? TYPE_WHILE : TYPE_CONDITION, "", condition, "")) return false;
      stream_->SkipParenGroup();
      if (!OpenBody(isWhile ? TYPE_ENDWHILE : TYPE_FINCONDITION, condition)) return false;
    } else if (TextStartsWithWord(t, "else")) {
      if (!CompileElse(t)) return false;
    } else if (TextStartsWithWord(t, "return")) {
      std::string value = TextRemoveBlanksOutsideQuotes(UpToSemicolon(t.substr(6)));
      if (!Append(TYPE_RETOUR, "", "", value) || !CloseSingles()) return false;
    } else if (!CompileOther(statement, t)) {
      return false;
    }
  }
}
}  // namespace

ScriptFunction::ScriptFunction() {
  instructions.reserve(16);
}

// The cells free what they own as they go.
ScriptFunction::~ScriptFunction() { FreeTrees(); }

bool ScriptFunction::AddInstruction(int kind, const std::string& target, const std::string& op,
                                    const std::string& expr, const std::string& condition) {
  if (instructionCount >= kMaxInstructions) {
    AddCompileError("too many instructions");
    return false;
  }
  instructions.emplace_back();
  Instruction& instruction = instructions.back();
  instruction.kind = static_cast<uint8_t>(kind);
  instruction.text.reset(new InstructionText{target, op, expr, condition});
  instructionCount = static_cast<int32_t>(instructions.size());
  return true;
}

void ScriptFunction::FreeTrees() {
  registerCode.clear();  // its operations read the trees
  for (Instruction& instruction : instructions) {
    FreeExprTree(instruction.firstTree);
    FreeExprTree(instruction.secondTree);
    FreeExprTree(instruction.thirdTree);
    FreeExprTree(instruction.stepTree);
    instruction.firstTree = instruction.secondTree = instruction.thirdTree = nullptr;
    instruction.stepTree = nullptr;
  }
}

bool ParseParameterList(ScriptFunction* function, const std::string& text) {
  for (const std::string& raw : TextSplitTopLevel(text, ',')) {
    std::string piece = TextTrim(raw);
    int type = 0, structType = -1;
    size_t wordEnd = 0;
    if (TextStartsWithWord(piece, "int")) type = kCellInt, wordEnd = 3;
    else if (TextStartsWithWord(piece, "float")) type = kCellFloat, wordEnd = 5;
    else if (TextStartsWithWord(piece, "vector")) type = kCellStruct, structType = 0, wordEnd = 6;
    else if (TextStartsWithWord(piece, "matrix")) type = kCellStruct, structType = 1, wordEnd = 6;
    else if (TextStartsWithWord(piece, "char")) {
      wordEnd = piece.find('*');
      if (wordEnd == std::string::npos) return false;
      type = kCellString;
      ++wordEnd;
    } else {
      return false;
    }
    std::string name = TextTrim(piece.substr(wordEnd));
    if (function->paramCount >= kMaxParams) {
      AddCompileError("too many parameters");
      return false;
    }
    DeclaredCell& cell = function->params[function->paramCount++];
    cell.Free();
    cell.type = type;
    cell.structType = structType;
    cell.name = name;
  }
  return true;
}

bool CompileFunctionBody(ScriptFunction* function, ScriptStream* stream,
                         const std::string* parameterText) {
  function->paramCount = 0;
  if (parameterText && !TextTrim(*parameterText).empty() &&
      !ParseParameterList(function, *parameterText)) {
    std::string message = "Erreur definition de la fonction [" + function->name + "]";
    AddCompileError(message.c_str());
    return false;
  }
  SetCurrentFunctionName(function->name);
  function->instructions.clear();
  function->registerCode.clear();
  function->compiled = false;
  function->opensWithReturn = false;
  function->instructionCount = 0;
  BodyCompiler compiler(function, stream);
  return compiler.Compile();
}
