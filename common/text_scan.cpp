#include "common/text_scan.h"

#include <cstring>

namespace {
constexpr int kFieldBufferSize = 1024;
constexpr int kGroupBufferSize = 4096;
thread_local char fieldBuffer[kFieldBufferSize];
thread_local char groupBuffer[kGroupBufferSize];

// Copies the group that opens at the first `open` character, cut to the buffer.
char* InsideGroup(const char* text, char open, char close) {
  const char* start = std::strchr(text, open);
  if (!start) return nullptr;
  int depth = 1;
  const char* p = start + 1;
  for (; *p; ++p) {
    if (*p == open) ++depth;
    else if (*p == close && --depth == 0) break;
  }
  if (!*p) return nullptr;
  size_t length = static_cast<size_t>(p - (start + 1));
  if (length > kGroupBufferSize - 1) length = kGroupBufferSize - 1;
  std::memcpy(groupBuffer, start + 1, length);
  groupBuffer[length] = 0;
  return groupBuffer;
}
}  // namespace

int TextStartsWith(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (*text != *prefix) return 0;
  return 1;
}

int TextContains(const char* text, const char* part) {
  for (; *text; ++text)
    if (TextStartsWith(text, part)) return 1;
  return 0;
}

int TextFindChar(const char* text, char c) {
  for (int i = 0; text[i]; ++i)
    if (text[i] == c) return i;
  return -1;
}

char* TextNextField(const char* text, int* position, char delimiter) {
  const char* p = text + *position;
  if (!*p) return nullptr;
  int length = 0;
  while (p[length] && p[length] != delimiter) ++length;
  int kept = length < kFieldBufferSize - 1 ? length : kFieldBufferSize - 1;
  std::memcpy(fieldBuffer, p, static_cast<size_t>(kept));
  fieldBuffer[kept] = 0;
  *position += p[length] ? length + 1 : length;
  return fieldBuffer;
}

int TextBracketsBalanced(const char* text) {
  int parens = 0, brackets = 0;
  for (; *text; ++text) {
    switch (*text) {
      case '(': ++parens; break;
      case ')': --parens; break;
      case '[': ++brackets; break;
      case ']': --brackets; break;
      default: break;
    }
  }
  return parens == 0 && brackets == 0;
}

void TextCopyRange(const char* text, int offset, int count, char* out) {
  if (count <= 0) {
    out[0] = 0;
    return;
  }
  std::memcpy(out, text + offset, static_cast<size_t>(count));
  out[count] = 0;
}

bool TextIsParenthesised(const char* text) {
  if (text[0] != '(') return false;
  int depth = 1;
  for (int i = 1; text[i]; ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0 && text[i + 1]) return false;
  }
  return true;
}

char* TextInsideParens(const char* text) { return InsideGroup(text, '(', ')'); }
char* TextInsideBrackets(const char* text) { return InsideGroup(text, '[', ']'); }
