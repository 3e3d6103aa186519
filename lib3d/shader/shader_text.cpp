#include "lib3d/shader/shader_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace shader_text {
namespace {
bool IsWordSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True when a header begins the line that follows the newline at `newline`.
bool HeaderFollows(const std::string& text, size_t newline) {
  size_t i = newline + 1;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
  return i < text.size() && text[i] == '[';
}
}  // namespace

bool NextWord(const std::string& text, size_t* position, std::string* word) {
  size_t i = *position;
  while (i < text.size() && IsWordSeparator(text[i])) ++i;
  if (i >= text.size()) {
    *position = text.size();
    return false;
  }
  size_t end = i;
  while (end < text.size() && !IsWordSeparator(text[end])) ++end;
  word->assign(text, i, end - i);
  *position = end < text.size() ? end + 1 : end;
  return true;
}

bool ReadStatementText(const std::string& text, size_t* position, std::string* statement) {
  size_t start = *position;
  if (start >= text.size()) return false;
  size_t i = start;
  while (i < text.size() && text[i] != ';') {
    if (text[i] == '\n' && HeaderFollows(text, i)) {
      statement->assign(text, start, i - start);
      *position = i;
      return true;
    }
    ++i;
  }
  statement->assign(text, start, i - start);
  *position = i < text.size() ? i + 1 : i;
  return true;
}

std::string StripBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!IsBlank(c)) out += c;
  return out;
}

std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsIdentifier(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (length > 0) {
    out.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&out[0], out.size(), format, again);
    out.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return out;
}

bool IsProperlyNested(const std::string& text) {
  std::string open;
  for (char c : text) {
    if (c == '(' || c == '[') {
      open += c;
    } else if (c == ')' || c == ']') {
      if (open.empty() || open.back() != (c == ')' ? '(' : '[')) return false;
      open.pop_back();
    }
  }
  return open.empty();
}

size_t FindClosing(const std::string& text, size_t open) {
  char opener = text[open];
  char closer = opener == '(' ? ')' : ']';
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == opener) ++depth;
    else if (text[i] == closer && --depth == 0) return i;
  }
  return std::string::npos;
}

bool InsideParens(const std::string& text, std::string* inside) {
  size_t open = text.find('(');
  if (open == std::string::npos) return false;
  size_t close = FindClosing(text, open);
  if (close == std::string::npos) return false;
  inside->assign(text, open + 1, close - open - 1);
  return true;
}

std::vector<std::string> SplitTopLevel(const std::string& text, char delimiter) {
  std::vector<std::string> fields;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    else if (c == delimiter && depth == 0) {
      fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.push_back(text.substr(start));
  return fields;
}

void ParseFloat4(const std::string& text, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0.0f;
  size_t start = 0;
  for (int i = 0; i < 4 && start < text.size(); ++i) {
    size_t comma = text.find(',', start);
    std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    float value = std::strtof(field.c_str(), &end);
    if (end != field.c_str()) out[i] = value;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

}  // namespace shader_text
