// Vector and matrix values: products, sums, cross and dot products, methods, and stores
// that only ever write a value of the target's own kind.
#include <gtest/gtest.h>

#include "tests/script/test_host.h"

namespace {
std::vector<float> Floats(ValueCell* cell, int from, int count) {
  return std::vector<float>(cell->floatArray + from, cell->floatArray + from + count);
}

const char kGlobals[] =
    "vector v = {4,5,6};\nvector a;\nvector b;\nvector c;\nvector r;\nvector vs[3];\n"
    "matrix m;\nmatrix i;\nmatrix p = {1,2,3};\nfloat s;\nint n;";

TEST(Vectors, ProductsWithATranslation) {
  CompiledBlock block(LoopScript(kGlobals, "m.Translation(1,2,3);\na=v*m;\nb=m*v;\ni.Id();\np=i*m;"));
  ASSERT_TRUE(block.linked) << block.errors;
  EXPECT_EQ(Floats(block.Global("p"), 0, 16), std::vector<float>(16, 0.0f));  // no initial value
  block.Run("LOOP");
  EXPECT_EQ(Floats(block.Global("a"), 0, 3), (std::vector<float>{5, 7, 9}));
  EXPECT_EQ(Floats(block.Global("b"), 0, 3), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(Floats(block.Global("p"), 0, 16), Floats(block.Global("m"), 0, 16));
}

TEST(Vectors, SumsCrossAndDot) {
  CompiledBlock block(LoopScript(
      kGlobals,
      "a.Init(1,0,0);\nb.Init(0,1,0);\nc=a^b;\ns=a|b;\nr=v-a-b;\nvs[0]=v-a+b;\nvs[1]=-v;\n"
      "vs[2]=2*v+v*0.5;\nn=v|v;"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(Floats(block.Global("c"), 0, 3), (std::vector<float>{0, 0, 1}));
  EXPECT_FLOAT_EQ(block.GlobalFloat("s"), 0.0f);
  EXPECT_EQ(Floats(block.Global("r"), 0, 3), (std::vector<float>{3, 4, 6}));
  EXPECT_EQ(Floats(block.Global("vs"), 0, 9),
            (std::vector<float>{3, 6, 6, -4, -5, -6, 10, 12.5f, 15}));
  EXPECT_EQ(block.GlobalInt("n"), 77);
}

TEST(Vectors, Methods) {
  CompiledBlock block(LoopScript(
      kGlobals,
      "a.Init(7,8);\nb.Id();\nc.Init(1,2,3,4,5);\nm.Scaling(2,3,4);\ni.Rotation(0,0,0);\n"
      "vs[1].Init(1,1,1);\nvs[9].Init(5,5,5);"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(Floats(block.Global("a"), 0, 3), (std::vector<float>{7, 8, 0}));
  EXPECT_EQ(Floats(block.Global("b"), 0, 3), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(Floats(block.Global("c"), 0, 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Floats(block.Global("m"), 0, 16),
            (std::vector<float>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
  std::vector<float> identity(16, 0.0f);
  identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
  EXPECT_EQ(Floats(block.Global("i"), 0, 16), identity);
  EXPECT_EQ(Floats(block.Global("vs"), 0, 6), (std::vector<float>{0, 0, 0, 1, 1, 1}));
}

TEST(Vectors, RotationMatchesItsFormula) {
  CompiledBlock block(LoopScript(kGlobals, "m.Rotation(0,0,1.5707963);\na.Init(1,0,0);\nb=a*m;"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  // row 0 = (cos c, -sin c, 0): x' = x * m11, y' = x * m12.
  std::vector<float> b = Floats(block.Global("b"), 0, 3);
  EXPECT_NEAR(b[0], 0.0f, 1e-6);
  EXPECT_NEAR(b[1], -1.0f, 1e-6);
}

TEST(Vectors, StoresKeepToTheirTarget) {
  CompiledBlock block(LoopScript(
      kGlobals,
      "m.Translation(1,2,3);\nr.Init(9,9,9);\nr=m*m;\ns=v;\nn=m;\nvs[2]=v+a;\nvs[5]=v;\nm=v*m;"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(Floats(block.Global("r"), 0, 3), (std::vector<float>{9, 9, 9}));
  EXPECT_FLOAT_EQ(block.GlobalFloat("s"), 0.0f);
  EXPECT_EQ(block.GlobalInt("n"), 0);
  EXPECT_EQ(Floats(block.Global("vs"), 0, 9), (std::vector<float>{0, 0, 0, 0, 0, 0, 4, 5, 6}));
  EXPECT_FLOAT_EQ(block.Global("m")->floatArray[12], 1.0f);
}

TEST(Vectors, MembersAreScalars) {
  CompiledBlock block(LoopScript(kGlobals, "a.x=v.y*2;\nm.a42=v.z;\nn=m.a42+a.x;"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_FLOAT_EQ(block.Global("a")->floatArray[0], 10.0f);
  EXPECT_FLOAT_EQ(block.Global("m")->floatArray[13], 6.0f);
  EXPECT_EQ(block.GlobalInt("n"), 16);
}

TEST(Vectors, DivisionOfAVectorIsRefused) {
  CompiledBlock block(LoopScript(kGlobals, "a=v/2;\nfoo.Init(1,2,3);\nv.Spin(1);"));
  EXPECT_NE(block.errors.find("bad vector expression"), std::string::npos);
  EXPECT_NE(block.errors.find("unknown method [v.Spin]"), std::string::npos);
  block.Run("LOOP");
  EXPECT_EQ(Floats(block.Global("a"), 0, 3), (std::vector<float>{0, 0, 0}));
}
}  // namespace

// A structure among the values of a memory call or of a method is one tree of its list: the
// program compiles, runs and is freed without freeing it twice.
TEST(Vectors, StructuresAmongTheValuesOfACall) {
  for (const char* body : {"memset(v,3);", "memset(v,3,4);\nmemcpy(a,v,4);\nfree(v);",
                           "a.Init(v,1,2);\nm.Translation(v,v,v);"}) {
    std::unique_ptr<CompiledBlock> block(new CompiledBlock(LoopScript(kGlobals, body)));
    ASSERT_TRUE(block->linked) << body << ": " << block->errors;
    block->Run("LOOP");
    EXPECT_EQ(Floats(block->Global("v"), 0, 3), (std::vector<float>{4, 5, 6})) << body;
    block.reset();
  }
}
