// Names and calls: shadowing, recursion, script functions hiding built-ins, built-ins called
// with fewer or more arguments, texts, structures passed by reference, checked indexes.
#include <gtest/gtest.h>

#include "tests/script/test_host.h"

namespace {
class Names : public ::testing::Test {
 protected:
  void SetUp() override { TestHost::Reset(); }
};

TEST_F(Names, LocalsAndParametersHideGlobals) {
  CompiledBlock block(LoopScript("int v = 1;\nint s[3]={1,2,3};\nint r;",
                                 "int s[3]={10,20,30};\nr=s[1]+s[2]+get(100)*1000;",
                                 "int get(int v)\n{\nreturn v;\n}"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("r"), 100050);
}

TEST_F(Names, RecursionBindsArgumentsBeforeTheCall) {
  CompiledBlock block(LoopScript(
      "int r;\nint kept;",
      "r=depth(5);\nkept=keep(3);",
      "int depth(int n)\n{\nif (n==0)\nreturn 0;\nreturn depth(n-1)+1;\n}\n"
      "int keep(int n)\n{\nint k;\nk=n;\nif (n>0)\nkeep(n-1);\nreturn k;\n}"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("r"), 5);
  // A function's locals belong to the function: the inner runs leave k at 0.
  EXPECT_EQ(block.GlobalInt("kept"), 0);
}

TEST_F(Names, ScriptFunctionHidesABuiltin) {
  CompiledBlock block(LoopScript("int r;", "r=printDec(1);\nprintDec(2);",
                                 "int printDec(int v)\n{\nreturn v+1000;\n}"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("r"), 1001);
  EXPECT_TRUE(TestHost::Calls().empty());
}

TEST_F(Names, BuiltinsWithFewerOrMoreArguments) {
  CompiledBlock block(LoopScript("int r;", "pair(5);\npair(1,2,3);\nprobe(7);\nbadlist(4);\n"
                                           "noargs();\nr=noargs()+pair(2,3);\nbreak();"));
  ASSERT_TRUE(block.linked) << block.errors;
  TestHost::Results()["pair"] = [](const HostCall& call) { return call.ints[0] * call.ints[1]; };
  block.Run("LOOP");
  std::vector<HostCall> pairs = TestHost::CallsOf("pair");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].ints, (std::vector<int>{5, 0}));
  EXPECT_EQ(pairs[1].ints, (std::vector<int>{1, 2}));
  std::vector<HostCall> probe = TestHost::CallsOf("probe");
  ASSERT_EQ(probe.size(), 1u);
  EXPECT_EQ(probe[0].ints[0], 7);
  for (int k = 1; k < 16; ++k) {
    EXPECT_EQ(probe[0].ints[k], 0);
    EXPECT_EQ(probe[0].floats[k], 0.0f);
    EXPECT_EQ(probe[0].texts[k], "");
  }
  EXPECT_EQ(TestHost::CallsOf("badlist").size(), 1u);
  EXPECT_EQ(TestHost::CallsOf("break").size(), 1u);  // break(); calls the built-in
  EXPECT_EQ(block.GlobalInt("r"), 6);
}

TEST_F(Names, ArgumentsSplitAtTopLevelCommas) {
  std::string longText(200, 'w');
  CompiledBlock block(LoopScript(
      "int r;",
      "note(add(1,2),2.5,\"a,b(c\");\npair(add(add(1,1),2), (3));\nnote(1,0.5,\"" + longText +
          "\");",
      "int add(int a, int b)\n{\nreturn a+b;\n}"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  std::vector<HostCall> notes = TestHost::CallsOf("note");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].ints[0], 3);
  EXPECT_FLOAT_EQ(notes[0].floats[0], 2.5f);
  EXPECT_EQ(notes[0].texts[0], "a,b(c");
  EXPECT_EQ(notes[1].texts[0], std::string(127, 'w'));
  EXPECT_EQ(TestHost::CallsOf("pair")[0].ints, (std::vector<int>{4, 3}));
}

TEST_F(Names, ExactMathNames) {
  CompiledBlock block(LoopScript("int r;\nint q;", "r=cost(1)+abs(0-2);\nq=sqrt(x2(8));",
                                 "int cost(int v)\n{\nreturn v*100;\n}\n"
                                 "int x2(int v)\n{\nreturn v*2;\n}"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("r"), 102);
  EXPECT_EQ(block.GlobalInt("q"), 4);
}

TEST_F(Names, StructuresAndTheirBounds) {
  CompiledBlock block(LoopScript(
      "struct Seat\n{\nint played;\nint a[3];\nfloat w;\n}\nstruct Seat seats[2];\nint r;",
      "seats[1].played=4;\nseats[1].a[2]=7;\nseats.a[1]=3;\nseats[5].played=9;\n"
      "seats[0].a[3]=9;\nseats[1].w=0.5;\nr=seats[1].played+seats[1].a[2]+seats[9].played;"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  ValueCell* seats = block.Global("seats");
  ASSERT_EQ(seats->words, 10);
  EXPECT_EQ(seats->intArray[5], 4);
  EXPECT_EQ(seats->intArray[8], 7);
  EXPECT_EQ(seats->intArray[2], 3);
  EXPECT_EQ(seats->intArray[4], 0);  // a[3] of seat 0 is no element
  EXPECT_FLOAT_EQ(seats->floatArray[9], 0.5f);
  EXPECT_EQ(block.GlobalInt("r"), 11);
}

TEST_F(Names, StructureParametersAreReferences) {
  CompiledBlock block(LoopScript("vector p;\nvector q[2];",
                                 "setx(p,5);\nsetx(q[1],6);\nsetx(q[7],8);\nsetx(3,9);",
                                 "void setx(vector v, int x)\n{\nv.x=x;\nv.y=v.x+1;\n}"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_FLOAT_EQ(block.Global("p")->floatArray[0], 5.0f);
  EXPECT_FLOAT_EQ(block.Global("p")->floatArray[1], 6.0f);
  EXPECT_FLOAT_EQ(block.Global("q")->floatArray[3], 6.0f);
  EXPECT_FLOAT_EQ(block.Global("q")->floatArray[0], 0.0f);
}

TEST_F(Names, IndexedScalarReadsZero) {
  CompiledBlock block(LoopScript("int x = 5;\nint r;", "r=x[2]+1;"));
  ASSERT_TRUE(block.linked);
  EXPECT_NE(block.errors.find("unknown operand"), std::string::npos);
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("r"), 1);
}

TEST_F(Names, OnlyTheFirst128NamesCanBeUsed) {
  std::string globals;
  for (int i = 0; i < 130; ++i) globals += "int g" + std::to_string(i) + ";\n";
  CompiledBlock block(LoopScript(globals, "g127=1;\ng128=2;"));
  ASSERT_TRUE(block.linked);
  EXPECT_NE(block.errors.find("LOOP::index beyond 127 [g128]"), std::string::npos);
  EXPECT_EQ(block.errors.find("[g127]"), std::string::npos);
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("g127"), 1);
  EXPECT_EQ(block.GlobalInt("g128"), 0);
}
}  // namespace

namespace {
TEST(HostCVariables, ReadAndWrittenWithinTheirBounds) {
  int32_t count = 7;
  float weights[3] = {0.5f, 1.5f, 2.5f};
  BuiltinEntry table[] = {
      {1, "hostCount", &count, nullptr, nullptr, 0},
      {6, "hostWeights", nullptr, weights, nullptr, 3},
      {kBuiltinEnd, nullptr, nullptr, nullptr, nullptr, 0},
      {kBuiltinEnd, nullptr, nullptr, nullptr, nullptr, 0},
  };
  CompiledBlock block(LoopScript("float r;", "r=hostCount+hostWeights[1]+hostWeights[3];\n"
                                             "hostWeights[5]=1;\nhostWeights[2]=hostCount;\nhostCount++;"),
                      "programTest", table, TestHostVariables);
  ASSERT_TRUE(block.linked) << block.errors;
  EXPECT_EQ(block.errors, "");
  block.Run("LOOP");
  EXPECT_FLOAT_EQ(block.GlobalFloat("r"), 8.5f);
  EXPECT_FLOAT_EQ(weights[2], 7.0f);
  EXPECT_EQ(count, 8);
}
}  // namespace
