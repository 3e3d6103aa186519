// The built-in functions of the shader-script language, in the order a call is matched:
// a call selects the first name it begins with, so longer names come before their prefixes.
#pragma once

#include <string>

enum Builtin {
  kBuiltinPhase, kBuiltinSample, kBuiltinMulX2, kBuiltinMulX4, kBuiltinMulSat, kBuiltinMul,
  kBuiltinDotSat, kBuiltinDotOfBx2, kBuiltinDotBx2, kBuiltinDot, kBuiltinLerpSat, kBuiltinLerp,
  kBuiltinCoord, kBuiltinRsq, kBuiltinNormalise, kBuiltinNorme, kBuiltinInv, kBuiltinRcp, kBuiltinLit,
  kBuiltinLog2, kBuiltinExp2, kBuiltinAbs, kBuiltinTgt, kBuiltinFloor, kBuiltinAtan, kBuiltinTan,
  kBuiltinAsin, kBuiltinSin, kBuiltinAcos, kBuiltinCos, kBuiltinInterpolation,
  kBuiltinNormalInterpolation, kBuiltinMax, kBuiltinEquation, kBuiltinPlane, kBuiltinMin, kBuiltinSge,
  kBuiltinSlt, kBuiltinCount
};

// The built-in a text begins with, or -1.
int FindBuiltin(const std::string& text);
const char* BuiltinName(int builtin);
