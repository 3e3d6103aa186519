// The word reader and text helpers of the shader compiler. Every result is a new std::string,
// so nothing read from a script is ever held in a buffer that the next read overwrites.
#pragma once

#include <string>
#include <vector>

namespace shader_text {

// Skips blanks, tabs and newlines, then takes the characters up to the next blank, tab, newline
// or the end; *position moves past the separator. False when nothing but separators is left.
// Carriage returns stay in the word (StripBlanks removes them where a word is used).
bool NextWord(const std::string& text, size_t* position, std::string* word);

// The text from *position up to the next ';' (consumed), or up to a newline whose next
// non-blank character is '[' (a section header: left for the caller), or the end.
// False when *position stands on the end.
bool ReadStatementText(const std::string& text, size_t* position, std::string* statement);

// Removes every blank, tab, newline and carriage return.
std::string StripBlanks(const std::string& text);
std::string UpperCase(const std::string& text);
// True when every character is a decimal digit (the empty text counts as digits).
bool IsDigits(const std::string& text);
// A name a script may declare: a letter or '_' followed by letters, digits and '_'.
bool IsIdentifier(const std::string& text);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when parentheses and square brackets open and close in proper order.
bool IsProperlyNested(const std::string& text);
// Index of the bracket that closes the one opened at `open` (nesting of that kind counted),
// or npos when it never closes.
size_t FindClosing(const std::string& text, size_t open);
// The text between the first '(' and the ')' that closes it; false when there is none.
bool InsideParens(const std::string& text, std::string* inside);
// The fields of text between the delimiters that stand outside every bracket pair.
std::vector<std::string> SplitTopLevel(const std::string& text, char delimiter);

// Up to four ','-separated numbers into x, y, z, w; missing or unreadable fields stay 0.
void ParseFloat4(const std::string& text, float out[4]);

}  // namespace shader_text
