// CPU interpreter of vs.1.1 programs: the reference that the translated GPU programs are measured
// against, and the vertex stage wherever a program must run without a GPU.
//
// Rules it follows (the translator keeps the same ones):
// - rsq, rcp, exp, log and expp read the w component of their swizzled source (.x reads x);
// - m3x3 writes x, y, z only; m4x4 and m3x3 read consecutive registers from the matrix operand;
// - mov a0.x, s loads floor(s.x); c[a0.x + n] outside c0..c95 reads (0, 0, 0, 0);
// - registers start at (0, 0, 0, 0); unwritten outputs are oPos (0, 0, 0, 1), oD0 (1, 1, 1, 1),
//   oD1 (0, 0, 0, 0), oTn (0, 0, 0, 1);
// - oD0 and oD1 leave the program clamped to [0, 1], as the rasterizer receives them.
#pragma once

#include "platform/gfx/vs11_program.h"

namespace d3d8 {

struct Vs11Output {
  float position[4];
  float color[kVs11Colors][4];
  float texCoord[kVs11TexCoords][4];
};

void RunVs11(const Vs11Program& program, const float input[kVs11Inputs][4],
             const float constants[kVs11Constants][4], Vs11Output* out);

}  // namespace d3d8
