// Expressions evaluated in every context: an int target and a float target (float
// arithmetic), a for-loop start, a switch value and a call argument inside an expression
// (int arithmetic over trees), a return value and a call-statement argument (int arithmetic
// over operands). The two int evaluators differ only in a division by zero.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "tests/script/test_host.h"

namespace {
struct ExpressionCase {
  const char* expression;
  int treeInt;      // for start, switch value, argument inside an expression
  int operandInt;   // return value, argument of a call statement
  float floatValue; // float target
  int intTarget;    // int target: the float value truncated
};

const float kInfinity = INFINITY;

const ExpressionCase kExpressionCases[] = {
    {"1+2*3", 7, 7, 7.0f, 7},
    {"a/b*c", 9, 9, 10.5f, 10},
    {"12/2/3", 2, 2, 2.0f, 2},
    {"2*3/4", 1, 1, 1.5f, 1},
    {"8/2*2", 8, 8, 8.0f, 8},
    {"a*-b", -14, -14, -14.0f, -14},
    {"a/-b", -3, -3, -3.5f, -3},
    {"a-b-c", 2, 2, 2.0f, 2},
    {"a-b+c", 8, 8, 8.0f, 8},
    {"10-4-3", 3, 3, 3.0f, 3},
    {"-a+b", -5, -5, -5.0f, -5},
    {"(a+b)*c", 27, 27, 27.0f, 27},
    {"n/b", -3, -3, -3.5f, -3},
    {"n%b", -1, -1, -1.0f, -1},
    {"a%-b", 1, 1, 1.0f, 1},
    {"a%z", 0, 0, 0.0f, 0},
    {"a/z", 999999, 99999999, kInfinity, INT_MIN},
    {"f+f", 4, 4, 5.0f, 5},
    {"f*2", 4, 4, 5.0f, 5},
    {"3.25", 3, 3, 3.25f, 3},
    {"16777216+1", 16777217, 16777217, 16777216.0f, 16777216},
    {"2147483647+1", INT_MIN, INT_MIN, 2147483648.0f, INT_MIN},
    {"(0-2147483647-1)/(0-1)", INT_MIN, INT_MIN, 2147483648.0f, INT_MIN},
    {"(0-2147483647-1)%(0-1)", 0, 0, 0.0f, 0},
    {"abs(n)", 7, 7, 7.0f, 7},
    {"abs(0-2147483647-1)", INT_MIN, INT_MIN, 2147483648.0f, INT_MIN},
    {"sqrt(16)+cos(0)+sin(0)", 5, 5, 5.0f, 5},
    {"cos(f)", 0, 0, std::cos(2.5f), 0},
    {"g[1]+g[2]", 50, 50, 50.0f, 50},
    {"g[a-6]*2", 40, 40, 40.0f, 40},
    {"g[5]+g[0-1]+1", 1, 1, 1.0f, 1},
    {"h[1]*2", 2, 2, 3.5f, 3},
    {"rule.card+rule.speed", 5, 5, 5.5f, 5},
    {"twice(a+1)", 16, 16, 16.0f, 16},
    {"twice(twice(b))-1", 7, 7, 7.0f, 7},
    {"unknownName+1", 1, 1, 1.0f, 1},
};

std::string ScriptFor(const std::string& e) {
  std::string globals =
      "int a = 7;\nint b = 2;\nint c = 3;\nint z = 0;\nint n = -7;\nfloat f = 2.5;\n"
      "int g[3]={10,20,30};\nfloat h[2]={0.5,1.75};\n"
      "int i;\nfloat fl;\nint forv;\nint sw;\nint dec;\n";
  std::string functions =
      "int twice(int v)\n{\nreturn v*2;\n}\nint retval()\n{\nreturn " + e + ";\n}\n";
  std::string body = "int k;\ni=" + e + ";\nfl=" + e + ";\nfor (k=" + e +
                     ";k<-2147483647;k++)\nforv=1;\nprintDec(k);\nprintDec(" + e + ");\ndec=printDec(" + e +
                     ");\nswitch (" + e + ")\n{\ncase 999999:\nsw=1;\n}\nreturn retval();";
  return LoopScript(globals, body, functions);
}

class Expressions : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(Expressions, AgreeInEveryContext) {
  const ExpressionCase& c = GetParam();
  TestHost::Reset();
  TestHost::Results()["printDec"] = [](const HostCall& call) { return call.ints[0]; };
  CompiledBlock block(ScriptFor(c.expression));
  ASSERT_TRUE(block.linked) << block.errors;
  if (std::string(c.expression).find("unknown") == std::string::npos) EXPECT_EQ(block.errors, "");
  else EXPECT_NE(block.errors.find("unknownName"), std::string::npos);
  block.record[kRuleCard] = 3;
  float speed = 2.5f;
  std::memcpy(&block.record[kRuleSpeed], &speed, 4);
  int returned = block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("i"), c.intTarget) << "int target";
  if (std::isinf(c.floatValue)) EXPECT_TRUE(std::isinf(block.GlobalFloat("fl")));
  else EXPECT_FLOAT_EQ(block.GlobalFloat("fl"), c.floatValue) << "float target";
  EXPECT_EQ(returned, c.operandInt) << "return value";
  std::vector<HostCall> printed = TestHost::CallsOf("printDec");
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[0].ints[0], c.treeInt) << "for start";
  EXPECT_EQ(printed[1].ints[0], c.operandInt) << "call statement argument";
  EXPECT_EQ(printed[2].ints[0], c.treeInt) << "argument inside an expression";
  EXPECT_EQ(block.GlobalInt("sw"), c.treeInt == 999999 ? 1 : 0) << "switch value";
}

INSTANTIATE_TEST_SUITE_P(Table, Expressions, ::testing::ValuesIn(kExpressionCases));

TEST(SwitchValues, ComputeInInts) {
  CompiledBlock block(LoopScript("int a = 7;\nint b = 2;\nfloat f = 2.9;\nint r;",
                                 "switch (a/b+f)\n{\ncase 5:\nr=1;\nbreak;\ncase 6:\nr=2;\n}"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("r"), 1);  // 3 + 2, never 6.4
}

TEST(Conditions, CompareAsTheLanguageSays) {
  // == and != compare truncated values, the orderings compare floats.
  CompiledBlock block(LoopScript("float f = 2.9;\nint r;\nint calls;",
                                 "if (f==2)\nr+=1;\nif (f>=3)\nr+=10;\nif (f>2)\nr+=100;\n"
                                 "if (f<2 && bump()==1)\nr+=1000;",
                                 "int bump()\n{\ncalls++;\nreturn 1;\n}"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("r"), 101);
  EXPECT_EQ(block.GlobalInt("calls"), 0);  // the right side of a false && is not evaluated
}

TEST(Assignments, OperatorsOnEveryTarget) {
  CompiledBlock block(LoopScript("int x = 1;\nfloat y = 1;\nint a[2];\nchar* s;\nint r;",
                                 "x+=0.5;\ny+=0.5;\na[1]=7;\na[1]-=2;\na[1]--;\na[5]=9;\n"
                                 "s=malloc(4);\ns[0]=255;\ns[0]++;\ns[1]=65;\ns[9]=1;\n"
                                 "r=s[0]*1000+s[1];\nrule.accept=2.9;\nrule.speed=2.9;"));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Run("LOOP");
  EXPECT_EQ(block.GlobalInt("x"), 1);
  EXPECT_FLOAT_EQ(block.GlobalFloat("y"), 1.5f);
  EXPECT_EQ(block.Global("a")->intArray[1], 4);
  EXPECT_EQ(block.GlobalInt("r"), 65);
  EXPECT_EQ(block.record[kRuleAccept], 2);
  float speed;
  std::memcpy(&speed, &block.record[kRuleSpeed], 4);
  EXPECT_FLOAT_EQ(speed, 2.9f);
}

TEST(Strings, BuffersCarryTheirSizes) {
  CompiledBlock block(LoopScript(
      "char* s;\nchar* t = \"abc\";\nint r;",
      "s=malloc(4);\ns=malloc(6);\nmemset(s,66,100);\nmemcpy(s,t,50);\nr=s[0]+s[3]+s[4]+s[5]+s[6];\n"
      "s=malloc(0);\ns=malloc(0-5);\nnote(s[1],0.0,t);\nfree(t);\nmemset(t,1,5);\nfree(t);"));
  ASSERT_TRUE(block.linked) << block.errors;
  TestHost::Reset();
  block.Run("LOOP");
  // memcpy copies the 4 bytes of "abc" with its NUL, memset filled all 6 bytes first.
  EXPECT_EQ(block.GlobalInt("r"), 'a' + 0 + 66 + 66 + 0);
  EXPECT_EQ(block.Global("s")->textSize, 6);
  EXPECT_EQ(block.Global("t")->text, nullptr);
  ASSERT_EQ(TestHost::CallsOf("note").size(), 1u);
  EXPECT_EQ(TestHost::CallsOf("note")[0].ints[0], 'b');
  EXPECT_EQ(TestHost::CallsOf("note")[0].texts[0], "(null)");  // only quoted literals pass a text
}
}  // namespace
