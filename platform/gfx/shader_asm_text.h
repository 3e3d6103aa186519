// Line and operand splitting shared by the vs.1.1 and ps.1.4 assemblers: comments (';' and "//")
// removed, blank lines dropped, an instruction cut into its mnemonic and comma-separated operands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace d3d8 {

struct AsmLine {
  int number = 0;     // 1-based line of the source text
  std::string text;   // without comment, trimmed, never empty
};

std::vector<AsmLine> SplitAsmLines(const std::string& text);

// "mad r0.xy, -c[a0.x + 3].w, r1" -> "mad", {"r0.xy", "-c[a0.x+3].w", "r1"}; blanks inside an
// operand are removed. False when an operand is empty ("mov r0,").
bool SplitAsmInstruction(const std::string& line, std::string* mnemonic,
                         std::vector<std::string>* operands);

std::string AsmLower(std::string text);

// Reads a decimal register number from text[*pos...]; false when there is no digit or it exceeds
// limit - 1.
bool AsmReadIndex(const std::string& text, size_t* pos, int limit, int* value);

// Component letter to index: x/r 0, y/g 1, z/b 2, w/a 3 (colour letters only when allowed);
// -1 for any other character.
int AsmComponent(char c, bool colourLetters);

// ".xz" -> 0b0101: components distinct and in x, y, z, w order.
bool AsmParseMask(const std::string& text, bool colourLetters, uint8_t* mask);

// The ARB write mask of a component mask: "" for all four, else ".xz" and the like.
std::string ArbMaskText(uint8_t mask);

// Reads a float such as "0.5", "-1", "3.25f", "1e-3"; the whole text must be used.
bool AsmParseFloat(const std::string& text, float* value);

}  // namespace d3d8
