// Line and operand splitting shared by the shader assemblers.
#include "platform/gfx/shader_asm_text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace d3d8 {

namespace {

// Gives an empty string when the text is all blanks, since begin then meets end. The casts matter:
// std::isspace is undefined for a negative char, which a byte above 127 can be.
std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

}  // namespace

std::vector<AsmLine> SplitAsmLines(const std::string& text) {
  std::vector<AsmLine> lines;
  size_t start = 0;
  int number = 1;
  // The bound is inclusive because find and substr accept a start equal to the size. A text ending
  // in a newline takes one more pass, whose empty line is dropped; then start is size + 1 and the
  // loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    size_t comment = line.find(';');
    size_t slashes = line.find("//");
    // npos is the largest size_t, so this picks the earlier marker and also works when either one
    // is missing.
    if (slashes < comment) comment = slashes;
    if (comment != std::string::npos) line.resize(comment);
    line = Trim(line);
    if (!line.empty()) lines.push_back({number, line});
    // Counted for dropped lines too, so each kept line still carries its position in the source
    // text.
    ++number;
    start = end + 1;
  }
  return lines;
}

// Expects a trimmed line, as SplitAsmLines yields; a leading blank would give an empty mnemonic.
// Only the mnemonic is lowered, operands keep their case. After false, the outputs hold what was
// read up to the empty operand.
bool SplitAsmInstruction(const std::string& line, std::string* mnemonic,
                         std::vector<std::string>* operands) {
  operands->clear();
  size_t i = 0;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  *mnemonic = AsmLower(line.substr(0, i));
  std::string rest = Trim(line.substr(i));
  if (rest.empty()) return true;
  size_t begin = 0;
  while (true) {
    size_t comma = rest.find(',', begin);
    std::string operand = WithoutBlanks(rest.substr(begin, comma == std::string::npos
                                                              ? std::string::npos
                                                              : comma - begin));
    if (operand.empty()) return false;
    operands->push_back(operand);
    if (comma == std::string::npos) return true;
    // After a trailing comma begin equals rest.size(), which substr accepts; the operand is then
    // empty and the next pass returns false.
    begin = comma + 1;
  }
}

std::string AsmLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// On success pos moves past the last digit; on failure pos and value stay as they were.
bool AsmReadIndex(const std::string& text, size_t* pos, int limit, int* value) {
  size_t i = *pos;
  int v = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    v = v * 10 + (text[i] - '0');
    // Checked at each digit, so v cannot grow without bound on a long number. With limit 96, "95"
    // passes and "96" fails at its second digit.
    if (v >= limit) return false;
    ++i;
  }
  if (i == *pos) return false;
  *pos = i;
  *value = v;
  return true;
}

// Matches lower case only, so "X" gives -1.
int AsmComponent(char c, bool colourLetters) {
  static const char kVector[] = "xyzw";
  static const char kColour[] = "rgba";
  for (int k = 0; k < 4; ++k) {
    if (c == kVector[k] || (colourLetters && c == kColour[k])) return k;
  }
  return -1;
}

// Takes the letters without the dot; mask is written only on success.
bool AsmParseMask(const std::string& text, bool colourLetters, uint8_t* mask) {
  if (text.empty() || text.size() > 4) return false;
  int last = -1;
  uint8_t m = 0;
  for (char c : text) {
    int k = AsmComponent(c, colourLetters);
    // Rejects repeats and wrong order, and also unknown letters, whose -1 is never above last.
    // "xz" gives 0, then 2, so 0b0101; "zx" fails because 0 <= 2.
    if (k <= last) return false;
    last = k;
    m = static_cast<uint8_t>(m | (1u << k));
  }
  *mask = m;
  return true;
}

std::string ArbMaskText(uint8_t mask) {
  if (mask == 0xF) return "";
  std::string s = ".";
  for (int i = 0; i < 4; ++i) {
    if (mask & (1u << i)) s += "xyzw"[i];
  }
  return s;
}

bool AsmParseFloat(const std::string& text, float* value) {
  std::string body = text;
  // The suffix has to go first, as strtof would stop at it and the end check below would fail.
  if (!body.empty() && (body.back() == 'f' || body.back() == 'F')) body.pop_back();
  if (body.empty()) return false;
  // strtof would also take "inf", "nan" and hexadecimal floats; effect and shader texts use
  // plain decimals only.
  for (char c : body) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' &&
        c != 'e' && c != 'E') {
      return false;
    }
  }
  // strtof sets errno on a range error but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(body.c_str(), &end);
  // The end check refuses leftovers such as "1-2" or "1.2.3", which pass the character filter.
  if (end != body.c_str() + body.size() || errno == ERANGE) return false;
  *value = v;
  return true;
}

}  // namespace d3d8
