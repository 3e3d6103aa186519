// The evaluators chosen for a node's shape against the general ones: random expressions and
// conditions over ints, floats, edge values, elements and a call with a side effect, built
// twice and evaluated in every mode; values, bits and the side effects must be the same.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "server/script/interpreter.h"
#include "server/script/trees.h"
#include "server/script/wrapping.h"
#include "tests/script/test_host.h"

namespace {
const char kGlobals[] =
    "int a = 7;\nint b = 2;\nint n = -7;\nint z = 0;\nint big;\nint top;\nint low;\n"
    "int i = 1;\nint calls;\nfloat f = 2.5;\nfloat nf = -0.75;\nfloat huge;\n"
    "int g[3]={10,20,30};\nfloat h[2]={0.5,1.75};";
// Each call changes a global: the order of evaluation shows in the value.
const char kFunctions[] =
    "int bump()\n{\ncalls++;\nreturn calls*3;\n}\n"
    "int twice(int v)\n{\ncalls++;\nreturn v*2;\n}\n"
    "int mix(float p, int q, char* t)\n{\ncalls=p*10+q+calls;\nreturn calls;\n}\n"
    "int both(int p, int q)\n{\ncalls=calls*2+p-q;\nreturn calls+q;\n}\n"
    // Calls itself with its parameters swapped: each argument is read before any is bound.
    "int weigh(int p, int q, int r)\n{\ncalls++;\nif (p>q)\nreturn weigh(q,p,r-1)*2+r;\nreturn p*5-q+r;\n}\n";

const char* const kLeaves[] = {"a", "b", "n", "z", "big", "top", "low", "i", "f", "nf",
                               "huge", "3", "0", "1", "7", "1000", "16777217", "2147483647", "2.5", "5000000000.5", "g[i]", "g[a-6]",
                               "g[n]", "h[1]", "h[i-1]", "bump()", "calls", "twice(a-calls)", "twice(calls+2)", "twice(top+1)", "twice(low-1)",
                               "mix(nf,twice(b))", "mix(f)", "pair(a,3)", "pair(i-1,b)",
                               "pair(twice(b),n)", "pair(pair(a,1),pair(b,2))", "getNbCard(7)",
                               "pair(f,h[i-1])", "triple(g[i],a*b-1,calls)", "getNbCard(pair(i,n))",
                               "both(b,a)", "both(twice(a),calls-1)", "weigh(a,b,i)", "weigh(calls,g[i],low)",
                               "rule.count", "rule.player"};
const char* const kOperators[] = {"+", "-", "*", "/", "%"};
const char* const kComparisons[] = {"<", "<=", ">", ">=", "==", "!=", "="};

std::string RandomExpression(std::mt19937& random, int depth) {
  if (depth == 0 || random() % 3 == 0) {
    std::string leaf = kLeaves[random() % (sizeof kLeaves / sizeof *kLeaves)];
    return random() % 8 == 0 ? "-" + leaf : leaf;
  }
  std::string left = RandomExpression(random, depth - 1);
  std::string right = RandomExpression(random, depth - 1);
  std::string text = left + kOperators[random() % 5] + right;
  return random() % 3 == 0 ? "(" + text + ")" : text;
}

std::string RandomCondition(std::mt19937& random, int depth) {
  if (depth > 0 && random() % 3 == 0) {
    return RandomCondition(random, depth - 1) + (random() % 2 ? "&&" : "||") +
           RandomCondition(random, depth - 1);
  }
  // A host field against a leaf now and then, as rules compare them.
  if (random() % 8 == 0) return std::string("rule.count") + kComparisons[random() % 7] + RandomExpression(random, 0);
  return RandomExpression(random, 2) + kComparisons[random() % 7] + RandomExpression(random, 2);
}

struct Outcome {
  int32_t ints[2];
  uint32_t floatBits[2];
  int32_t callsAfter[4];
};

class Shapes : public ::testing::Test {
 protected:
  // A built-in whose result tells its arguments apart, and counts as a call.
  Shapes() : block_(LoopScript(kGlobals, "", kFunctions)) {
    TestHost::Results()["pair"] = [this](const HostCall& call) {
      ++block_.Global("calls")->intValue;
      return call.ints[0] * 7 - call.ints[1];
    };
    block_.Global("big")->intValue = 16777217;
    block_.Global("top")->intValue = INT_MAX;
    block_.Global("low")->intValue = INT_MIN;
    block_.Global("huge")->floatValue = 3e9f;
  }
  ~Shapes() override { TestHost::Results().erase("pair"); }

  ScriptFunction* Function() { return block_.program->loop; }

  ProgramInstance* Instance() { return &block_.program->OwnInstance(); }

  // With a zeroed record of the tests, or with the record and field count given.
  Outcome Evaluate(const ExprNode* tree) {
    int32_t record[kRuleFieldCount] = {};
    return Evaluate(tree, record, kRuleFieldCount);
  }
  Outcome Evaluate(const ExprNode* tree, int32_t* record, int32_t fieldCount) {
    ProgramInstance* run = Instance();
    run->hostInt = record;
    run->hostRecord = record;
    run->hostFieldCount = fieldCount;
    Outcome outcome{};
    ValueCell* calls = block_.Global("calls");
    calls->intValue = 0;
    outcome.ints[0] = EvalInt<kStatementMode>(run, tree);
    outcome.callsAfter[0] = calls->intValue;
    calls->intValue = 0;
    outcome.ints[1] = EvalInt<kOperandMode>(run, tree);
    outcome.callsAfter[1] = calls->intValue;
    for (int mode = 0; mode < 2; ++mode) {
      calls->intValue = 0;
      float value = mode == 0 ? EvalFloat<kStatementMode>(run, tree)
                              : EvalFloat<kOperandMode>(run, tree);
      std::memcpy(&outcome.floatBits[mode], &value, 4);
      outcome.callsAfter[2 + mode] = calls->intValue;
    }
    return outcome;
  }

  CompiledBlock block_;
};

TEST_F(Shapes, ExpressionsComputeWhatTheGeneralEvaluatorsCompute) {
  ASSERT_TRUE(block_.linked) << block_.errors;
  std::mt19937 random(20261219);
  for (int k = 0; k < 3000; ++k) {
    std::string text = RandomExpression(random, 1 + k % 4);
    ExprNode* tree = BuildExpressionTree(Function(), text);
    Outcome general = Evaluate(tree);
    SpecialiseTree(tree);
    Outcome specialised = Evaluate(tree);
    FreeExprTree(tree);
    ASSERT_EQ(0, std::memcmp(&general, &specialised, sizeof general)) << text;
  }
}

// The host record's fields as leaves, alone and in operations and comparisons, from edge values,
// with the record there, without one, and with a record shorter than the field.
TEST_F(Shapes, HostFieldsReadAsTheGeneralEvaluatorReadsThem) {
  ASSERT_TRUE(block_.linked) << block_.errors;
  // Each text, and whether it is a condition.
  const std::pair<const char*, bool> texts[] = {
      {"rule.card", false}, {"rule.card+a", false}, {"rule.player*3", false}, {"rule.result-rule.card", false},
      {"rule.speed", false}, {"rule.speed+rule.card", false}, {"g[rule.count]", false}, {"twice(rule.card)", false},
      {"twice(rule.player-rule.card)", false}, {"-rule.result", false}, {"rule.card==7", true},
      {"rule.card<a", true}, {"rule.player!=rule.result", true}, {"rule.speed>1", true},
      {"a>=rule.player", true}, {"g[i]+rule.card", false}};
  const int32_t values[] = {0, 7, -7, 1, 16777217, INT_MAX, INT_MIN};
  ProgramInstance* run = Instance();
  const int32_t fullCount = run->hostFieldCount;
  ASSERT_EQ(fullCount, kRuleFieldCount);
  int compared = 0;
  for (int32_t value : values)
    for (int record = 0; record < 3; ++record) {
      int32_t words[kRuleFieldCount];
      for (int k = 0; k < kRuleFieldCount; ++k) words[k] = static_cast<int32_t>(static_cast<uint32_t>(value) + 3u * k);
      int32_t* const host = record == 1 ? nullptr : words;
      const int32_t fieldCount = record == 2 ? kRuleCard : fullCount;
      for (const auto& [text, condition] : texts) {
        ExprNode* tree = condition ? BuildConditionTree(Function(), text) : BuildExpressionTree(Function(), text);
        Outcome outcome[2];
        for (Outcome& o : outcome) {
          if (&o == &outcome[1]) SpecialiseTree(tree);
          if (!condition) {
            o = Evaluate(tree, host, fieldCount);
            continue;
          }
          run->hostInt = host;
          run->hostFieldCount = fieldCount;
          o = Outcome{{EvalCondition(run, tree), 0}, {}, {}};
        }
        run->hostFieldCount = fullCount;
        FreeExprTree(tree);
        ASSERT_EQ(0, std::memcmp(&outcome[0], &outcome[1], sizeof outcome[0])) << text << " at " << value;
        ++compared;
      }
    }
  EXPECT_EQ(compared, 7 * 3 * 16);
}

TEST_F(Shapes, ConditionsComputeWhatTheGeneralEvaluatorComputes) {
  ASSERT_TRUE(block_.linked) << block_.errors;
  std::mt19937 random(1219);
  ValueCell* calls = block_.Global("calls");
  for (int k = 0; k < 3000; ++k) {
    std::string text = RandomCondition(random, 2);
    ExprNode* tree = BuildConditionTree(Function(), text);
    calls->intValue = 0;
    bool general = EvalCondition(Instance(), tree);
    int generalCalls = calls->intValue;
    SpecialiseTree(tree);
    calls->intValue = 0;
    bool specialised = EvalCondition(Instance(), tree);
    int specialisedCalls = calls->intValue;
    FreeExprTree(tree);
    ASSERT_EQ(general, specialised) << text;
    ASSERT_EQ(generalCalls, specialisedCalls) << text;
  }
}

// Comparisons of int variables and literals, every pair against the general evaluator: the
// shapes compare ints in place only where the floats the language compares are exact.
TEST_F(Shapes, IntComparisonsComputeWhatTheGeneralEvaluatorComputes) {
  ASSERT_TRUE(block_.linked) << block_.errors;
  const char* const ints[] = {"a", "n", "z", "big", "top", "low", "3", "0", "-1", "16777217",
                              "16777216", "-16777217", "2147483647"};
  int compared = 0;
  for (const char* left : ints)
    for (const char* right : ints)
      for (const char* comparison : kComparisons) {
        const std::string text = std::string(left) + comparison + right;
        ExprNode* tree = BuildConditionTree(Function(), text);
        const bool general = EvalCondition(Instance(), tree);
        SpecialiseTree(tree);
        const bool specialised = EvalCondition(Instance(), tree);
        FreeExprTree(tree);
        ASSERT_EQ(general, specialised) << text;
        ++compared;
      }
  EXPECT_EQ(compared, 13 * 13 * 7);
}

// An if's or a while's comparison of an int variable with a literal, read in place, decides as the
// same comparison with a literal that is no leaf (taken by the general evaluator), from edge values.
// A literal divisor's inverse gives the machine's quotient and remainder for every dividend.
TEST(DivisionShapes, InverseOfALiteralDividesAsTheMachine) {
  const uint32_t divisors[] = {2, 3, 4, 7, 10, 32, 1000, 16777215, 1u << 30, 2147483647};
  std::mt19937 random(2412);
  for (uint32_t d : divisors) {
    const uint64_t inverse = wrapping::DivisorInverse(d);
    const int32_t divisor = static_cast<int32_t>(d);
    std::vector<int32_t> dividends = {0, 1, -1, INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX - 1};
    for (int64_t near : {-1, 0, 1})
      for (int64_t multiple : {int64_t{d}, -int64_t{d}, 2 * int64_t{d}, -3 * int64_t{d}})
        if (multiple + near >= INT_MIN && multiple + near <= INT_MAX)
          dividends.push_back(static_cast<int32_t>(multiple + near));
    for (int k = 0; k < 20000; ++k) dividends.push_back(static_cast<int32_t>(random()));
    for (int32_t a : dividends) {
      ASSERT_EQ(wrapping::QuotientByInverse(a, inverse), a / divisor) << a << " / " << d;
      ASSERT_EQ(wrapping::RemainderByInverse(a, inverse, d), a % divisor) << a << " % " << d;
    }
  }
}

TEST(ConditionShapes, InPlaceTestsDecideAsTheGeneralEvaluator) {
  const char* const comparisons[] = {"<", "<=", ">", ">=", "==", "!=", "="};
  // The last is another int variable, compared in place too; "+zero" keeps the general evaluator.
  const char* const literals[] = {"7", "0", "-7", "16777215", "-16777215", "16777216", "2147483647", "y"};
  // The variable, or an element of an array at an int variable, in place too (outside the array,
  // at i 3 or -1, it reads 0); each with each comparison in a program of its own, within a
  // function's instructions.
  for (const char* tested : {"x", "v[i]"})
    for (const char* comparison : comparisons) {
      std::string body;
      int pairs = 0;
      for (const char* literal : literals) {
        const std::string test = std::string(tested) + comparison + literal;
        const std::string a = std::to_string(2 * pairs), b = std::to_string(2 * pairs + 1);
        body += "if (" + test + ")\nres[" + a + "]=1;\nif (" + test + "+zero)\nres[" + b + "]=1;\n";
        body += "k=0;\nwhile (" + test + ")\n{\nk=k+1;\nif (k>=2)\nbreak;\n}\nres[" + a + "]=res[" + a +
                "]+10*k;\n";
        body += "k=0;\nwhile (" + test + "+zero)\n{\nk=k+1;\nif (k>=2)\nbreak;\n}\nres[" + b + "]=res[" + b +
                "]+10*k;\n";
        ++pairs;
      }
      CompiledBlock block(LoopScript("int x;\nint y;\nint zero;\nint k;\nint i;\nint v[3];\nint res[16];", body));
      ASSERT_TRUE(block.linked) << block.errors;
      ASSERT_EQ(block.errors, "");
      for (int32_t x : {0, 7, -7, 8, 6, -6, -8, 16777214, 16777215, 16777216, 16777217, -16777215, -16777216,
                        -16777217, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1})
        for (int32_t y : {0, 7, -7, 16777215, 16777216, 16777217, -16777216, -16777217, INT_MAX, INT_MIN})
          for (int32_t i : {2, 3, -1}) {
            ValueCell* res = block.Global("res");
            for (int k = 0; k < 2 * pairs; ++k) res->intArray[k] = 0;
            block.Global("x")->intValue = x;
            block.Global("y")->intValue = y;
            block.Global("i")->intValue = i;
            block.Global("v")->intArray[2] = x;
            block.Run("LOOP");
            for (int k = 0; k < pairs; ++k)
              ASSERT_EQ(res->intArray[2 * k], res->intArray[2 * k + 1])
                  << tested << comparison << literals[k] << " for " << x << ", " << y << " at " << i;
          }
    }
}

// Assignment steps chosen for their target against the general step, from edge values; the
// host record's fields as targets with the record there and without one.
TEST(AssignmentShapes, StepsComputeWhatTheGeneralStepComputes) {
  const char* const targets[] = {"x", "y", "v[1]", "v[i]", "v[7]", "rule.card", "rule.speed"};
  const char* const operators[] = {"=", "+=", "-=", "++", "--"};
  const char* const values[] = {"0.5", "2.9", "0-2.9", "big+1", "top", "low", "5000000000.5",
                                "x*3%7+y", "v[1]-1", "bump()", "1", "x", "y", "twice(x)+v[i]",
                                "top-bump()", "0-1", "getNbCard(2)", "rule.player",
                                "rule.result*3"};
  std::string body;
  for (const char* target : targets)
    for (const char* op : operators)
      for (const char* value : values) {
        bool step = op[1] == op[0];
        body += std::string(target) + op + (step ? "" : value) + ";\n";
      }
  std::string globals =
      "int x;\nfloat y;\nint v[3];\nint i = 2;\nint big = 16777216;\nint top;\nint low;\n"
      "int calls;";
  CompiledBlock block(LoopScript(globals, body, kFunctions));
  ASSERT_TRUE(block.linked) << block.errors;
  block.Global("top")->intValue = INT_MAX;
  block.Global("low")->intValue = INT_MIN;
  ScriptFunction* function = block.program->loop;
  ProgramInstance* instance = &block.program->OwnInstance();
  instance->hostInt = block.record;
  instance->hostRecord = block.record;
  const int32_t starts[] = {0, 7, -7, INT_MAX, INT_MIN, 16777217};
  constexpr int kWords = 6 + kRuleFieldCount;
  int checked = 0;
  for (const Instruction& instruction : function->instructions) {
    if (instruction.kind != TYPE_OPERATION) continue;
    for (int32_t start : starts) {
      const bool withRecord = checked % 2 == 0;
      instance->hostInt = withRecord ? block.record : nullptr;
      instance->hostRecord = instance->hostInt;
      int32_t after[2][kWords];
      for (int run = 0; run < 2; ++run) {
        for (int k = 0; k < kRuleFieldCount; ++k) block.record[k] = static_cast<int32_t>(static_cast<uint32_t>(start) - k);
        block.Global("x")->intValue = start;
        block.Global("y")->floatValue = static_cast<float>(start) + 0.25f;
        for (int k = 0; k < 3; ++k) block.Global("v")->intArray[k] = static_cast<int32_t>(static_cast<uint32_t>(start) + k);
        block.Global("calls")->intValue = start;
        if (run == 0) instruction.assign(instance, instruction);
        else RunAnyAssignment(instance, instruction);
        after[run][0] = block.Global("x")->intValue;
        std::memcpy(&after[run][1], &block.Global("y")->floatValue, 4);
        for (int k = 0; k < 3; ++k) after[run][2 + k] = block.Global("v")->intArray[k];
        after[run][5] = block.Global("calls")->intValue;
        std::memcpy(&after[run][6], block.record, sizeof block.record);
      }
      ASSERT_EQ(0, std::memcmp(after[0], after[1], sizeof after[0]))
          << "assignment " << (&instruction - function->instructions.data()) << " from " << start;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 7 * 5 * 19 * 6);
  // Every plain store into an int field of the record took a step of its own.
  int ownSteps = 0;
  for (const Instruction& instruction : function->instructions)
    if (instruction.kind == TYPE_OPERATION && instruction.thirdTree && instruction.thirdTree->kind == kNodeHostInt &&
        instruction.assign != &RunAnyAssignment)
      ++ownSteps;
  EXPECT_EQ(ownSteps, 19);
  EXPECT_EQ(instance->hostFieldCount, kRuleFieldCount);
}

// Counted loops read their variable and limit in place; the same loop with a limit that is no
// literal takes the general path. Both must run the same rounds.
TEST(LoopShapes, CountedLoopsRunTheRoundsOfTheGeneralLoop) {
  const char* const heads[] = {
      "i=0;i<10;i++", "i=0;i<=10;i++", "i=10;i>0;i--", "i=10;i>=0;i--", "i=5;i<5;i++",
      "i=16777215;i<16777218;i++", "i=2147483640;i<2147483647;i++", "i=0-3;i>=0-6;i--",
      "i=0;j<4;i++", "i=0;i<10;i+=3"};
  for (const char* head : heads) {
    std::string general = head;
    size_t second = general.find(';', general.find(';') + 1);
    general.insert(second, "+z");
    CompiledBlock fast(LoopScript("int i;\nint j;\nint z;\nint r;",
                                  std::string("for (") + head + ")\n{\nr=r*3+i%7;\nj++;\n}"));
    CompiledBlock slow(LoopScript("int i;\nint j;\nint z;\nint r;",
                                  "for (" + general + ")\n{\nr=r*3+i%7;\nj++;\n}"));
    ASSERT_TRUE(fast.linked && slow.linked) << fast.errors << slow.errors;
    fast.Run("LOOP");
    slow.Run("LOOP");
    EXPECT_EQ(fast.GlobalInt("i"), slow.GlobalInt("i")) << head;
    EXPECT_EQ(fast.GlobalInt("j"), slow.GlobalInt("j")) << head;
    EXPECT_EQ(fast.GlobalInt("r"), slow.GlobalInt("r")) << head;
  }
}

// Whole functions in register code against the instruction loop: random assignments, ifs with
// elses, counted loops with breaks, returns and call statements over the leaves above (calls with
// side effects among them), each program compiled twice and the second copy run without its
// register code.
// The value returned, every global and the calls made must be the same.
TEST(RegisterCode, RunsWhatTheInstructionLoopRuns) {
  ValueCell* callsOfRun = nullptr;
  TestHost::Results()["pair"] = [&callsOfRun](const HostCall& call) {
    ++callsOfRun->intValue;
    return wrapping::Sub(wrapping::Mul(call.ints[0], 7), call.ints[1]);
  };
  TestHost::Results()["triple"] = [&callsOfRun](const HostCall& call) {
    callsOfRun->intValue = wrapping::Add(callsOfRun->intValue, 2);
    return wrapping::Add(wrapping::Mul(wrapping::Sub(call.ints[0], call.ints[1]), 5), call.ints[2]);
  };
  TestHost::Results()["moveCard"] = [&callsOfRun](const HostCall& call) {
    int32_t weighed = callsOfRun->intValue;
    for (int k = 0; k < 6; ++k) weighed = wrapping::Add(wrapping::Mul(weighed, 3), call.ints[k]);
    callsOfRun->intValue = weighed;
    return 0;
  };
  const char* const targets[] = {"a", "b", "f", "g[i]", "g[b]", "h[1]", "calls", "big", "rule.count"};
  const char* const operators[] = {"=", "=", "+=", "-=", "++", "--"};
  std::mt19937 random(20261225);
  auto assignment = [&]() {
    const std::string op = operators[random() % 6];
    const std::string target = targets[random() % 9];
    // Now and then an element plus a leaf, as counts are kept.
    if (random() % 10 == 0) return target + "=g[" + kLeaves[random() % 8] + "]+" + RandomExpression(random, 0) + ";\n";
    return target + op + (op[1] == op[0] ? "" : RandomExpression(random, 1 + random() % 3)) + ";\n";
  };
  // Call statements of built-ins and script functions of none to three int arguments, of a
  // built-in of six, and of one with a float and a text parameter.
  const char* const statementCalls[] = {"bump(", "twice(", "both(", "weigh(", "pair(", "triple(", "getNbCard(", "mix(", "moveCard("};
  const int statementArguments[] = {0, 1, 2, 3, 2, 3, 1, 2, 6};
  auto callStatement = [&]() {
    const int callee = static_cast<int>(random() % 9);
    std::string text = statementCalls[callee];
    // Six arguments are read in place only without a call among them: mostly leaves without one.
    for (int argument = 0; argument < statementArguments[callee]; ++argument)
      text += (argument ? "," : "") + (statementArguments[callee] == 6 && random() % 4 != 0
                                           ? std::string(kLeaves[random() % 25])
                                           : RandomExpression(random, 1 + random() % 2));
    return text + ");\n";
  };
  int withRegisterCode = 0;
  int nativeCalls[4] = {};
  int nativeCallsToVariables = 0;
  int scriptCalls[4] = {};
  int scriptCallsToVariables = 0;
  int callStatements[2] = {};
  int hostFieldOperations[kRegIntElementAddF - kRegHostInt] = {};
  int joinedOperations[kRegCodeCount - kRegIntElementAddF] = {};
  constexpr int kPrograms = 400;
  for (int k = 0; k < kPrograms; ++k) {
    std::string body = "int j;\n";
    for (int statement = 0; statement < 5; ++statement) {
      switch (random() % 6) {
        case 0:
          body += assignment();
          break;
        case 3:
          body += callStatement();
          break;
        case 1:
          body += "if (" + RandomCondition(random, 2) + ")\n{\n" + assignment() + "}\nelse\n{\n" + assignment() + "}\n";
          break;
        case 2:
          body += "for (j=0;j<3;j++)\n{\n" + assignment() + "if (" + RandomCondition(random, 1) + ")\nbreak;\n" +
                  assignment() + "}\n";
          break;
        case 4:
          body += "if (" + RandomCondition(random, 1) + ")\nreturn " + RandomExpression(random, 2) + ";\n";
          break;
        default: {
          // A leaf stored, then compared from where it went with a leaf or a call read in place.
          const char* const calls[] = {"bump()", "pair(a,3)", "getNbCard(7)", "both(b,a)", "weigh(a,b,i)"};
          const std::string target = targets[random() % 9];
          const std::string compared = random() % 3 == 0 ? calls[random() % 5] : kLeaves[random() % 20];
          body += target + "=" + kLeaves[random() % (sizeof kLeaves / sizeof *kLeaves)] + ";\nif (" + target +
                  kComparisons[random() % 7] + compared + ")\n{\n" + assignment() + "}\n";
          break;
        }
      }
    }
    body += "return " + RandomExpression(random, 2) + ";\n";
    const std::string script = LoopScript(kGlobals, body, kFunctions);
    CompiledBlock registers(script);
    CompiledBlock instructions(script);
    ASSERT_TRUE(registers.linked && instructions.linked) << registers.errors << body;
    if (!registers.program->loop->registerCode.empty()) ++withRegisterCode;
    std::vector<const ScriptFunction*> compiled = {registers.program->loop};
    for (const ScriptFunction* function = registers.program->functions; function; function = function->next)
      compiled.push_back(function);
    for (const ScriptFunction* function : compiled) {
      for (const RegisterOp& op : function->registerCode) {
        if (op.code == kRegNativeCall || op.code == kRegNativeCallToIntCell) ++nativeCalls[op.compare];
        if (op.code == kRegNativeCallToIntCell) ++nativeCallsToVariables;
        if (op.code == kRegScriptCall || op.code == kRegScriptCallToIntCell) ++scriptCalls[op.compare];
        if (op.code == kRegScriptCallToIntCell) ++scriptCallsToVariables;
        if (op.code == kRegNativeCallStatement || op.code == kRegScriptCallStatement)
          ++callStatements[op.code == kRegScriptCallStatement];
        if (op.code >= kRegHostInt && op.code < kRegIntElementAddF) ++hostFieldOperations[op.code - kRegHostInt];
        if (op.code >= kRegIntElementAddF) ++joinedOperations[op.code - kRegIntElementAddF];
      }
    }
    instructions.program->loop->registerCode.clear();
    for (ScriptFunction* function = instructions.program->functions; function; function = function->next)
      function->registerCode.clear();
    int32_t after[2][18 + kRuleFieldCount];
    for (int run = 0; run < 2; ++run) {
      CompiledBlock& block = run == 0 ? registers : instructions;
      block.Global("big")->intValue = 16777217;
      block.Global("top")->intValue = INT_MAX;
      block.Global("low")->intValue = INT_MIN;
      block.Global("huge")->floatValue = 3e9f;
      block.record[kRuleCount] = 3;
      block.record[kRulePlayer] = 16777217;
      callsOfRun = block.Global("calls");
      after[run][0] = block.Run("LOOP");
      int word = 1;
      for (const char* name : {"a", "b", "n", "z", "big", "top", "low", "i", "calls"})
        after[run][word++] = block.GlobalInt(name);
      for (const char* name : {"f", "nf", "huge"}) std::memcpy(&after[run][word++], &block.Global(name)->floatValue, 4);
      for (int e = 0; e < 3; ++e) after[run][word++] = block.Global("g")->intArray[e];
      std::memcpy(&after[run][word], block.Global("h")->floatArray, 8);
      std::memcpy(&after[run][18], block.record, sizeof block.record);
    }
    ASSERT_EQ(0, std::memcmp(after[0], after[1], sizeof after[0])) << body;
  }
  TestHost::Results().erase("pair");
  TestHost::Results().erase("triple");
  TestHost::Results().erase("moveCard");
  // Nearly every program is register code; those with a for stepped by an expression are not.
  EXPECT_GT(withRegisterCode, kPrograms * 9 / 10);
  // Built-ins with int arguments were called by operations of their own, as many as three
  // arguments, into temporaries and straight into variables.
  for (int arguments = 1; arguments <= 3; ++arguments) EXPECT_GT(nativeCalls[arguments], 0) << arguments;
  EXPECT_GT(nativeCallsToVariables, 0);
  // Script functions too, from none to three arguments, and call statements of both.
  for (int arguments = 0; arguments <= 3; ++arguments) EXPECT_GT(scriptCalls[arguments], 0) << arguments;
  EXPECT_GT(scriptCallsToVariables, 0);
  EXPECT_GT(callStatements[0], 0);
  EXPECT_GT(callStatements[1], 0);
  // Host fields read, compared, stored into variables and written.
  for (int code = kRegHostInt; code < kRegIntElementAddF; ++code)
    EXPECT_GT(hostFieldOperations[code - kRegHostInt], 0) << code;
  // And the pairs joined in one operation, and two calls compared.
  for (int code = kRegIntElementAddF; code < kRegCodeCount; ++code)
    EXPECT_GT(joinedOperations[code - kRegIntElementAddF], 0) << code;
}

// Host fields as register operands: read, compared in place, stored into a variable and written,
// against the instruction loop, with values a float does not hold exactly and a record too short
// for the field read.
TEST(RegisterCode, ReadsAndWritesHostFieldsAsTheInstructionLoopDoes) {
  struct Case {
    const char* body;
    RegisterCode operation;
  };
  const Case cases[] = {
      {"r=rule.count+1;\nreturn r;", kRegHostInt},
      {"r=rule.player;\nreturn r;", kRegHostIntToIntCell},
      {"if (rule.count==r)\nreturn 1;\nreturn 2;", kRegJumpHostIntCompare},
      {"if (rule.player>16777216)\nreturn 1;\nreturn 2;", kRegJumpHostIntCompare},
      {"rule.count=r;\nreturn rule.count;", kRegStoreHostIntI},
      {"rule.result=rule.player;\nreturn rule.result;", kRegStoreHostIntI},
      {"rule.count=rule.count*f;\nreturn rule.count;", kRegStoreHostIntF},
  };
  for (const Case& c : cases) {
    const std::string script = LoopScript("int r = 3;\nfloat f = 0.5;", c.body);
    for (const int fields : {kRuleFieldCount, kRuleCount}) {
      CompiledBlock registers(script);
      CompiledBlock instructions(script);
      ASSERT_TRUE(registers.linked && instructions.linked) << registers.errors << c.body;
      bool found = false;
      for (const RegisterOp& op : registers.program->loop->registerCode) found = found || op.code == c.operation;
      EXPECT_TRUE(found) << c.body;
      instructions.program->loop->registerCode.clear();
      int32_t answers[2];
      int32_t records[2][kRuleFieldCount];
      for (int run = 0; run < 2; ++run) {
        CompiledBlock& block = run == 0 ? registers : instructions;
        block.record[kRuleCount] = 3;
        block.record[kRulePlayer] = 16777217;
        // A record of fewer fields: those past its end read 0 and take nothing.
        block.program->OwnInstanceIfLinked()->hostFieldCount = fields;
        answers[run] = block.Run("LOOP");
        std::memcpy(records[run], block.record, sizeof block.record);
      }
      EXPECT_EQ(answers[0], answers[1]) << c.body << " fields " << fields;
      EXPECT_EQ(0, std::memcmp(records[0], records[1], sizeof records[0])) << c.body << " fields " << fields;
    }
  }
}

// A compare joins the operation before it, a store ending the statement before or a for's start
// or call of its own, and runs as the two did; not where a jump lands on the compare, as the end
// of a then block jumps over its else onto the statement after.
TEST(RegisterCode, JoinsACompareToTheOperationBeforeItWhereNoJumpLandsOnIt) {
  TestHost::Results()["getNbCard"] = [](const HostCall& call) { return call.ints[0] * 2; };
  struct Case {
    const char* body;
    RegisterCode operation;
    bool joined;
    int32_t answer;
  };
  const Case cases[] = {
      {"s=7;\nif (s>r)\n{\nr=r+10;\n}\nreturn r;", kRegStoreIntCellFJumpIntCompare, true, 13},
      {"for (s=0;s<r;s++)\n{\nr=r-1;\n}\nreturn r*10+s;", kRegSetIntCellJumpIntCompare, true, 12},
      {"for (s=big;s<r;s++)\n{\nr=r-1;\n}\nreturn s;", kRegSetIntCellJumpIntCompare, true, 16777217},
      {"s=v[i];\nif (s==5)\n{\nr=9;\n}\nreturn r;", kRegIntElementToIntCellJumpIntCompare, true, 9},
      {"s=v[o];\nif (s==0)\n{\nr=9;\n}\nreturn r;", kRegIntElementToIntCellJumpIntCompare, true, 9},
      {"v[i]=r;\nif (v[i]==3)\n{\nr=8;\n}\nreturn r+v[i];", kRegStoreIntElementIJumpIntCompare, true, 11},
      // Outside the array the store takes nothing and the element compared reads 0.
      {"v[o]=r;\nif (v[o]==0)\n{\nr=8;\n}\nreturn r;", kRegStoreIntElementIJumpIntCompare, true, 8},
      // Another element than the one written: two operations.
      {"v[i]=r;\nif (v[s]==3)\n{\nr=8;\n}\nreturn r;", kRegStoreIntElementIJumpIntCompare, false, 3},
      {"if (getNbCard(7)>r)\n{\nr=r+1;\n}\nreturn r;", kRegJumpNativeCallIntCompare, true, 4},
      {"if (getNbCard(r)==big)\n{\nr=r+1;\n}\nreturn r;", kRegJumpNativeCallIntCompare, true, 3},
      // A variable compared with a call is read before it: no join.
      {"if (r<getNbCard(7))\n{\nr=r+1;\n}\nreturn r;", kRegJumpNativeCallIntCompare, false, 4},
      {"if (r<5)\n{\ns=1;\n}\nelse\n{\ns=2;\n}\nif (s==2)\n{\nr=r+4;\n}\nreturn r*10+s;",
       kRegStoreIntCellFJumpIntCompare, false, 31},
      {"if (r>5)\n{\ns=1;\n}\nelse\n{\ns=2;\n}\nif (s==2)\n{\nr=r+4;\n}\nreturn r*10+s;",
       kRegStoreIntCellFJumpIntCompare, false, 72},
  };
  for (const Case& c : cases) {
    const std::string script = LoopScript("int r = 3;\nint s;\nint v[3];\nint i = 1;\nint o = 7;\nint big = 16777217;", c.body);
    CompiledBlock registers(script);
    CompiledBlock instructions(script);
    ASSERT_TRUE(registers.linked && instructions.linked) << registers.errors << c.body;
    ASSERT_FALSE(registers.program->loop->registerCode.empty()) << c.body;
    bool found = false;
    for (const RegisterOp& op : registers.program->loop->registerCode) found = found || op.code == c.operation;
    EXPECT_EQ(found, c.joined) << c.body;
    instructions.program->loop->registerCode.clear();
    registers.Global("v")->intArray[1] = 5;
    instructions.Global("v")->intArray[1] = 5;
    EXPECT_EQ(registers.Run("LOOP"), c.answer) << c.body;
    EXPECT_EQ(instructions.Run("LOOP"), c.answer) << c.body;
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(registers.Global("v")->intArray[k], instructions.Global("v")->intArray[k]) << c.body;
  }
  TestHost::Results().erase("getNbCard");
}

// Every literal is a constant cell of its own value: many distinct ints and floats, and the same
// value written as an int and as a float, each read back as written.
TEST(RegisterCode, EachLiteralKeepsItsValue) {
  std::string body;
  int64_t sum = 0;
  for (int k = 0; k < 900; ++k) {
    const int literal = k * 7919 % 100003 - 50000;
    body += "r=r+" + std::to_string(literal) + ";\n";
    sum += literal;
  }
  body += "f=f+2.5;\nf=f+2;\nf=f+0.25;\nif (f==4.75)\nr=r+1;\nreturn r;";
  CompiledBlock block(LoopScript("int r;\nfloat f;", body));
  ASSERT_TRUE(block.linked) << block.errors;
  EXPECT_FALSE(block.program->loop->registerCode.empty());
  EXPECT_EQ(block.Run("LOOP"), sum + 1);
  EXPECT_EQ(block.GlobalFloat("f"), 4.75f);
}
}  // namespace
