/*
 * Reads the statement and macro sections of a script into text without branches, and splits macro
 * text into macros. The two block readers collect a section up to the next header, joining its
 * pieces with ';', and pass the result through LowerIfElse, which returns one statement per line.
 * ParseMacros works on such lowered text: the braces of lowered conditionals are gone by then, so
 * the ones left delimit macro bodies. Errors are added as messages, and where possible the work
 * goes on with what follows.
 */
#include "lib3d/shader/section_readers.h"

#include "lib3d/shader/shader_text.h"

using shader_text::StripBlanks;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct BranchAssignment {
  std::string target;
  std::string thenValue;  // empty: the branch leaves the target as it is
  std::string elseValue;
};

// Keeps one record per target over both branches, so the call for the else block finds the targets
// of the then block. Targets are compared as text: r0.x and r0.xyz are two records.
void RecordBranchAssignments(const std::string& block, bool thenBranch, std::vector<BranchAssignment>* assignments) {
  for (const std::string& statement : shader_text::SplitTopLevel(block, ';')) {
    size_t equals = statement.find('=');
    if (equals == std::string::npos) continue;
    std::string target = statement.substr(0, equals);
    BranchAssignment* record = nullptr;
    for (BranchAssignment& existing : *assignments)
      if (existing.target == target) record = &existing;
    if (!record) {
      assignments->push_back({target, "", ""});
      record = &assignments->back();
    }
    (thenBranch ? record->thenValue : record->elseValue) = statement.substr(equals + 1);
  }
}

// The block between the '{' at `open` and the next '}'; false when it never closes or nests.
bool ReadBranchBlock(const std::string& text, size_t open, size_t* close, std::string* block,
                     std::vector<std::string>* messages) {
  *close = text.find('}', open + 1);
  if (*close == std::string::npos) {
    messages->push_back("if/else block without its closing '}'");
    return false;
  }
  *block = text.substr(open + 1, *close - open - 1);
  // Since the block ends at the first '}', an inner block leaves its '{' in here, which is how
  // nesting shows.
  bool nested = block->find('{') != std::string::npos;
  for (const std::string& statement : shader_text::SplitTopLevel(*block, ';'))
    nested = nested || statement.compare(0, 3, "if(") == 0;
  if (nested) {
    messages->push_back("if/else statements do not nest");
    return false;
  }
  return true;
}

// Lowers the if/else statement that begins at *position; on success *position is past it.
bool LowerOneIfElse(const std::string& text, size_t* position, std::string* out, std::vector<std::string>* messages) {
  // if(a>b){c=d;}else{c=e;} becomes ifelse.x=sge(a,b), its complement in ifelse.y, and
  // c=(d)*ifelse.x+(e)*ifelse.y. Both values are thus computed and the flag weighs them. On
  // failure *position is left alone, so the caller can skip the statement.
  size_t open = text.find('{', *position);
  if (open == std::string::npos) {
    messages->push_back("if without a '{' block");
    return false;
  }
  std::string head = text.substr(*position, open - *position);  // if(condition)
  // Index 2 is the '(' of "if(", and its partner must be the last character, so nothing may stand
  // between the condition and the '{'.
  if (head.back() != ')' || shader_text::FindClosing(head, 2) != head.size() - 1) {
    messages->push_back("bad if condition '" + head + "'");
    return false;
  }
  std::string condition = head.substr(3, head.size() - 4);
  size_t close;
  std::string thenBlock, elseBlock;
  if (!ReadBranchBlock(text, open, &close, &thenBlock, messages)) return false;
  size_t after = close + 1;
  // else must follow the '}' directly; a ';' between them makes it a statement of its own.
  if (text.compare(after, 4, "else") == 0) {
    if (after + 4 >= text.size() || text[after + 4] != '{') {
      messages->push_back("else without a '{' block");
      return false;
    }
    if (!ReadBranchBlock(text, after + 4, &close, &elseBlock, messages)) return false;
    after = close + 1;
  }
  std::vector<BranchAssignment> assignments;
  RecordBranchAssignments(thenBlock, true, &assignments);
  RecordBranchAssignments(elseBlock, false, &assignments);
  std::string a = condition, b = condition;
  size_t greater = condition.find('>');
  size_t less = condition.find('<');
  if (greater != std::string::npos) {
    a = condition.substr(0, greater);
    b = condition.substr(greater + 1);
  } else if (less != std::string::npos) {
    // The sides are swapped, so x<y becomes sge(y,x).
    a = condition.substr(less + 1);
    b = condition.substr(0, less);
  }
  // The x component of the comparison selects: ifelse.y is its complement, not a comparison
  // of its own (which would compare the y components).
  *out += "ifelse.x=sge(" + a + "," + b + ")\n";
  *out += "ifelse.y=SCALAR_ONE-ifelse.x\n";
  for (const BranchAssignment& assignment : assignments) {
    // A target set in one branch alone stands in for its missing value:
    // c=(d)*ifelse.x+(c)*ifelse.y keeps c when the flag is 0.
    const std::string& thenValue = assignment.thenValue.empty() ? assignment.target : assignment.thenValue;
    const std::string& elseValue = assignment.elseValue.empty() ? assignment.target : assignment.elseValue;
    *out += assignment.target + "=(" + thenValue + ")*ifelse.x+(" + elseValue + ")*ifelse.y\n";
  }
  *position = after;
  return true;
}

// Lowering has turned ';' into line breaks, and these stand around the macro headers.
std::string TrimSeparators(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && (IsBlank(text[start]) || text[start] == ';')) ++start;
  while (end > start && (IsBlank(text[end - 1]) || text[end - 1] == ';')) --end;
  return text.substr(start, end - start);
}

void AddMacro(const std::string& header, const std::string& body, std::vector<ShaderMacro>* macros,
              std::vector<std::string>* messages) {
  size_t open = header.find('(');
  size_t close = header.find(')');
  if (open == std::string::npos || close != header.size() - 1 || close < open) {
    messages->push_back("bad macro header '" + header + "': write name(parameter)");
    return;
  }
  ShaderMacro macro;
  macro.name = header.substr(0, open);
  macro.parameter = header.substr(open + 1, close - open - 1);
  if (!shader_text::IsIdentifier(macro.name) || !shader_text::IsIdentifier(macro.parameter)) {
    messages->push_back("bad macro header '" + header + "': write name(parameter)");
    return;
  }
  size_t start = 0;
  // The last piece may have no separator; end is then body.size() and start moves one past it,
  // which ends the loop. Empty pieces are dropped.
  while (start <= body.size()) {
    size_t end = body.find_first_of("\n;", start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    if (!line.empty()) macro.body.push_back(line);
    start = end + 1;
  }
  macros->push_back(macro);
}

}  // namespace

std::string ReadStatementBlock(const std::string& script, size_t* position, std::vector<std::string>* messages) {
  std::string block, statement;
  for (;;) {
    while (*position < script.size() && IsBlank(script[*position])) ++*position;
    // A '[' ends the block just where a statement would begin, so the index in c[4] is no header.
    if (*position >= script.size() || script[*position] == '[') break;
    shader_text::ReadStatementText(script, position, &statement);
    block += StripBlanks(statement);
    block += ';';
  }
  return LowerIfElse(block, messages);
}

std::string ReadMacroBlock(const std::string& script, size_t* position, std::vector<std::string>* messages) {
  std::string block;
  while (*position < script.size()) {
    size_t lineStart = *position;
    size_t newline = script.find('\n', lineStart);
    size_t end = newline == std::string::npos ? script.size() : newline;
    std::string line = StripBlanks(script.substr(lineStart, end - lineStart));
    if (!line.empty() && line[0] == '[') {
      *position = lineStart;
      break;
    }
    *position = newline == std::string::npos ? script.size() : newline + 1;
    if (line.empty()) continue;
    // Each line break turns into a ';', so a conditional's '{' must be on the line of its
    // condition, and else on the line of the '}' before it.
    block += line;
    block += ';';
  }
  return LowerIfElse(block, messages);
}

std::string LowerIfElse(const std::string& text, std::vector<std::string>* messages) {
  std::string out;
  size_t position = 0;
  while (position < text.size()) {
    size_t semicolon = text.find(';', position);
    size_t end = semicolon == std::string::npos ? text.size() : semicolon;
    // On success position is already past the statement. On failure the message is recorded and
    // the text up to the next ';' is dropped without output.
    if (text.compare(position, 3, "if(") == 0 && LowerOneIfElse(text, &position, &out, messages)) continue;
    if (text.compare(position, 3, "if(") != 0) {
      out.append(text, position, end - position);
      out += '\n';
    }
    position = end < text.size() ? end + 1 : end;
  }
  return out;
}

void ParseMacros(const std::string& lowered, std::vector<ShaderMacro>* macros, std::vector<std::string>* messages) {
  int depth = 0;
  size_t headerStart = 0, bodyStart = 0;
  for (size_t i = 0; i < lowered.size(); ++i) {
    if (lowered[i] == '{') {
      // Just the outermost '{' starts a body; deeper ones are counted so that their '}' does not
      // end it.
      if (depth++ == 0) bodyStart = i + 1;
    } else if (lowered[i] == '}') {
      if (depth == 0) {
        messages->push_back("'}' without a macro");
        // Macros added before this point stay in the list.
        return;
      }
      if (--depth == 0) {
        std::string header = TrimSeparators(lowered.substr(headerStart, bodyStart - 1 - headerStart));
        AddMacro(header, lowered.substr(bodyStart, i - bodyStart), macros, messages);
        headerStart = i + 1;
      }
    }
  }
  if (depth != 0) messages->push_back("macro without its closing '}'");
  else if (!TrimSeparators(lowered.substr(headerStart)).empty())
    messages->push_back("text after the last macro: '" + TrimSeparators(lowered.substr(headerStart)) + "'");
}
