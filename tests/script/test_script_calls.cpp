// The call path: a call gives a local its start value whenever the call may read it before
// writing it (a local written on every road first needs none), and a function that opens with
// "if (test) return value;" answers a call whose test holds as its code would, charge and cuts
// included; and a call of code without loops, run without the instruction loop, answers as the
// instruction loop would.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "server/script/program.h"
#include "tests/script/test_host.h"

namespace {
// Each function f(a) of a case is called with the arguments in turn (r=f(a) in LOOP); the
// answers show whether a local kept a value of an earlier call, or of a call nested in it.
struct StartCase {
  const char* name;
  const char* function;
  std::vector<std::pair<int, int>> answers;  // argument, expected answer
  std::vector<std::string> started;          // locals a call sets to their start values
};

const StartCase kStartCases[] = {
    {"WrittenFirst", "int f(int a)\n{\nint k;\nk=a*2;\nreturn k;\n}", {{3, 6}, {1, 2}}, {}},
    {"ReadFirst", "int f(int a)\n{\nint k = 4;\nk++;\nreturn k+a;\n}", {{1, 6}, {1, 6}}, {"k"}},
    {"WrittenOnOneBranch", "int f(int a)\n{\nint k;\nif (a>0)\nk=7;\nreturn k;\n}",
     {{1, 7}, {0, 0}}, {"k"}},
    {"WrittenOnBothBranches", "int f(int a)\n{\nint k;\nif (a>0)\nk=7;\nelse\nk=a;\nreturn k;\n}",
     {{1, 7}, {-2, -2}}, {}},
    {"ReadByItsOwnValue", "int f(int a)\n{\nint k = 5;\nk=k+a;\nreturn k;\n}", {{1, 6}, {2, 7}},
     {"k"}},
    {"IncrementedFirst", "int f(int a)\n{\nint s;\ns+=a;\nreturn s;\n}", {{3, 3}, {3, 3}}, {"s"}},
    {"SumInLoop", "int f(int a)\n{\nint s;\nint i;\nfor (i=0;i<a;i++)\ns=s+i;\nreturn s;\n}",
     {{4, 6}, {4, 6}}, {"s"}},
    {"LoopVariableStartsInFor", "int f(int a)\n{\nint i;\nint s;\ns=0;\nfor (i=0;i<a;i++)\ns=s+i;\nreturn s+i;\n}",
     {{3, 6}, {0, 0}}, {}},
    {"WhileReadsBeforeBody", "int f(int a)\n{\nint k;\nwhile (k<a)\nk=k+2;\nreturn k;\n}",
     {{5, 6}, {1, 2}}, {"k"}},
    {"WrittenInOneCase",
     "int f(int a)\n{\nint k;\nswitch (a)\n{\ncase 1:\nk=10;\nbreak;\ndefault:\nbreak;\n}\nreturn k;\n}",
     {{1, 10}, {2, 0}}, {"k"}},
    {"WrittenInEveryCase",
     "int f(int a)\n{\nint k;\nswitch (a)\n{\ncase 1:\nk=10;\nbreak;\ndefault:\nk=3;\nbreak;\n}\nreturn k;\n}",
     {{1, 10}, {2, 3}}, {}},
    {"WrittenAfterReturn", "int f(int a)\n{\nint k;\nif (a>0)\nreturn k;\nk=9;\nreturn k;\n}",
     {{0, 9}, {1, 0}}, {"k"}},
    {"ElementIsNoStore", "int f(int a)\n{\nint k;\nint t[2];\nt[0]=a;\nk=t[0]+k;\nreturn k;\n}",
     {{2, 2}, {3, 3}}, {"k"}},
    // A nested call of the function rebinds its locals: one read after such a call reads what
    // the nested call left, its start value included.
    {"ReadAfterNestedCall",
     "int f(int a)\n{\nint k;\nif (a>0)\n{\nk=a;\nf(a-1);\nreturn k;\n}\nreturn 5;\n}",
     {{2, 0}, {0, 5}}, {"k"}},
    {"ReadInTheCallingStatement",
     "int f(int a)\n{\nint k;\nif (a<=0)\nreturn 1;\nk=a;\nk=f(a-1)+k;\nreturn k;\n}",
     {{3, 7}, {1, 2}}, {"k"}},
    {"WrittenAfterNestedCall",
     "int f(int a)\n{\nint k;\nif (a<=0)\nreturn 1;\nk=f(a-1);\nreturn k+a;\n}",
     {{3, 1}, {0, 1}}, {}},
    {"FloatWrittenFirst", "int f(int a)\n{\nfloat v = 1.5;\nv=a;\nreturn v*2;\n}", {{3, 6}}, {}},
    {"FloatReadFirst", "int f(int a)\n{\nfloat v = 1.5;\nv=v+a;\nreturn v*2;\n}", {{3, 8}, {3, 8}},
     {"v"}},
};

class LocalStarts : public ::testing::TestWithParam<StartCase> {};

TEST_P(LocalStarts, ReadLocalsStartFromTheirValuesAndTheOthersAreSpared) {
  const StartCase& c = GetParam();
  TestHost::Reset();
  CompiledBlock block(LoopScript("int x;\nint r;", "r=f(x);", c.function));
  ASSERT_TRUE(block.linked) << block.errors;
  EXPECT_EQ(block.errors, "");
  for (const auto& answer : c.answers) {
    block.Global("x")->intValue = answer.first;
    block.Run("LOOP");
    EXPECT_EQ(block.GlobalInt("r"), answer.second) << "f(" << answer.first << ")";
  }
  const ScriptFunction* f = block.program->functions;
  while (f && f->name != "f") f = f->next;
  ASSERT_NE(f, nullptr);
  std::vector<std::string> started;
  for (const ScriptFunction::LocalStart& start : f->localStarts) {
    for (int k = 0; k < f->localCount; ++k) {
      const int32_t cell = CellOffset(f->cellBase + k);
      if (start.byteOffset >= cell && start.byteOffset < cell + static_cast<int32_t>(sizeof(ValueCell)))
        started.push_back(f->locals[k].name);
    }
  }
  EXPECT_EQ(started, c.started);
}

INSTANTIATE_TEST_SUITE_P(Table, LocalStarts, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.name);
                         });

// The same recursive function twice: opening with a test of a literal, which a nested call answers
// without entering the code, and with a test of a global, which always enters it. Both must give
// the same answers, charge the same budget and be cut at the same budgets and depths.
std::string Recursive(const char* limit) {
  return std::string("int fib(int n)\n{\nif (n<") + limit +
         ")\nreturn n;\nreturn fib(n-1)+fib(n-2);\n}\n"
         "int down(int n)\n{\nif (n<=0)\nreturn 7;\ndepth++;\nreturn down(n-1);\n}\n";
}

struct Outcome {
  int answer;
  int depth;
  int seen;  // what the LOOP stored of its call, when it has a global "seen"
  uint64_t charged;
  uint64_t cut;
};

Outcome RunOnce(CompiledBlock& block, int64_t budget) {
  SetRunInstructionBudget(budget);
  block.Global("depth")->intValue = 0;
  const uint64_t spent = SpentRunInstructions();
  const uint64_t cut = CutRunCount();
  Outcome outcome{};
  outcome.answer = block.Run("LOOP");
  outcome.depth = block.GlobalInt("depth");
  outcome.seen = block.GlobalInt("seen");
  outcome.charged = SpentRunInstructions() - spent;
  outcome.cut = CutRunCount() - cut;
  SetRunInstructionBudget(kRunInstructionBudget);
  return outcome;
}

// Runs both blocks' LOOP at each budget: every outcome must be the same.
void ExpectSameOutcomes(CompiledBlock& a, CompiledBlock& b, const std::string& what,
                        std::initializer_list<int64_t> budgets) {
  for (int64_t budget : budgets) {
    const Outcome first = RunOnce(a, budget);
    const Outcome second = RunOnce(b, budget);
    EXPECT_EQ(first.answer, second.answer) << what << " budget " << budget;
    EXPECT_EQ(first.depth, second.depth) << what << " budget " << budget;
    EXPECT_EQ(first.seen, second.seen) << what << " budget " << budget;
    EXPECT_EQ(first.charged, second.charged) << what << " budget " << budget;
    EXPECT_EQ(first.cut, second.cut) << what << " budget " << budget;
  }
}

const ScriptFunction* FunctionNamed(const CompiledBlock& block, const std::string& name) {
  const ScriptFunction* f = block.program->functions;
  while (f && f->name != name) f = f->next;
  return f;
}

TEST(OpeningReturn, AnswersAsTheCodeWould) {
  for (const char* call : {"fib(x)", "down(x)"}) {
    const std::string body = std::string("return ") + call + ";";
    CompiledBlock fast(LoopScript("int x;\nint two = 2;\nint zero;\nint depth;", body, Recursive("2")));
    CompiledBlock full(LoopScript("int x;\nint two = 2;\nint zero;\nint depth;", body, Recursive("two")));
    ASSERT_TRUE(fast.linked) << fast.errors;
    ASSERT_TRUE(full.linked) << full.errors;
    const ScriptFunction* fib = FunctionNamed(fast, "fib");
    ASSERT_NE(fib, nullptr);
    EXPECT_TRUE(fib->opensWithReturn);
    for (int x : {0, 1, 2, 7, 12, kMaxCallDepth - 2, kMaxCallDepth - 1, kMaxCallDepth, 300}) {
      if (call[0] == 'f' && x > 12) continue;
      fast.Global("x")->intValue = x;
      full.Global("x")->intValue = x;
      // Budgets around where the runs end, and a large one.
      ExpectSameOutcomes(fast, full, std::string(call) + " x=" + std::to_string(x),
                         {1, 5, 37, 100, 999, 1200, 1201, 1202, kRunInstructionBudget});
    }
  }
}

TEST(OpeningReturn, FindsOnlyTheReturnOfAVariableOrLiteralUnderATestInPlace) {
  struct Case {
    const char* function;
    bool opens;
  };
  const Case cases[] = {
      {"int f(int n)\n{\nif (n<2)\nreturn n;\nreturn 0;\n}", true},
      {"int f(int n)\n{\nif (n==3)\nreturn 9;\nreturn 0;\n}", true},
      {"int f(int n)\n{\nif (n<2)\n{\nreturn n;\n}\nreturn 0;\n}", true},
      {"int f(int n)\n{\nif (n<2)\nreturn n+1;\nreturn 0;\n}", false},
      {"int f(int n)\n{\nif (n<2)\n{\nn=5;\nreturn n;\n}\nreturn 0;\n}", false},
      {"int f(int n)\n{\nif (n<2)\nreturn n;\nelse\nreturn 1;\n}", false},
      {"int f(int n)\n{\nint k = 3;\nif (n<2)\nreturn n;\nreturn k;\n}", false},
      {"int f(char* t)\n{\nint n;\nif (n<2)\nreturn n;\nreturn 0;\n}", false},
  };
  for (const Case& c : cases) {
    CompiledBlock block(LoopScript("int r;", "r=f(1);", c.function));
    ASSERT_TRUE(block.linked) << block.errors;
    const ScriptFunction* f = FunctionNamed(block, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->opensWithReturn, c.opens) << c.function;
  }
}
// Functions without loops, each called as LOOP's "seen=f(x);" over a range of x and of budgets,
// once as register code and once with every function run by the instruction loop: the answers,
// the globals they write, the budget charged and the runs cut must be the same.
const char* const kStraightFunctions[] = {
    // Recursion through a return's value, cut by the call depth or the budget.
    "int f(int n)\n{\nif (n<=0)\nreturn 7;\ndepth++;\nreturn f(n-1);\n}",
    "int f(int n)\n{\nif (n<two)\nreturn n;\nreturn f(n-1)+f(n-2);\n}",
    // Locals read before they are written, elses, nested ifs and float locals.
    "int f(int n)\n{\nint k = 4;\nfloat v = 0.5;\nif (n>3)\n{\nk=k+n;\nif (n>6)\nv=v*n;\nelse\nv=v-n;\n}\n"
    "else\nk--;\nreturn k+v;\n}",
    // A call statement of another function, which writes a global and recurses.
    "void g(int n)\n{\ndepth=depth+n;\nif (n>1)\ng(n/2);\n}\n"
    "int f(int n)\n{\ng(n);\nif (depth>10)\nreturn depth;\nreturn -depth;\n}",
    // A function that ends without a return, and a built-in that answers n*n and charges the run
    // 40 instructions.
    "int f(int n)\n{\nif (n==2)\nreturn printDec(n);\nprintDec(n);\ndepth=n*3;\n}",
    // That built-in in values, conditions and a call's argument, between recursive calls.
    "int f(int n)\n{\ndepth=printDec(n)-printDec(n+1);\nif (printDec(n-1)>depth+20)\nreturn f(printDec(n)%7)+1;\n"
    "return depth;\n}",
};

TEST(RegisterCode, LoopFreeFunctionsAnswerAsTheInstructionLoopWould) {
  TestHost::Reset();
  TestHost::Results()["printDec"] = [](const HostCall& call) {
    ChargeRunInstructions(40);
    return call.ints[0] * call.ints[0];
  };
  for (const char* function : kStraightFunctions) {
    const char* globals = "int x;\nint two = 2;\nint depth;\nint seen;";
    const char* body = "seen=f(x);\nreturn seen;";
    CompiledBlock straight(LoopScript(globals, body, function));
    CompiledBlock looped(LoopScript(globals, body, function));
    ASSERT_TRUE(straight.linked) << straight.errors;
    ASSERT_TRUE(looped.linked) << looped.errors;
    int registerFunctions = 0;
    for (ScriptFunction* f = straight.program->functions; f; f = f->next)
      registerFunctions += !f->native && !f->registerCode.empty();
    EXPECT_GE(registerFunctions, 1) << function;
    for (ScriptFunction* f = looped.program->functions; f; f = f->next) f->registerCode.clear();
    for (int x : {-1, 0, 1, 2, 5, 9, 12, kMaxCallDepth - 2, kMaxCallDepth - 1, kMaxCallDepth, 300}) {
      straight.Global("x")->intValue = x;
      looped.Global("x")->intValue = x;
      straight.Global("seen")->intValue = looped.Global("seen")->intValue = -1;
      ExpectSameOutcomes(straight, looped, std::string(function) + " x=" + std::to_string(x),
                         {1, 5, 37, 100, 999, 1201, kRunInstructionBudget});
    }
  }
}

// Built-ins called from register code (one with more arguments than parameters keeps its tree),
// with fewer arguments than parameters and nested: each sees its arguments, and every built-in
// cell is empty again after the call.
TEST(RegisterCode, BuiltinCallsLeaveTheirCellsEmpty) {
  TestHost::Reset();
  TestHost::Results()["pair"] = [](const HostCall& call) { return call.ints[0] * 10 + call.ints[1]; };
  TestHost::Results()["triple"] = [](const HostCall& call) { return call.ints[0] * 100 + call.ints[1] * 10 + call.ints[2]; };
  CompiledBlock block(LoopScript("int r;\nint s;\nint a = 4;",
                                 "moveCard(a,a+1,2,0-3,a*a,6);\nr=pair(a);\nr+=pair(1,2,3);\nr=triple(a,a+1,a*2)+r;\n"
                                 "if (probe(9)==0)\ns=triple(7,pair(a,1));\nreturn r;"));
  ASSERT_TRUE(block.linked) << block.errors;
  int calls = 0;
  for (const RegisterOp& op : block.program->loop->registerCode)
    calls += op.code == kRegNativeCall || op.code == kRegNativeCallToIntCell || op.code == kRegJumpNativeCallIntCompare;
  EXPECT_EQ(calls, 5);
  // The six arguments of the call statement read in place, and its cells emptied again (the probe
  // sees them empty).
  int statements = 0;
  for (const RegisterOp& op : block.program->loop->registerCode) statements += op.code == kRegNativeCallWordsStatement;
  EXPECT_EQ(statements, 1);
  EXPECT_EQ(block.Run("LOOP"), 40 + 12 + 458);
  EXPECT_EQ(block.GlobalInt("s"), 1110);
  std::vector<HostCall> probe = TestHost::CallsOf("probe");
  ASSERT_EQ(probe.size(), 1u);
  EXPECT_EQ(probe[0].ints[0], 9);
  for (int k = 1; k < 16; ++k) {
    EXPECT_EQ(probe[0].ints[k], 0) << k;
    EXPECT_EQ(probe[0].floats[k], 0.0f) << k;
    EXPECT_EQ(probe[0].texts[k], "") << k;
  }
  EXPECT_EQ(TestHost::CallsOf("triple").back().ints, (std::vector<int>{7, 41, 0}));
  EXPECT_EQ(TestHost::CallsOf("moveCard").back().ints, (std::vector<int>{4, 5, 2, -3, 16, 6}));
  TestHost::Reset();
}

// Register code is made for every function but those with a switch or a loop stepped by an
// expression, which the instruction loop runs.
TEST(RegisterCode, IsMadeForAllButSwitchesAndLoopsSteppedByAnExpression) {
  struct Case {
    const char* function;
    bool registers;
  };
  const Case cases[] = {
      {"int f(int n)\n{\nif (n<2)\nreturn n;\nreturn 0;\n}", true},
      {"int f(int n)\n{\nint k;\nfloat v;\nk=n;\nif (k>1)\nv=2;\nelse\nv=3;\nprintDec(k);\nreturn v;\n}", true},
      {"int f(int n)\n{\nint k;\nfor (k=0;k<n;k++)\nn--;\nreturn n;\n}", true},
      {"int f(int n)\n{\nint k;\nfor (k=9;k>n;k--)\nn++;\nreturn n;\n}", true},
      {"int f(int n)\n{\nwhile (n>0)\nn--;\nreturn n;\n}", true},
      {"int f(int n)\n{\nswitch (n)\n{\ncase 1:\nreturn 5;\n}\nreturn 0;\n}", false},
      {"int f(int n)\n{\nint k;\nfor (k=0;k<9;k+=n)\nn--;\nreturn n;\n}", false},
      {"int f(int n)\n{\nint t[2];\nt[0]=n;\nreturn t[0];\n}", true},
      {"int f(char* t)\n{\nreturn 1;\n}", true},
  };
  for (const Case& c : cases) {
    CompiledBlock block(LoopScript("int r;", "r=f(1);", c.function));
    ASSERT_TRUE(block.linked) << block.errors;
    const ScriptFunction* f = FunctionNamed(block, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(!f->registerCode.empty(), c.registers) << c.function;
  }
}
}  // namespace
