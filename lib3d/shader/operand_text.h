// Operand strings as the statement, expression and built-in compilers write them: an optional
// sign, a register (r3, c12, c[4+a0.x], oPos, a script name for the ARB target) and an
// optional component suffix (.x, .xyz, .yzxw).
#pragma once

#include <string>

namespace operand_text {

struct OperandParts {
  std::string sign;    // "", "-" or "1-"
  std::string base;    // the register, index included
  std::string suffix;  // "" or ".xyz" and the like
};

// A suffix is the text after the last '.' that follows any ']' and holds only the component
// letters x, y, z, w (or r, g, b, a).
OperandParts SplitOperand(const std::string& operand);
bool HasSuffix(const std::string& operand);
// Removes a leading '-' or adds one.
std::string Negate(const std::string& operand);
// The operand with `component` as its suffix when it has none, otherwise unchanged.
std::string WithComponent(const std::string& operand, char component);
// True when both operands name the same register, whatever their signs and suffixes.
bool SameRegister(const std::string& a, const std::string& b);
// The component letters of a suffix spread over x, y, z, w as the hardware reads a swizzle
// (".xy" reads x, y, y, y); "xyzw" without a suffix.
std::string ExpandedSwizzle(const std::string& suffix);

}  // namespace operand_text
