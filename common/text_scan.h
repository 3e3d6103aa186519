// Text-scanning helpers shared by the rules-script compiler and the shader compiler.
// They work on NUL-terminated 8-bit texts, allocate nothing, and report "not found"
// by -1, 0 or null. TextNextField, TextInsideParens and TextInsideBrackets return a
// per-thread result buffer that the next call of the same kind overwrites
// (TextInsideParens and TextInsideBrackets share one).
#pragma once

int TextStartsWith(const char* text, const char* prefix);
int TextContains(const char* text, const char* part);
int TextFindChar(const char* text, char c);
// Field from *position up to the delimiter; advances *position past it. Null at the end.
char* TextNextField(const char* text, int* position, char delimiter);
int TextBracketsBalanced(const char* text);
// Copies count characters from text + offset into out and terminates it.
void TextCopyRange(const char* text, int offset, int count, char* out);
bool TextIsParenthesised(const char* text);
char* TextInsideParens(const char* text);
char* TextInsideBrackets(const char* text);
