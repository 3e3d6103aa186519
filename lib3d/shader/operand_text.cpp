/*
 * Takes operand strings apart as text, without knowing which registers exist. SplitOperand does
 * the parsing, and HasSuffix and SameRegister rest on it; Negate and ExpandedSwizzle work on the
 * characters directly.
 */
#include "lib3d/shader/operand_text.h"

namespace operand_text {

OperandParts SplitOperand(const std::string& operand) {
  OperandParts parts;
  std::string rest = operand;
  if (rest.compare(0, 2, "1-") == 0) {
    parts.sign = "1-";
    rest.erase(0, 2);
  } else if (!rest.empty() && rest[0] == '-') {
    parts.sign = "-";
    rest.erase(0, 1);
  }
  size_t close = rest.rfind(']');
  size_t dot = rest.rfind('.');
  // A dot inside an index is no suffix: c[4+a0.x] keeps its whole text as base, while c[4+a0.x].xy
  // splits after the bracket.
  if (dot != std::string::npos && (close == std::string::npos || dot > close) && dot + 1 < rest.size() &&
      rest.find_first_not_of("xyzwrgba", dot + 1) == std::string::npos) {
    parts.base = rest.substr(0, dot);
    parts.suffix = rest.substr(dot);
  } else {
    parts.base = rest;
  }
  return parts;
}

bool HasSuffix(const std::string& operand) { return !SplitOperand(operand).suffix.empty(); }

std::string Negate(const std::string& operand) {
  if (!operand.empty() && operand[0] == '-') return operand.substr(1);
  return "-" + operand;
}

std::string WithComponent(const std::string& operand, char component) {
  if (HasSuffix(operand)) return operand;
  return operand + "." + component;
}

bool SameRegister(const std::string& a, const std::string& b) { return SplitOperand(a).base == SplitOperand(b).base; }

std::string ExpandedSwizzle(const std::string& suffix) {
  // A lone "." counts as no suffix.
  if (suffix.size() < 2) return "xyzw";
  std::string letters = suffix.substr(1);
  for (char& c : letters) {
    if (c == 'r') c = 'x';
    else if (c == 'g') c = 'y';
    else if (c == 'b') c = 'z';
    else if (c == 'a') c = 'w';
  }
  while (letters.size() < 4) letters += letters.back();
  // ".rg" becomes xy and then xyyy; a suffix longer than four letters is cut.
  return letters.substr(0, 4);
}

}  // namespace operand_text
