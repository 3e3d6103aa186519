// The software vertex program record by record: source rules (vector, scalar, raw), masks,
// each operation's result, indexed constants, and operands that name no storage.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "lib3d/shader/soft_vertex_program.h"

namespace {

struct V {
  float x, y, z, w;
};

class SoftProgram : public ::testing::Test {
 protected:
  std::unique_ptr<CSoftVertexProgram> program_ = std::make_unique<CSoftVertexProgram>();

  void Constant(int reg, V v) { program_->LoadSoftConstant(reg, v.x, v.y, v.z, v.w); }
  void Append(int op, const char* d, const char* a, const char* b = nullptr) {
    std::string error, second = b ? b : "";
    ASSERT_TRUE(program_->AppendSoftInstruction(op, d, a, b ? &second : nullptr, &error)) << error;
  }
  V Get(const char* reg) {
    const float* r = program_->Register(reg);
    return r ? V{r[0], r[1], r[2], r[3]} : V{-99, -99, -99, -99};
  }
  // One operation on constants c1 (and c2) into r0, which starts at (7, 7, 7, 7).
  V Run(int op, const char* dest, V a, const char* aText, V b = {0, 0, 0, 0}, const char* bText = nullptr) {
    program_ = std::make_unique<CSoftVertexProgram>();
    Constant(1, a);
    Constant(2, b);
    Constant(9, {7, 7, 7, 7});
    Append(SOFT_MOV, "r0", "c9");
    Append(op, dest, aText, bText);
    program_->Run();
    return Get("r0");
  }
};

void ExpectV(V actual, V expected, const char* what) {
  const float* a = &actual.x;
  const float* e = &expected.x;
  for (int c = 0; c < 4; ++c) {
    if (std::isnan(e[c])) EXPECT_TRUE(std::isnan(a[c])) << what;
    else EXPECT_FLOAT_EQ(a[c], e[c]) << what << " component " << "xyzw"[c];
  }
}

TEST_F(SoftProgram, OperationsComputeTheirResults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int op;
    const char* dest;
    V a;
    const char* aText;
    V b;
    const char* bText;
    V expected;
  } cases[] = {
      {"MOV replicates one component", SOFT_MOV, "r0", {1, 2, 3, 4}, "c1.y", {}, nullptr, {2, 2, 2, 2}},
      {"ADD takes two components unchanged", SOFT_ADD, "r0", {1, 2, 3, 4}, "c1.xy", {10, 20, 30, 40}, "c2", {11, 22, 33, 44}},
      {"SUB", SOFT_SUB, "r0", {1, 2, 3, 4}, "c1", {1, 1, 1, 1}, "c2.w", {0, 1, 2, 3}},
      {"MUL", SOFT_MUL, "r0", {1, 2, 3, 4}, "c1", {2, 3, 4, 5}, "c2", {2, 6, 12, 20}},
      {"only w of the destination changes", SOFT_MUL, "r0.w", {1, 2, 3, 4}, "c1", {2, 3, 4, 5}, "c2", {7, 7, 7, 20}},
      {"RCP of c1.x divides by w", SOFT_RCP, "r0", {3, 0, 0, 4}, "c1.x", {}, nullptr, {0.25f, 0.25f, 0.25f, 0.25f}},
      {"RSQ of a negative w", SOFT_RSQ, "r0", {0, 0, 0, -4}, "c1", {}, nullptr, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"SGE and NaN", SOFT_SGE, "r0", {1, 2, nan, 4}, "c1", {1, 3, 0, 3}, "c2", {1, 0, 0, 1}},
      {"SLT", SOFT_SLT, "r0", {1, 2, 3, 4}, "c1", {1, 3, 0, 5}, "c2", {0, 1, 0, 1}},
      {"CROSS", SOFT_CROSS, "r0", {1, 0, 0, 5}, "c1", {0, 1, 0, 5}, "c2", {0, 0, 1, 0}},
      {"MAX keeps b when equal or NaN", SOFT_MAX, "r0", {1, 5, nan, 2}, "c1", {3, 4, 1, 2}, "c2", {3, 5, 1, 2}},
      {"MIN keeps b when equal or NaN", SOFT_MIN, "r0", {1, 5, nan, 2}, "c1", {3, 4, 1, 2}, "c2", {1, 4, 1, 2}},
      {"DP3", SOFT_DP3, "r0.x", {1, 2, 3, 100}, "c1", {4, 5, 6, 100}, "c2", {32, 7, 7, 7}},
      {"SIN of c1.xz takes z", SOFT_SIN, "r0", {0, 0, 0.5f, 0}, "c1.xz", {}, nullptr, {std::sin(0.5f), std::sin(0.5f), std::sin(0.5f), std::sin(0.5f)}},
      {"COS of a full mask takes x", SOFT_COS, "r0", {0.25f, 9, 9, 9}, "c1", {}, nullptr, {std::cos(0.25f), std::cos(0.25f), std::cos(0.25f), std::cos(0.25f)}},
      {"ATAN", SOFT_ATAN, "r0.y", {9, 1, 9, 9}, "c1.y", {}, nullptr, {7, std::atan(1.0f), 7, 7}},
      {"EXP of w 3", SOFT_EXP, "r0", {0, 0, 0, 3}, "c1", {}, nullptr, {8, 8, 8, 8}},
      {"LOG of w 0", SOFT_LOG, "r0", {0, 0, 0, 0}, "c1", {}, nullptr, {-1e9f, -1e9f, -1e9f, -1e9f}},
      {"LOG of w -8", SOFT_LOG, "r0", {0, 0, 0, -8}, "c1", {}, nullptr, {3, 3, 3, 3}},
      {"TGT", SOFT_TGT, "r0", {1, 2, 3, 9}, "c1", {0, 0, 1, 9}, "c2", {1, 2, 0, 0}},
      {"FLOOR is a true floor", SOFT_FLOOR, "r0", {-1.5f, 1.5f, 2.99f, -0.2f}, "c1", {}, nullptr, {-2, 1, 2, -1}},
      {"LIT lit", SOFT_LIT, "r0", {0.5f, 0.25f, 0, 2}, "c1", {}, nullptr, {1, 0.5f, 0.0625f, 1}},
      {"LIT from behind", SOFT_LIT, "r0", {-1, 0.5f, 0, 2}, "c1", {}, nullptr, {1, 0, 0, 1}},
      {"LIT clamps its power", SOFT_LIT, "r0", {1, 0.99f, 0, 300}, "c1", {}, nullptr, {1, 1, std::pow(0.99f, 127.9961f), 1}},
      {"PLANE writes all four", SOFT_PLANE, "r0.x", {1, 2, 3, 9}, "c1", {4, 5, 6, 7}, "c2", {39, 39, 39, 39}},
      {"EQUATION", SOFT_EQUATION, "r0", {0, 1, 0, 9}, "c1", {5, 2, 9, 9}, "c2", {0, 1, 0, -2}},
      {"ABS writes all four", SOFT_ABS, "r0.z", {-2, 3, -0.5f, 0}, "c1", {}, nullptr, {2, 3, 0.5f, 0}},
  };
  for (const Case& c : cases) ExpectV(Run(c.op, c.dest, c.a, c.aText, c.b, c.bText), c.expected, c.what);
}

TEST_F(SoftProgram, MatricesAreRowVectorProductsAndStartAsTheIdentity) {
  Constant(8, {1, 2, 3, 4});
  Append(SOFT_M4X4, "r1", "c8", "c0");
  const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  program_->SetMatrix(4, m);
  Append(SOFT_M4X4, "r2", "c8", "c4");
  Append(SOFT_M3X3, "r3", "c8", "c4");
  program_->Run();
  ExpectV(Get("r1"), {1, 2, 3, 4}, "identity");
  ExpectV(Get("r2"), {90, 100, 110, 120}, "m4x4");
  ExpectV(Get("r3"), {38, 44, 50, 0}, "m3x3");
}

TEST_F(SoftProgram, IndexedConstantsReadFromTheAddressRegister) {
  Constant(0, {0, 0, 0, 0});
  for (int k = 0; k < 4; ++k) Constant(10 + k, {float(k), float(k * 10), 0, 0});
  program_->SetInput(0, 2.7f, 0, 0, 0);
  Append(SOFT_MOV, "a0.x", "v0.x");
  Append(SOFT_MOV, "r0", "c[10+a0.x]");
  Append(SOFT_ADD, "r1", "c10", "c[11+a0.x].y");
  Append(SOFT_MOV, "r2", "c[127+a0.x]");  // past the constants: zeros
  program_->Run();
  ExpectV(Get("r0"), {2, 20, 0, 0}, "c[10+2]");
  ExpectV(Get("r1"), {30, 30, 30, 30}, "c10 + c13.y");
  ExpectV(Get("r2"), {0, 0, 0, 0}, "outside");
}

TEST_F(SoftProgram, OperandsWithoutStorageAreRefused) {
  Constant(1, {1, 1, 1, 1});
  struct Case {
    int op;
    const char* dest;
    const char* a;
    const char* b;
  } cases[] = {
      {SOFT_MOV, "oT3", "c1", nullptr},     {SOFT_MOV, "r0", "-c1", nullptr},   {SOFT_MOV, "r0", "1-c1", nullptr},
      {SOFT_MOV, "r0", "c5", nullptr},      {SOFT_MOV, "r12", "c1", nullptr},   {SOFT_MOV, "r0", "c128", nullptr},
      {SOFT_MOV, "r0", "v10", nullptr},     {SOFT_MOV, "c1", "r0", nullptr},    {SOFT_MOV, "r0", "r0.q", nullptr},
      {SOFT_MOV, "r0", "c1.", nullptr},     {SOFT_ADD, "r0", "c1", nullptr},    {SOFT_MOV, "r0", "c1", "c1"},
      {SOFT_M4X4, "r0", "c1", "r2"},        {SOFT_ADD, "r0", "c[1+a0.x]", "c[2+a0.x]"},
      {SOFT_MOV, "r0", "c[x+a0.x]", nullptr}, {SOFT_MOV, "r0", "q7", nullptr},  {SOFT_OP_COUNT, "r0", "c1", nullptr},
  };
  for (const Case& c : cases) {
    std::string error, second = c.b ? c.b : "";
    EXPECT_FALSE(program_->AppendSoftInstruction(c.op, c.dest, c.a, c.b ? &second : nullptr, &error))
        << c.dest << " " << c.a;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(program_->InstructionCount(), 0);
  for (int i = 0; i < CSoftVertexProgram::kMaxInstructions; ++i) Append(SOFT_MOV, "r0", "c1");
  std::string error;
  EXPECT_FALSE(program_->AppendSoftInstruction(SOFT_MOV, "r0", "c1", nullptr, &error));
  EXPECT_NE(error.find("128"), std::string::npos);
}

}  // namespace
