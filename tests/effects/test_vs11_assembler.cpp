// vs.1.1 assembler: what it accepts, how operands are read, and the refusals with their reasons.
#include <gtest/gtest.h>

#include "platform/gfx/vs11_program.h"

namespace {

using d3d8::AssembleVs11;
using d3d8::Vs11File;
using d3d8::Vs11Opcode;
using d3d8::Vs11Program;

// Adds the version line, so callers pass only the instructions. The check is an EXPECT because a
// googletest ASSERT cannot be used in a function that returns a value; after a failure the caller
// still receives the program and carries on.
Vs11Program Assemble(const std::string& body) {
  Vs11Program program;
  std::string error;
  EXPECT_TRUE(AssembleVs11("vs.1.1\n" + body, &program, &error)) << error << "\n" << body;
  return program;
}

// The listing also mixes upper and lower case, leading blanks and both comment styles, none of
// which may change what is read.
TEST(Vs11Assembler, ReadsOperandsModifiersAndRelativeConstants) {
  Vs11Program p = Assemble(
      "  MOV a0.x, r1.y   ; comment\n"
      "mad r0.xz, -c[a0.x + 3].yzxw, v2.w, c[5 + A0.x]  // another\n"
      "dp4 oPos.w, r0, c[a0.x]\n"
      "rsq oT3.y, c[a0.x - 2].x\n");
  ASSERT_EQ(p.code.size(), 4u);
  EXPECT_TRUE(p.usesAddress);
  EXPECT_EQ(p.code[0].dest.file, Vs11File::Address);
  // Swizzle entries are component indices, x = 0 to w = 3, so the first entry of .y is 1.
  EXPECT_EQ(p.code[0].src[0].swizzle[0], 1);

  const auto& mad = p.code[1];
  EXPECT_EQ(mad.op, Vs11Opcode::Mad);
  // x is bit 0 and z is bit 2, together 0x5.
  EXPECT_EQ(mad.dest.mask, 0x5);
  EXPECT_TRUE(mad.src[0].negate);
  EXPECT_TRUE(mad.src[0].relative);
  EXPECT_EQ(mad.src[0].index, 3);
  // The expected string needs its explicit length: the third byte is 0, for x, and a plain literal
  // would end there.
  EXPECT_EQ(std::string(mad.src[0].swizzle, mad.src[0].swizzle + 4), std::string("\1\2\0\3", 4));
  EXPECT_EQ(std::string(mad.src[1].swizzle, mad.src[1].swizzle + 4), std::string("\3\3\3\3", 4));
  EXPECT_TRUE(mad.src[2].relative);
  // The offset may stand on either side of a0.x; 5 + A0.x gives the same index as a0.x + 5 would.
  EXPECT_EQ(mad.src[2].index, 5);
  EXPECT_EQ(p.code[2].src[1].index, 0);
  // With a0.x in the brackets a negative offset is accepted, as the final index is known only at
  // run time.
  EXPECT_EQ(p.code[3].src[0].index, -2);
  EXPECT_TRUE(p.positionWritten);
  EXPECT_EQ(p.texCoordsWritten, 1u << 3);
  // Only v2 is read as an input; r1, r0 and the constants leave no bit here.
  EXPECT_EQ(p.inputsRead, 1u << 2);
}

// .xy is stored as x, y, y, y, so code that uses the swizzle finds four entries filled in.
TEST(Vs11Assembler, ShortSwizzleRepeatsItsLastComponent) {
  Vs11Program p = Assemble("mov r0, v0.xy\n");
  EXPECT_EQ(std::string(p.code[0].src[0].swizzle, p.code[0].src[0].swizzle + 4), std::string("\0\1\1\1", 4));
}

// m3x3 takes three rows starting at its second source, so v4 stands for v4, v5 and v6, and with v3
// as the vector and v0 from the m4x4 five bits are set. The destination r1 has no mask in the
// source but gets 0x7, which leaves its w untouched.
TEST(Vs11Assembler, MatrixRowsCountAsInputsAndM3x3MasksW) {
  Vs11Program p = Assemble("m3x3 r1, v3, v4\nm4x4 oPos, v0, c4\n");
  EXPECT_EQ(p.code[0].dest.mask, 0x7);
  EXPECT_EQ(p.inputsRead, (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | 1u);
}

// The range rows use the first number past the end, such as r12, v16 and c96. The row with c93 is
// the same limit for a matrix: m4x4 needs c93 to c96, one too many.
TEST(Vs11Assembler, RefusesWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"mov r0, v0", "vs.1.1"},                         // no version line
      {"vs.1.1\nfoo r0, v0", "unknown instruction"},
      {"vs.1.1\nmov r0", "operands"},
      {"vs.1.1\nmov r0, v0, v1", "operands"},
      {"vs.1.1\nmov r0,", "empty operand"},
      {"vs.1.1\nmov r12, v0", "out of range"},
      {"vs.1.1\nmov r0, v16", "out of range"},
      {"vs.1.1\nmov r0, c96", "out of range"},
      {"vs.1.1\nmov r0, c[96]", "constant index"},
      {"vs.1.1\nmov oT8, v0", "out of range"},
      {"vs.1.1\nmov oD2, v0", "out of range"},
      {"vs.1.1\nmov r0, oPos", "cannot be read"},
      {"vs.1.1\nmov v0, r0", "cannot be written"},
      {"vs.1.1\nmov c0, r0", "cannot be written"},
      {"vs.1.1\nmov r0.yx, v0", "write mask"},
      {"vs.1.1\nmov r0.xx, v0", "write mask"},
      {"vs.1.1\nmov r0, v0.xyzwx", "swizzle"},
      {"vs.1.1\nmov r0, v0.q", "swizzle"},
      {"vs.1.1\nadd a0.x, v0, v1", "a0"},
      {"vs.1.1\nmov a0.y, v0", "a0"},
      {"vs.1.1\nmov r0, c[a0.x + 1]", "before a0.x"},
      {"vs.1.1\nmov a0.x, v0\nmov r0, c[a0.y + 1]", "constant index"},
      {"vs.1.1\nmov a0.x, v0\nmov r0, c[a0.x * 2]", "constant index"},
      {"vs.1.1\nm4x4 r0, v0, c93", "matrix rows"},
      {"vs.1.1\nm4x4 r0, v0, -c0", "modifier"},
      {"vs.1.1\ndcl_position v0", "unknown instruction"},
      {"vs.1.1\nmov r0, v", "out of range"},
  };
  for (const Case& c : cases) {
    Vs11Program program;
    std::string error;
    EXPECT_FALSE(AssembleVs11(c.text, &program, &error)) << c.text;
    // The listing and the actual message are printed together, so a changed wording can be told
    // from a wrong refusal.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
