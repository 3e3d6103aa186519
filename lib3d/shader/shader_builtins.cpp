// The built-in functions of the shader-script language: the ps.1.4 texture and arithmetic
// forms, the vector functions, and the series that stand for the transcendental functions
// and floor in the text targets (range reduction and polynomials over the built-in constants).
#include "lib3d/shader/builtin_names.h"
#include "lib3d/shader/operand_text.h"
#include "lib3d/shader/shader_compiler.h"
#include "lib3d/shader/shader_text.h"

using operand_text::HasSuffix;
using operand_text::Negate;
using operand_text::SameRegister;
using operand_text::SplitOperand;
using operand_text::WithComponent;
using shader_text::Format;

namespace {

const char* const kBuiltinNames[kBuiltinCount] = {
    "phase", "sample", "mul_x2", "mul_x4", "mul_sat", "mul", "dot_sat", "dotofbx2", "dotbx2", "dot",
    "lerp_sat", "lerp", "coord", "rsq", "normalise", "norme", "inv", "rcp", "lit", "log2", "exp2", "abs",
    "tgt", "floor", "atan", "tan", "asin", "sin", "acos", "cos", "interpolation", "normal_interpolation",
    "max", "equation", "plane", "min", "sge", "slt",
};

int ArgumentCount(int builtin) {
  switch (builtin) {
    case kBuiltinPhase: return 0;
    case kBuiltinLerpSat: case kBuiltinLerp: return 3;
    case kBuiltinInterpolation: case kBuiltinNormalInterpolation: return 5;
    case kBuiltinSample: case kBuiltinMulX2: case kBuiltinMulX4: case kBuiltinMulSat: case kBuiltinMul:
    case kBuiltinDotSat: case kBuiltinDotOfBx2: case kBuiltinDotBx2: case kBuiltinDot: case kBuiltinTgt:
    case kBuiltinMax: case kBuiltinEquation: case kBuiltinPlane: case kBuiltinMin: case kBuiltinSge:
    case kBuiltinSlt:
      return 2;
    default: return 1;
  }
}

// The ps.1.4 forms that have no meaning in a vertex program.
bool IsPixelOnly(int builtin) { return builtin <= kBuiltinCoord && builtin != kBuiltinMul && builtin != kBuiltinDot; }

bool IsSeries(int builtin) { return builtin >= kBuiltinFloor && builtin <= kBuiltinCos; }

int SeriesSoftOp(int builtin) {
  switch (builtin) {
    case kBuiltinFloor: return SOFT_FLOOR;
    case kBuiltinAtan: return SOFT_ATAN;
    case kBuiltinTan: return SOFT_TAN;
    case kBuiltinAsin: return SOFT_ASIN;
    case kBuiltinSin: return SOFT_SIN;
    case kBuiltinAcos: return SOFT_ACOS;
    default: return SOFT_COS;
  }
}

std::string Component(const std::string& reg, const char* component) { return reg + "." + component; }

}  // namespace

int FindBuiltin(const std::string& text) {
  for (int b = 0; b < kBuiltinCount; ++b)
    if (text.compare(0, std::char_traits<char>::length(kBuiltinNames[b]), kBuiltinNames[b]) == 0) return b;
  return -1;
}

const char* BuiltinName(int builtin) { return kBuiltinNames[builtin]; }

std::string CShaderCompiler::ArgumentR(const std::string& argument) {
  if (!IsSimpleOperand(argument)) Fail("the argument '" + argument + "' must be a name");
  return ResolveOperand(argument);
}

std::string CShaderCompiler::ArgumentT(const std::string& argument, std::string* temporary) {
  if (IsSimpleOperand(argument)) {
    temporary->clear();
    return ResolveOperand(argument);
  }
  *temporary = NewTemp();
  return CompileExpression(argument, *temporary);
}

std::string CShaderCompiler::ArgumentD(const std::string& argument, const std::string& dest, bool intoDest) {
  if (IsSimpleOperand(argument)) return ResolveOperand(argument);
  return CompileExpression(argument, intoDest ? dest : NewTemp());
}

bool CShaderCompiler::CanComputeInto(const std::string& dest) const { return !IsWriteOnlyRegister(dest); }

std::string CShaderCompiler::CompileBuiltin(int builtin, const std::string& text, const std::string& dest) {
  const char* name = kBuiltinNames[builtin];
  if (IsPixelOnly(builtin) && !inPixelShader_) {
    Fail(std::string("'") + name + "' belongs in [SHADER]");
    return dest;
  }
  if (builtin == kBuiltinPhase) {
    if (target_ == TARGET_EFFECT) EmitPhase();
    return CompileCall(text, dest, false);
  }
  size_t open = text.find('(');
  if (open == std::string::npos || shader_text::FindClosing(text, open) != text.size() - 1) {
    Fail("'" + text + "' begins with the built-in name '" + name + "' but is no call of it");
    return dest;
  }
  std::string inside = text.substr(open + 1, text.size() - open - 2);
  std::vector<std::string> args = inside.empty() ? std::vector<std::string>() : shader_text::SplitTopLevel(inside, ',');
  if (static_cast<int>(args.size()) != ArgumentCount(builtin)) {
    Fail(Format("'%s' takes %d arguments", name, ArgumentCount(builtin)));
    return dest;
  }
  bool software = target_ == TARGET_SOFTWARE;
  const std::string& d = dest;

  if (IsSeries(builtin)) {
    std::string x = ArgumentD(args[0], d, CanComputeInto(d));
    if (software) {
      EmitSoft(SeriesSoftOp(builtin), d, x);
      return d;
    }
    // A whole output register cannot be read back: the series then ends in a temporary.
    bool readsBack = builtin != kBuiltinFloor && builtin != kBuiltinTan;
    std::string out = !HasSuffix(d) && readsBack && !CanComputeInto(d) ? NewTemp() : d;
    EmitSeries(builtin, x, out);
    return out;
  }

  std::string ta, tb, tc, a, b, c;
  switch (builtin) {
    case kBuiltinSample: {
      if (args[0].empty() || args[0].size() > 2 || !shader_text::IsDigits(args[0]) || std::stoi(args[0]) > 5) {
        Fail("sample takes a stage number 0 to 5");
        return d;
      }
      int stage = std::stoi(args[0]);
      std::string coordinate = ArgumentT(args[1], &tb);
      if (stage > 0 && stage < namedTemps_ && !SameRegister(Format("r%d", stage), d)) {
        Fail(Format("sample(%d,...) writes r%d, which holds a named value", stage, stage));
        return d;
      }
      if (!coordinate.empty() && coordinate[0] == 'r' && !phaseWritten_) EmitPhase();
      std::string result = Format("r%d", stage);
      Emit("texld " + result + "," + coordinate);
      return result;
    }
    case kBuiltinCoord:
      a = ArgumentR(args[0]);
      Emit("texcrd " + (HasSuffix(d) ? d : d + ".rgb") + "," + a);
      return d;
    case kBuiltinMulX2: case kBuiltinMulX4: case kBuiltinMulSat: case kBuiltinDotSat:
    case kBuiltinDotOfBx2: case kBuiltinDotBx2: {
      a = ArgumentT(args[0], &ta);
      b = ArgumentT(args[1], &tb);
      if (builtin == kBuiltinDotOfBx2 || builtin == kBuiltinDotBx2) {
        Emit("dp3_x2 " + d + "," + a + "_bias," + Negate(b) + "_bias");
        return d;
      }
      const char* mnemonic = builtin == kBuiltinMulX2 ? "mul_x2" : builtin == kBuiltinMulX4 ? "mul_x4"
                           : builtin == kBuiltinMulSat ? "mul_sat" : "dp3_sat";
      Emit(Format("%s %s,%s,%s", mnemonic, d.c_str(), a.c_str(), b.c_str()));
      return d;
    }
    case kBuiltinLerpSat: case kBuiltinLerp:
      a = ArgumentT(args[0], &ta);
      b = ArgumentT(args[1], &tb);
      c = ArgumentT(args[2], &tc);
      Emit(Format("%s %s,%s,%s,%s", builtin == kBuiltinLerp ? "lrp" : "lrp_sat", d.c_str(), a.c_str(), b.c_str(), c.c_str()));
      return d;
    case kBuiltinMul: case kBuiltinDot:
      a = ArgumentT(args[0], &ta);
      b = ArgumentT(args[1], &tb);
      if (software) EmitSoft(builtin == kBuiltinMul ? SOFT_MUL : SOFT_DP3, d, a, &b);
      else EmitOp(builtin == kBuiltinMul ? MN_MUL : MN_DP3, d, a, b);
      return d;
    case kBuiltinRsq: {
      std::string x = ArgumentD(args[0], d, CanComputeInto(d));
      std::string t = NewTemp();
      if (software) EmitSoft(SOFT_RSQ, t, x);
      else EmitOp(MN_RSQ, t, ScalarOperand(x, 'w'));
      return t;
    }
    case kBuiltinNormalise: case kBuiltinNorme: case kBuiltinInv: {
      std::string x = ArgumentT(args[0], &ta);
      std::string p = NewTemp();
      if (software) {
        EmitSoft(SOFT_DP3, p, x, &x);
        if (builtin == kBuiltinInv) {
          EmitSoft(SOFT_RSQ, d, p);
          return d;
        }
        EmitSoft(SOFT_RSQ, p, p);
        if (builtin == kBuiltinNormalise) EmitSoft(SOFT_MUL, d, x, &p);
        else EmitSoft(SOFT_RCP, d, p);
        return d;
      }
      EmitOp(MN_DP3, p, x, x);
      if (builtin == kBuiltinInv) {
        EmitOp(MN_RSQ, d, p + ".w");
        return d;
      }
      EmitOp(MN_RSQ, p, p + ".w");
      if (builtin == kBuiltinNormalise) EmitOp(MN_MUL, d, x, p);
      else EmitOp(MN_RCP, d, p + ".w");
      return d;
    }
    case kBuiltinRcp:
      a = ArgumentT(args[0], &ta);
      if (software) EmitSoft(SOFT_RCP, d, a);
      else EmitOp(MN_RCP, d, ScalarOperand(a, 'w'));
      return d;
    case kBuiltinLit: case kBuiltinLog2: case kBuiltinExp2: case kBuiltinAbs: {
      std::string x = ArgumentD(args[0], d, CanComputeInto(d));
      if (software) {
        int op = builtin == kBuiltinLit ? SOFT_LIT : builtin == kBuiltinLog2 ? SOFT_LOG
               : builtin == kBuiltinExp2 ? SOFT_EXP : SOFT_ABS;
        EmitSoft(op, d, x);
      } else if (builtin == kBuiltinLit) {
        EmitOp(MN_LIT, d, x);
      } else if (builtin == kBuiltinAbs) {
        EmitOp(MN_MAX, d, x, Negate(x));
      } else {
        EmitOp(builtin == kBuiltinLog2 ? MN_LOG : MN_EXP, d, ScalarOperand(x, 'w'));
      }
      return d;
    }
    case kBuiltinSge: case kBuiltinSlt: {
      // A complex argument goes into D only when that overwrites nothing the other one needs:
      // with two, the second is computed first into a temporary of its own.
      bool aSimple = IsSimpleOperand(args[0]), bSimple = IsSimpleOperand(args[1]);
      if (!aSimple && !bSimple) {
        b = CompileExpression(args[1], NewTemp());
        a = CompileExpression(args[0], CanComputeInto(d) ? d : NewTemp());
      } else if (!aSimple) {
        b = ResolveOperand(args[1]);
        a = CompileExpression(args[0], CanComputeInto(d) && !SameRegister(b, d) ? d : NewTemp());
      } else if (!bSimple) {
        a = ResolveOperand(args[0]);
        b = CompileExpression(args[1], CanComputeInto(d) && !SameRegister(a, d) ? d : NewTemp());
      } else {
        a = ResolveOperand(args[0]);
        b = ResolveOperand(args[1]);
      }
      bool less = builtin == kBuiltinSlt;
      if (software) EmitSoft(less ? SOFT_SLT : SOFT_SGE, d, a, &b);
      else EmitOp(less ? MN_SLT : MN_SGE, d, a, b);
      return d;
    }
    case kBuiltinInterpolation: case kBuiltinNormalInterpolation: {
      std::string p0 = ArgumentR(args[0]), p1 = ArgumentR(args[1]), w0 = ArgumentR(args[2]), w1 = ArgumentR(args[3]);
      if (!IsSimpleOperand(args[4])) Fail("the argument '" + args[4] + "' must be a name");
      std::string m = MatrixOperand(args[4]);
      if (statementFailed_) return d;
      bool full = builtin == kBuiltinInterpolation;
      std::string t = NewTemp();
      if (software) {
        EmitSoft(SOFT_MUL, t, p0, &w0);
        EmitSoft(SOFT_MUL, d, p1, &w1);
        EmitSoft(SOFT_ADD, t, t, &d);
        EmitSoft(full ? SOFT_M4X4 : SOFT_M3X3, d, t, &m);
        return d;
      }
      std::string blended = full ? t : t + ".xyz";
      EmitOp(MN_MUL, blended, p0, w0);
      EmitOp(MN_MAD, blended, p1, w1, t);
      if (target_ == TARGET_ARB) {
        EmitMatrixRows(d, t, m, full);
      } else {
        Emit(Format("%s %s,%s,%s", full ? "m4x4" : "m3x3", d.c_str(), t.c_str(), m.c_str()));
        if (!full && !HasSuffix(d)) Emit(Format("mov %s.w,%s.x", d.c_str(), ResolveOperand("trigo_cst").c_str()));
      }
      return d;
    }
    default: break;
  }

  // tgt, max, min, equation, plane: the result goes to the temporary of the first complex
  // argument, or to D when both are simple.
  a = ArgumentT(args[0], &ta);
  b = ArgumentT(args[1], &tb);
  std::string r = !ta.empty() ? ta : !tb.empty() ? tb : d;
  switch (builtin) {
    case kBuiltinTgt: {
      if (software) {
        EmitSoft(SOFT_TGT, r, a, &b);
        return r;
      }
      std::string p = NewTemp();
      EmitOp(MN_DP3, p, a, b);
      EmitOp(MN_MAD, r, "-" + p, b, a);
      return r;
    }
    case kBuiltinMax: case kBuiltinMin:
      if (software) EmitSoft(builtin == kBuiltinMax ? SOFT_MAX : SOFT_MIN, r, a, &b);
      else EmitOp(builtin == kBuiltinMax ? MN_MAX : MN_MIN, r, a, b);
      return r;
    case kBuiltinEquation:
      if (software) {
        EmitSoft(SOFT_EQUATION, r, a, &b);
        return r;
      }
      if (HasSuffix(r)) {
        Fail("equation needs a whole register to write");
        return d;
      }
      if (SameRegister(r, a)) r = NewTemp();  // a is read again after the dot product
      EmitOp(MN_DP3, r, a, Negate(b));
      EmitOp(MN_MOV, r + ".xyz", a);
      return r;
    default: {  // plane
      if (software) {
        EmitSoft(SOFT_PLANE, r, a, &b);
        return r;
      }
      std::string p = NewTemp();
      EmitOp(MN_MOV, p, a);
      EmitOp(MN_MOV, p + ".w", Component(ResolveOperand("trigo_cst"), "z"));
      EmitOp(MN_DP4, r, p, b);
      return r;
    }
  }
}

void CShaderCompiler::EmitSeries(int builtin, const std::string& x, const std::string& out) {
  if (builtin == kBuiltinFloor) {
    EmitFloor(x, out);
    return;
  }
  if (builtin == kBuiltinSin || builtin == kBuiltinCos) {
    EmitSine(x, out, builtin == kBuiltinCos);
    return;
  }
  bool whole = !HasSuffix(out);
  if (builtin == kBuiltinTan) {
    // tan = sin / cos, from the two folded series.
    std::string sine = NewTemp();
    int saved = scratchTemps_;
    EmitSine(x, sine, false);
    scratchTemps_ = saved;
    std::string cosine = NewTemp();
    EmitSine(x, cosine, true);
    EmitOp(MN_RCP, cosine, cosine + ".w");
    EmitOp(MN_MUL, out, sine, cosine);
    return;
  }
  // atan, asin and acos: x + k1 x^3 + k2 x^5 + k3 x^7 with the coefficients of one constant.
  std::string t = NewTemp();
  std::string k = ResolveOperand(builtin == kBuiltinAtan ? "trigo_cst4" : "trigo_cst5");
  EmitOp(MN_MOV, Component(t, "x"), WithComponent(x, 'x'));
  EmitOp(MN_MUL, Component(t, "y"), Component(t, "x"), Component(t, "x"));
  EmitOp(MN_MUL, Component(t, "z"), Component(t, "y"), Component(t, "x"));
  EmitOp(MN_MUL, Component(t, "w"), Component(t, "z"), Component(t, "y"));
  EmitOp(MN_MUL, Component(t, "y"), Component(t, "w"), Component(t, "y"));
  EmitOp(MN_MAD, Component(t, "x"), Component(k, "x"), Component(t, "z"), Component(t, "x"));
  EmitOp(MN_MAD, Component(t, "x"), Component(k, "y"), Component(t, "w"), Component(t, "x"));
  if (builtin == kBuiltinAcos) {
    EmitOp(MN_MAD, Component(t, "x"), Component(k, "z"), Component(t, "y"), Component(t, "x"));
    std::string halfPi = Component(ResolveOperand("trigo_cst"), "y");
    EmitOp(MN_ADD, whole ? Component(out, "x") : out, halfPi, "-" + Component(t, "x"));
  } else {
    EmitOp(MN_MAD, whole ? Component(out, "x") : out, Component(k, "z"), Component(t, "y"), Component(t, "x"));
  }
  if (whole) EmitOp(MN_MOV, Component(out, "yzw"), Component(out, "x"));
}

void CShaderCompiler::EmitSine(const std::string& x, const std::string& out, bool cosine) {
  std::string t = NewTemp(), u = NewTemp();
  std::string m = ResolveOperand("trigo_mod");
  std::string c = ResolveOperand("trigo_cst");
  std::string c2 = ResolveOperand("trigo_cst2");
  auto T = [&](const char* s) { return Component(t, s); };
  auto U = [&](const char* s) { return Component(u, s); };
  auto M = [&](const char* s) { return Component(m, s); };
  auto C = [&](const char* s) { return Component(c, s); };
  // The angle reduced into [-pi, pi): the fraction of (x + pi) / 2pi, times 2pi, minus pi.
  EmitOp(MN_ADD, U("x"), WithComponent(x, 'x'), M(cosine ? "w" : "x"));
  EmitOp(MN_MUL, U("x"), U("x"), M("y"));
  EmitOp(MN_EXPP, T("y"), U("x"));
  EmitOp(MN_MAD, U("w"), T("y"), M("z"), "-" + M("x"));
  // |a|, then the angle folded into [0, pi/2], then the sign of a.
  EmitOp(MN_SGE, U("x"), U("w"), C("x"));
  EmitOp(MN_ADD, T("y"), C("z"), "-" + U("x"));
  EmitOp(MN_MUL, T("x"), U("w"), U("x"));
  EmitOp(MN_MAD, T("x"), "-" + U("w"), T("y"), T("x"));
  EmitOp(MN_SGE, T("y"), T("x"), C("y"));
  EmitOp(MN_ADD, T("z"), C("w"), "-" + T("x"));
  EmitOp(MN_ADD, T("w"), C("z"), "-" + T("y"));
  EmitOp(MN_MUL, U("y"), T("x"), T("w"));
  EmitOp(MN_MAD, U("y"), T("z"), T("y"), U("y"));
  EmitOp(MN_SLT, U("z"), U("w"), C("x"));
  EmitOp(MN_ADD, U("x"), U("x"), "-" + U("z"));
  // b - b^3/6 + b^5/120 of the folded angle b.
  EmitOp(MN_MUL, T("x"), U("y"), U("y"));
  EmitOp(MN_MUL, T("y"), T("x"), U("y"));
  EmitOp(MN_MUL, T("z"), T("x"), T("y"));
  EmitOp(MN_MAD, T("x"), "-" + T("y"), Component(c2, "x"), U("y"));
  EmitOp(MN_MAD, T("x"), T("z"), Component(c2, "y"), T("x"));
  if (HasSuffix(out)) {
    EmitOp(MN_MUL, out, U("x"), T("x"));
    return;
  }
  EmitOp(MN_MUL, Component(out, "x"), U("x"), T("x"));
  EmitOp(MN_MOV, Component(out, "yzw"), Component(out, "x"));
}

void CShaderCompiler::EmitFloor(const std::string& x, const std::string& out) {
  // Each component is the value minus its fraction (the y result of expp).
  std::string t = NewTemp();
  operand_text::OperandParts source = SplitOperand(x), destination = SplitOperand(out);
  std::string swizzle = operand_text::ExpandedSwizzle(source.suffix);
  std::string components = destination.suffix.empty() ? "xyzw" : destination.suffix.substr(1);
  const std::string letters = "xyzw", colours = "rgba";
  for (char component : components) {
    size_t position = letters.find(component);
    if (position == std::string::npos) position = colours.find(component);
    std::string value = source.sign + source.base + "." + swizzle[position];
    EmitOp(MN_EXPP, Component(t, "y"), value);
    EmitOp(MN_ADD, destination.base + "." + component, "-" + Component(t, "y"), value);
  }
}
