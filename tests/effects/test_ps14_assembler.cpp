// ps.1.4 assembler: the forms the built-in effects and the shader compiler write, and refusals.
#include <gtest/gtest.h>

#include "platform/gfx/ps14_program.h"

namespace {

using d3d8::AssemblePs14;
using d3d8::Ps14File;
using d3d8::Ps14Opcode;
using d3d8::Ps14Program;

// One listing touches every field checked below. The version line, def and phase leave no
// instruction behind, so the nine lines give six entries in p.code, in source order: texld,
// texcrd, dp3, texld, mul, lrp.
TEST(Ps14Assembler, ReadsPhasesModifiersAndCoIssue) {
  Ps14Program p;
  std::string error;
  ASSERT_TRUE(AssemblePs14(
      "ps.1.4\n"
      "def  c0, 0.5,0.25,-1.0f,1\n"
      "texld r0, t0\n"
      "texcrd r1.rgb, t1.xyz\n"
      "dp3_x2 r2, r0_bias, -r1_bias\n"
      "phase\n"
      "texld r3, r2\n"
      "mul_x4_sat r0.rgb, 1-r3, c0.b\n"
      "+lrp_sat r0.a, r2_bx2.a, v0, -v1_x2\n",
      &p, &error))
      << error;
  // An ASSERT, since the lines below index p.code up to 5 and would read past the end of a shorter
  // vector.
  ASSERT_EQ(p.code.size(), 6u);
  EXPECT_TRUE(p.hasPhase);
  // Bit n marks a defined cn; only c0 is defined here, so the mask is 1 << 0.
  EXPECT_EQ(p.definedMask, 1);
  EXPECT_FLOAT_EQ(p.defined[0][2], -1.0f);
  EXPECT_EQ(p.code[0].phase, 1);
  // Mask bits run r, g, b, a from bit 0, so .rgb is 0x7 and the lone .a of the lrp below is 0x8.
  EXPECT_EQ(p.code[1].mask, 0x7);
  const auto& dp3 = p.code[2];
  EXPECT_FLOAT_EQ(dp3.scale, 2.0f);
  EXPECT_TRUE(dp3.src[0].bias);
  EXPECT_TRUE(dp3.src[1].bias && dp3.src[1].negate);
  EXPECT_EQ(p.code[3].phase, 2);
  // A temporary as the coordinate source is a dependent read, accepted here because the phase
  // marker precedes it.
  EXPECT_EQ(p.code[3].src[0].file, Ps14File::Temp);
  const auto& mul = p.code[4];
  EXPECT_TRUE(mul.saturate);
  // A suffix chain is split: _x4 ends up in scale and _sat in saturate, independently of each
  // other.
  EXPECT_FLOAT_EQ(mul.scale, 4.0f);
  EXPECT_TRUE(mul.src[0].invert);
  // replicate holds the index of the selected component: b is 2, and the .a of the lrp is 3.
  EXPECT_EQ(mul.src[1].replicate, 2);
  const auto& lrp = p.code[5];
  // The leading + pairs this instruction with the mul before it; the pair is accepted because .rgb
  // and .a do not overlap.
  EXPECT_TRUE(lrp.coissued);
  EXPECT_EQ(lrp.mask, 0x8);
  EXPECT_TRUE(lrp.src[0].signedScale);
  EXPECT_EQ(lrp.src[0].replicate, 3);
  EXPECT_EQ(lrp.src[1].file, Ps14File::Color);
  EXPECT_TRUE(lrp.src[2].times2 && lrp.src[2].negate);
}

// Instructions count as phase 2 unless a phase marker follows them, so code that looks at the
// phase can treat a listing without a marker like the second half of one that has it.
TEST(Ps14Assembler, WithoutPhaseEverythingIsTheLastPhase) {
  Ps14Program p;
  std::string error;
  ASSERT_TRUE(AssemblePs14("ps.1.4\ntexld r1, t1\nmul r0, r1, v0\n", &p, &error)) << error;
  EXPECT_EQ(p.code[0].phase, 2);
  EXPECT_EQ(p.code[1].phase, 2);
}

// Each row breaks one rule, and its reason is a fragment that the error must contain, so a listing
// refused for some other cause still fails the test.
TEST(Ps14Assembler, RefusesWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"texld r0, t0", "ps.1.4"},
      {"ps.1.4\ntexld r6, t0", "destination"},
      {"ps.1.4\ntexld r0, t6", "coordinates"},
      {"ps.1.4\ntexld r0, r1", "coordinates"},  // a dependent read needs the phase marker
      {"ps.1.4\ntexld r0, v0", "coordinates"},
      {"ps.1.4\ntexld_x2 r0, t0", "modifier"},
      {"ps.1.4\ntexld r0.rgb, t0", "mask"},
      {"ps.1.4\nmov r0, t0", "texld and texcrd"},
      {"ps.1.4\nmov r0, c8", "bad register"},
      {"ps.1.4\nmov c0, r0", "destination"},
      {"ps.1.4\nmov r0, r1_bx3", "modifier"},
      {"ps.1.4\nmov r0, r1_bias_bx2", "modifier"},
      {"ps.1.4\nmov r0, 1-r1_bias", "1-x"},
      {"ps.1.4\nmov r0, r1.rg", "selector"},
      {"ps.1.4\nmov_x3 r0, r1", "instruction modifier"},
      {"ps.1.4\nmov_x2_x4 r0, r1", "instruction modifier"},
      {"ps.1.4\nmov r0.ar, r1", "destination"},
      {"ps.1.4\nmov r0, v0\nphase\nmov r0, r1", "after the phase"},
      {"ps.1.4\nphase\nphase", "phase"},
      {"ps.1.4\nmov r0, r1\ndef c0, 1, 1, 1, 1", "def"},
      {"ps.1.4\ndef c0, 1, 1, 1", "def"},
      {"ps.1.4\ndef c0, 1, x, 1, 1", "number"},
      {"ps.1.4\n+mov r0, r1", "pairs"},
      {"ps.1.4\nmov r0.rgb, r1\n+mov r0.b, r2", "distinct"},
      {"ps.1.4\nbem r0, r1, r2", "unknown instruction"},
      {"ps.1.4\nmad r0, r1, r2", "operands"},
  };
  for (const Case& c : cases) {
    // A fresh program and error for each row keep one refusal's text from satisfying the next row.
    Ps14Program program;
    std::string error;
    EXPECT_FALSE(AssemblePs14(c.text, &program, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
