// vs.1.1 interpreter: each rule that the GPU translation must share, checked on hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/gfx/vs11_interpreter.h"

namespace {

using d3d8::Vs11Output;

// Inputs and constants start at zero, and a test sets only those it needs. Temporaries cannot be
// seen from outside, so the listings move results to an output register before checking them.
struct Machine {
  float input[d3d8::kVs11Inputs][4] = {};
  float constants[d3d8::kVs11Constants][4] = {};
  Vs11Output out;

  // Returns void because ASSERT_TRUE requires it. A refused listing ends Exec but not the calling
  // test, whose checks then run against the start values of out.
  void Exec(const std::string& body) {
    d3d8::Vs11Program program;
    std::string error;
    ASSERT_TRUE(d3d8::AssembleVs11("vs.1.1\n" + body, &program, &error)) << error;
    d3d8::RunVs11(program, input, constants, &out);
  }
};

void Set(float* v, float x, float y, float z, float w) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
}

// The do/while wrapper makes the four checks one statement, and each check names its component on
// failure.
#define EXPECT_VEC4(v, x, y, z, w)       \
  do {                                   \
    EXPECT_FLOAT_EQ((v)[0], x) << "x";   \
    EXPECT_FLOAT_EQ((v)[1], y) << "y";   \
    EXPECT_FLOAT_EQ((v)[2], z) << "z";   \
    EXPECT_FLOAT_EQ((v)[3], w) << "w";   \
  } while (0)

// v0.w is 64, so rsq without a swizzle gives 1/8 and rcp gives 1/64, while .y selects 16 and gives
// 1/4. A single result fills all the components that the mask lets through. log works on the
// magnitude, so -64 gives 6.
TEST(Vs11Interpreter, ScalarInstructionsReadWUnlessASwizzleSaysOtherwise) {
  Machine r;
  Set(r.input[0], 4, 16, 0.25f, 64);
  r.Exec("rsq oT0, v0\nrsq oT1, v0.y\nrcp oT2, v0\nrcp oT3.x, v0.z\nexp oT4, v0.z\nlog oT5, -v0\n");
  EXPECT_VEC4(r.out.texCoord[0], 0.125f, 0.125f, 0.125f, 0.125f);
  EXPECT_VEC4(r.out.texCoord[1], 0.25f, 0.25f, 0.25f, 0.25f);
  EXPECT_FLOAT_EQ(r.out.texCoord[2][0], 1.0f / 64);
  EXPECT_VEC4(r.out.texCoord[3], 4, 0, 0, 1);  // unmasked components keep the start value
  EXPECT_FLOAT_EQ(r.out.texCoord[4][1], std::exp2(0.25f));
  EXPECT_FLOAT_EQ(r.out.texCoord[5][3], 6.0f);  // log of |-64|
}

// 2.75 splits into 2 and 0.75: x is 2^2 = 4, y the fraction, z the full power 2^2.75 and w is 1.
TEST(Vs11Interpreter, ExppSplitsWholeAndFraction) {
  Machine r;
  Set(r.input[0], 0, 0, 0, 2.75f);
  r.Exec("expp r0, v0\nmov oT0, r0\n");
  EXPECT_VEC4(r.out.texCoord[0], 4, 0.75f, std::exp2(2.75f), 1);
}

// The specular term of the first vertex is 0.25 squared, 0.0625. The input's z of 9 must have no
// influence.
TEST(Vs11Interpreter, LitFollowsTheLightingRule) {
  Machine r;
  Set(r.input[0], 0.5f, 0.25f, 9, 2);    // lit: N.L 0.5, N.H 0.25, power 2
  Set(r.input[1], -0.5f, 0.25f, 0, 2);   // facing away: no diffuse, no specular
  Set(r.input[2], 0.5f, -0.25f, 0, -3);  // N.H <= 0: no specular whatever the power
  r.Exec("lit oT0, v0\nlit oT1, v1\nlit oT2, v2\n");
  EXPECT_VEC4(r.out.texCoord[0], 1, 0.5f, 0.0625f, 1);
  EXPECT_VEC4(r.out.texCoord[1], 1, 0, 0, 1);
  EXPECT_VEC4(r.out.texCoord[2], 1, 0.5f, 0, 1);
}

// The rows are the identity except that c4.w is 10, so m4x4 gives x = 1 + 10 * 1 = 11. m3x3
// ignores that column and x stays 1; its w is the 1 which the mov of v0.wwww put there beforehand.
TEST(Vs11Interpreter, MatrixInstructionsUseConsecutiveRowsAndM3x3KeepsW) {
  Machine r;
  Set(r.input[0], 1, 2, 3, 1);
  for (int row = 0; row < 4; ++row) Set(r.constants[4 + row], row == 0, row == 1, row == 2, row == 3);
  r.constants[4][3] = 10;  // x picks up 10 * w
  r.Exec("mov r1, c4\nm4x4 oPos, v0, c4\nmov r0, v0.wwww\nm3x3 r0, v0, c4\nmov oT0, r0\n");
  EXPECT_VEC4(r.out.position, 11, 2, 3, 1);
  EXPECT_VEC4(r.out.texCoord[0], 1, 2, 3, 1);
}

// Each constant carries its own number in x, so the output tells which register was read: 2 + 10 =
// 12, and -1 + 10 = 9 where truncation would give 10. Its w is 1, so the all-zero results cannot
// come from a constant.
TEST(Vs11Interpreter, AddressRegisterFloorsAndOutOfRangeReadsZero) {
  Machine r;
  for (int i = 0; i < d3d8::kVs11Constants; ++i) Set(r.constants[i], static_cast<float>(i), 0, 0, 1);
  Set(r.input[0], 2.7f, -0.5f, 95.0f, 0);
  r.Exec(
      "mov a0.x, v0.x\nmov oT0, c[a0.x + 10]\n"   // floor(2.7) = 2
      "mov a0.x, v0.y\nmov oT1, c[a0.x + 10]\n"   // floor(-0.5) = -1, not 0
      "mov a0.x, v0.z\nmov oT2, c[a0.x + 1]\n"    // 96: past the end
      "mov a0.x, v0.y\nmov oT3, c[a0.x]\n");      // -1: before the start
  EXPECT_FLOAT_EQ(r.out.texCoord[0][0], 12);
  EXPECT_FLOAT_EQ(r.out.texCoord[1][0], 9);
  EXPECT_VEC4(r.out.texCoord[2], 0, 0, 0, 0);
  EXPECT_VEC4(r.out.texCoord[3], 0, 0, 0, 0);
}

// Converting such a value to an integer is undefined in C++, so it has to be caught before it
// becomes an index. All constants are nonzero, which makes a zero result proof that none of them
// was read.
TEST(Vs11Interpreter, AddressRegisterFromValuesWithoutAnIndexReadsZero) {
  const float kValues[] = {INFINITY, -INFINITY, NAN, 1e30f, -1e30f};
  for (float value : kValues) {
    Machine r;
    for (int i = 0; i < d3d8::kVs11Constants; ++i) Set(r.constants[i], 1, 2, 3, 4);
    Set(r.input[0], value, 0, 0, 0);
    r.Exec("mov a0.x, v0.x\nmov oT0, c[a0.x + 10]\n");
    EXPECT_VEC4(r.out.texCoord[0], 0, 0, 0, 0);
  }
}

// The vectors agree in x and w, which pins down equality: sge gives 1 there and slt gives 0. dp3
// is 1 + 6 + 6 = 13, without the 16 that w would add. In -v0.wzyx the swizzle and the sign both
// apply, and -v1.x puts -1 in every component.
TEST(Vs11Interpreter, ComparisonsSwizzlesAndNegation) {
  Machine r;
  Set(r.input[0], 1, 2, 3, 4);
  Set(r.input[1], 1, 3, 2, 4);
  r.Exec("sge oT0, v0, v1\nslt oT1, v0, v1\nmov oT2, -v0.wzyx\ndp3 oT3, v0, v1\nmax oT4, v0, -v1.x\n");
  EXPECT_VEC4(r.out.texCoord[0], 1, 0, 1, 1);
  EXPECT_VEC4(r.out.texCoord[1], 0, 1, 0, 0);
  EXPECT_VEC4(r.out.texCoord[2], -4, -3, -2, -1);
  EXPECT_VEC4(r.out.texCoord[3], 13, 13, 13, 13);
  EXPECT_VEC4(r.out.texCoord[4], 1, 2, 3, 4);
}

// Only oD1 is written, so the other outputs show what a program leaves when it never touches them.
// oD1 itself is clamped to 0..1: 2 becomes 1 and -1 becomes 0.
TEST(Vs11Interpreter, OutputsStartValuesAndColourClamp) {
  Machine r;
  Set(r.input[0], 2, -1, 0.5f, 1);
  r.Exec("mov oD1, v0\n");
  EXPECT_VEC4(r.out.position, 0, 0, 0, 1);
  EXPECT_VEC4(r.out.color[0], 1, 1, 1, 1);
  EXPECT_VEC4(r.out.color[1], 1, 0, 0.5f, 1);
  EXPECT_VEC4(r.out.texCoord[7], 0, 0, 0, 1);
}

// The matrix swaps x and y of r0 in place. Were x stored before the second row is computed, y
// would come out as 2 instead of 1. The add has the same trap: with x already 3, y would be 3 + 2
// = 5 instead of 1 + 2 = 3.
TEST(Vs11Interpreter, SourcesAreReadBeforeTheDestinationIsWritten) {
  Machine r;
  Set(r.input[0], 1, 2, 3, 4);
  for (int row = 0; row < 4; ++row) Set(r.constants[row], 0, 0, 0, 0);
  Set(r.constants[0], 0, 1, 0, 0);  // x = y
  Set(r.constants[1], 1, 0, 0, 0);  // y = x
  r.Exec("mov r0, v0\nm3x3 r0, r0, c0\nmov oT0, r0\nmov r1, v0\nadd r1, r1.yxzw, r1\nmov oT1, r1\n");
  EXPECT_VEC4(r.out.texCoord[0], 2, 1, 0, 4);
  EXPECT_VEC4(r.out.texCoord[1], 3, 3, 6, 8);
}

}  // namespace
