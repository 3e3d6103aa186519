// The expression compiler: a recursive splitter on the statement text. Each level strips one
// pair of outer parentheses, splits at the lowest operator that stands outside every bracket,
// compiles the sides (into temporaries when they are not plain operands) and writes the
// operator's instructions. + and - are applied left to right; * / | ^ *4 *3 share one level
// and split at the first of them, the right side taking the whole rest (a/b*c is a/(b*c)).
#include "lib3d/shader/builtin_names.h"
#include "lib3d/shader/operand_text.h"
#include "lib3d/shader/shader_compiler.h"
#include "lib3d/shader/shader_text.h"

using operand_text::HasSuffix;
using operand_text::SameRegister;
using operand_text::SplitOperand;
using shader_text::Format;

namespace {

constexpr int kMaxExpressionDepth = 64;

// The first + or - at bracket depth 0 from `start` that is a two-operand operator. A sign at
// the start of a term, or right after another operator, belongs to the operand that follows.
size_t FindAdditiveSplit(const std::string& text, size_t start) {
  int depth = 0;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    else if (depth == 0 && (c == '+' || c == '-') && i > start &&
             std::string("*/|^+-").find(text[i - 1]) == std::string::npos)
      return i;
  }
  return std::string::npos;
}

// The first of * / | ^ at bracket depth 0; *3 and *4 are the matrix operators.
size_t FindProductSplit(const std::string& text, size_t* operatorLength) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    else if (depth == 0 && (c == '*' || c == '/' || c == '|' || c == '^')) {
      *operatorLength = c == '*' && i + 1 < text.size() && (text[i + 1] == '3' || text[i + 1] == '4') ? 2 : 1;
      return i;
    }
  }
  return std::string::npos;
}

}  // namespace

bool CShaderCompiler::IsSimpleOperand(const std::string& text) const {
  size_t start = text.compare(0, 2, "1-") == 0 ? 2 : text.compare(0, 1, "-") == 0 ? 1 : 0;
  return text.find_first_of("+-*/|(^", start) == std::string::npos;
}

std::string CShaderCompiler::CompileExpression(const std::string& expression, const std::string& dest) {
  if (statementFailed_) return dest;
  if (expression.empty()) {
    Fail("an operand is missing");
    return dest;
  }
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{++expressionDepth_};
  if (expressionDepth_ > kMaxExpressionDepth) {
    Fail("the expression is nested too deeply");
    return dest;
  }
  std::string work = expression;
  while (!work.empty() && work[0] == '(' && shader_text::FindClosing(work, 0) == work.size() - 1)
    work = work.substr(1, work.size() - 2);
  if (work.empty()) {
    Fail("empty parentheses");
    return dest;
  }
  if (work.find_first_of("+^-*/|") == std::string::npos) return CompileCall(work, dest);
  size_t split = FindAdditiveSplit(work, 0);
  if (split != std::string::npos) return CompileAdditive(work, split, dest);
  size_t length = 1;
  split = FindProductSplit(work, &length);
  if (split != std::string::npos) {
    if (length == 2) return CompileMatrixProduct(work.substr(0, split), work.substr(split + 2), work[split + 1] == '4', dest);
    return CompileProduct(work, split, dest);
  }
  return CompileCall(work, dest);
}

std::string CShaderCompiler::CompileAdditive(const std::string& text, size_t split, const std::string& dest) {
  bool componentDest = HasSuffix(dest);
  std::string left = text.substr(0, split);
  std::string rest = text.substr(split + 1);
  auto apply = [this](char op, const std::string& d, const std::string& a, const std::string& b) {
    if (target_ == TARGET_SOFTWARE) EmitSoft(op == '-' ? SOFT_SUB : SOFT_ADD, d, a, &b);
    else EmitOp(op == '-' ? MN_SUB : MN_ADD, d, a, b);
  };
  if (IsSimpleOperand(rest)) {
    std::string l = IsSimpleOperand(left) ? ResolveOperand(left) : CompileExpression(left, NewTemp(componentDest));
    std::string r = ResolveOperand(rest);
    apply(text[split], dest, l, r);
    return dest;
  }
  // A chain: every term goes through one term temporary into the accumulator, left to right.
  std::string term = NewTemp(componentDest);
  std::string accumulator = destNeedsTemp_ ? NewTemp(componentDest) : dest;
  if (IsSimpleOperand(left)) {
    EmitMove(accumulator, ResolveOperand(left));
  } else {
    std::string value = CompileExpression(left, accumulator);
    if (value != accumulator) EmitMove(accumulator, value);
  }
  int saved = scratchTemps_;
  char pending = text[split];
  size_t position = split + 1;
  while (!statementFailed_) {
    size_t next = FindAdditiveSplit(text, position);
    std::string part = text.substr(position, next == std::string::npos ? std::string::npos : next - position);
    std::string value = IsSimpleOperand(part) ? ResolveOperand(part) : CompileExpression(part, term);
    scratchTemps_ = saved;
    apply(pending, accumulator, accumulator, value);
    if (next == std::string::npos) break;
    pending = text[next];
    position = next + 1;
  }
  return accumulator;
}

std::string CShaderCompiler::CompileProduct(const std::string& text, size_t split, const std::string& dest) {
  char op = text[split];
  std::string left = text.substr(0, split), right = text.substr(split + 1);
  bool leftSimple = IsSimpleOperand(left), rightSimple = IsSimpleOperand(right);
  std::string l, r;
  if (!leftSimple) l = CompileExpression(left, NewTemp());
  if (!rightSimple) r = CompileExpression(right, NewTemp());
  if (leftSimple) l = ResolveOperand(left);
  if (rightSimple) r = ResolveOperand(right);
  bool software = target_ == TARGET_SOFTWARE;
  switch (op) {
    case '*':
      if (software) EmitSoft(SOFT_MUL, dest, l, &r);
      else EmitOp(MN_MUL, dest, l, r);
      return dest;
    case '|':
      if (software) EmitSoft(SOFT_DP3, dest, l, &r);
      else EmitOp(MN_DP3, dest, l, r);
      return dest;
    case '/': {
      std::string reciprocal = NewTemp();
      if (software) {
        EmitSoft(SOFT_RCP, reciprocal, r);
        EmitSoft(SOFT_MUL, dest, l, &reciprocal);
      } else {
        EmitOp(MN_RCP, reciprocal, ScalarOperand(r, 'w'));
        EmitOp(MN_MUL, dest, l, reciprocal);
      }
      return dest;
    }
    default: {  // '^', the cross product
      if (!software) {
        // The swizzles go on whole registers: a side with its own suffix is copied first.
        if (HasSuffix(l)) {
          std::string copy = NewTemp();
          EmitMove(copy, l);
          l = copy;
        }
        if (HasSuffix(r)) {
          std::string copy = NewTemp();
          EmitMove(copy, r);
          r = copy;
        }
      }
      std::string result = SameRegister(dest, l) || SameRegister(dest, r) ? NewTemp() : dest;
      if (software) {
        EmitSoft(SOFT_CROSS, result, l, &r);
        return result;
      }
      std::string product = NewTemp();
      EmitOp(MN_MUL, product, l + ".yzxw", r + ".zxyw");
      EmitOp(MN_MAD, result, operand_text::Negate(l) + ".zxyw", r + ".yzxw", product);
      return result;
    }
  }
}

std::string CShaderCompiler::CompileMatrixProduct(const std::string& left, const std::string& right, bool full,
                                                  const std::string& dest) {
  std::string l = IsSimpleOperand(left) ? ResolveOperand(left) : CompileExpression(left, NewTemp());
  if (!IsSimpleOperand(right)) {
    Fail("the matrix of *" + std::string(full ? "4" : "3") + " must be a MATRIX name");
    return dest;
  }
  std::string m = MatrixOperand(right);
  if (statementFailed_) return dest;
  std::string result = SameRegister(dest, l) ? NewTemp() : dest;
  if (target_ == TARGET_SOFTWARE) {
    EmitSoft(full ? SOFT_M4X4 : SOFT_M3X3, result, l, &m);
  } else if (target_ == TARGET_ARB) {
    EmitMatrixRows(result, l, m, full);
  } else {
    Emit(Format("%s %s,%s,%s", full ? "m4x4" : "m3x3", result.c_str(), l.c_str(), m.c_str()));
    if (!full && !HasSuffix(result)) Emit(Format("mov %s.w,%s.x", result.c_str(), ResolveOperand("trigo_cst").c_str()));
  }
  return result;
}

std::string CShaderCompiler::MatrixOperand(const std::string& text) {
  matrixOperand_ = true;
  std::string m = ResolveOperand(text);
  matrixOperand_ = false;
  if (!statementFailed_ && (lastKind_ != 1 || lastRegisterCount_ != 4 || HasSuffix(m) || m[0] == '-'))
    Fail("'" + text + "' is not a MATRIX");
  return m;
}

void CShaderCompiler::EmitMatrixRows(const std::string& r, const std::string& l, const std::string& m, bool full) {
  // The ARB target has no matrix instruction: one dot product per written component, row by row.
  std::string prefix = m + "[";
  int base = 0;
  size_t open = m.find('[');
  if (open != std::string::npos) {
    std::string index = m.substr(open + 1, m.size() - open - 2);
    prefix = m.substr(0, open + 1);
    if (shader_text::IsDigits(index)) base = std::stoi(index);
    else prefix += index + "+";
  }
  operand_text::OperandParts parts = SplitOperand(r);
  std::string components = parts.suffix.empty() ? "xyzw" : parts.suffix.substr(1);
  const char* letters = "xyzw";
  for (int row = 0; row < (full ? 4 : 3); ++row)
    if (components.find(letters[row]) != std::string::npos)
      Emit(Format("%s %s.%c,%s,%s%d]", full ? "DP4" : "DP3", parts.base.c_str(), letters[row], l.c_str(),
                  prefix.c_str(), base + row));
  if (!full && components.find('w') != std::string::npos)
    Emit(Format("MOV %s.w,%s.x", parts.base.c_str(), ResolveOperand("trigo_cst").c_str()));
}

std::string CShaderCompiler::CompileCall(const std::string& text, const std::string& dest, bool builtins) {
  if (builtins) {
    int builtin = FindBuiltin(text);
    if (builtin >= 0) return CompileBuiltin(builtin, text, dest);
  }
  size_t open = text.find('(');
  if (open != std::string::npos && open > 0 && text[0] != '-') {
    std::string name = text.substr(0, open);
    for (const ShaderMacro& macro : macros_) {
      if (macro.name != name) continue;
      if (shader_text::FindClosing(text, open) != text.size() - 1) {
        Fail("text after the call of '" + name + "'");
        return dest;
      }
      std::string result = ExpandMacroCall(macro, text.substr(open + 1, text.size() - open - 2));
      if (result != dest) EmitMove(dest, result);
      return dest;
    }
    if (shader_text::IsIdentifier(name)) {
      Fail("unknown function '" + name + "'");
      return dest;
    }
  }
  if (text[0] == '-' && !IsSimpleOperand(text)) {
    std::string value = CompileExpression(text.substr(1), NewTemp());
    return operand_text::Negate(value);
  }
  return ResolveOperand(text);
}
