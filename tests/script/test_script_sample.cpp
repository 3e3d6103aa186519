// A whole rules file with its three programs, checked against what a host must observe, and
// a bounded mutation run over it: no mutant may crash, hang or overrun.
#include <gtest/gtest.h>

#include <random>

#include "tests/script/test_host.h"

namespace {
const char* const kSampleLines[] = {
    "programInit", "{", "void OPEN()", "{", "int k;",
    "AddContainer(1,0,0,0,-10,0,0,0,1);", "AddContainer(1,1,0,0,10,0,0,0,0);",
    "AddContainer(2,-1,0,0,0,0,0,0,1);", "AddTeam(\"North\");",
    "AddPlayer(0,\"Sud\",0,20,-30,0,0,0,0,0);", "AddPlayer(0,\"Nord\",0,20,30,0,0,0,0,1);",
    "for (k=0;k<8;k++)", "InitCard(2,\"card\",0,k/4,k%4);", "}", "void LOOP()", "{", "}", "}",
    "programAction", "{", "struct Tally", "{", "int played;", "}", "struct Tally seats[2];",
    "int scores[2]={0,0};", "vector pos;", "matrix mtx;", "float len;",
    "int higher(int a, int b)", "{", "if (a>b)", "return a;", "return b;", "}", "void OPEN()",
    "{", "deal(2,4,0,2,1,1,0); # two seats - four cards each", "pos.Init(1,2,3);",
    "mtx.Translation(1,2,3);", "pos=pos*mtx;", "len=pos|pos;", "}", "void LOOP()", "{",
    "int v;", "if (ruleAction.card==-1)", "ruleAction.accept=0;", "else", "{",
    "moveCard(ruleAction.container,ruleAction.card,ruleAction.card,2,-1,1);",
    "seats[ruleAction.player].played++;", "v=getCardValue(2,0);",
    "scores[ruleAction.player]+=higher(v,1);", "ruleAction.accept=1;", "}",
    "switch (ruleAction.count)", "{", "case 1:", "ruleAction.variable1=scores[0]+scores[1];",
    "break;", "}", "}", "}", "programAI", "{", "void LOOP()", "{", "int n;",
    "n=getNbCard(ruleAI.player);", "ruleAI.container=ruleAI.player;", "while (n>0)", "{", "n--;",
    "if (getCardValue(ruleAI.player,n)>=2)", "ruleAI.result=n;", "}", "}", "}",
};

std::string Sample(const char* lineEnd) {
  std::string text;
  for (const char* line : kSampleLines) text += std::string(line) + lineEnd;
  return text;
}

class SampleScript : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TestHost::Reset(); }
  std::string text = Sample(GetParam());
};

TEST_P(SampleScript, InitProgramCreatesTheTable) {
  CompiledBlock init(text, "programInit", TestBuiltins, SampleInitVariables);
  ASSERT_TRUE(init.linked) << init.errors;
  EXPECT_EQ(init.errors, "");
  init.Run("OPEN");
  std::vector<HostCall> containers = TestHost::CallsOf("AddContainer");
  ASSERT_EQ(containers.size(), 3u);
  EXPECT_EQ(containers[0].ints, (std::vector<int>{1, 0, 0, 0, -10, 0, 0, 0, 1}));
  EXPECT_EQ(containers[1].ints, (std::vector<int>{1, 1, 0, 0, 10, 0, 0, 0, 0}));
  EXPECT_EQ(containers[2].ints, (std::vector<int>{2, -1, 0, 0, 0, 0, 0, 0, 1}));
  ASSERT_EQ(TestHost::CallsOf("AddTeam").size(), 1u);
  EXPECT_EQ(TestHost::CallsOf("AddTeam")[0].texts[0], "North");
  std::vector<HostCall> players = TestHost::CallsOf("AddPlayer");
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].texts[0], "Sud");
  EXPECT_EQ(players[0].ints, (std::vector<int>{0, 0, 20, -30, 0, 0, 0, 0, 0}));
  EXPECT_EQ(players[1].texts[0], "Nord");
  EXPECT_EQ(players[1].ints, (std::vector<int>{0, 0, 20, 30, 0, 0, 0, 0, 1}));
  std::vector<HostCall> cards = TestHost::CallsOf("InitCard");
  ASSERT_EQ(cards.size(), 8u);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(cards[k].texts[0], "card");
    EXPECT_EQ(cards[k].ints, (std::vector<int>{2, 0, k / 4, k % 4})) << k;
  }
}

TEST_P(SampleScript, ActionProgramDealsAndComputesItsVectors) {
  CompiledBlock action(text, "programAction", TestBuiltins, SampleActionVariables);
  ASSERT_TRUE(action.linked) << action.errors;
  EXPECT_EQ(action.errors, "");
  action.Run("OPEN");
  ASSERT_EQ(TestHost::CallsOf("deal").size(), 1u);
  EXPECT_EQ(TestHost::CallsOf("deal")[0].ints, (std::vector<int>{2, 4, 0, 2, 1, 1, 0}));
  ValueCell* pos = action.Global("pos");
  ASSERT_NE(pos, nullptr);
  EXPECT_FLOAT_EQ(pos->floatArray[0], 2.0f);
  EXPECT_FLOAT_EQ(pos->floatArray[1], 4.0f);
  EXPECT_FLOAT_EQ(pos->floatArray[2], 6.0f);
  EXPECT_FLOAT_EQ(action.GlobalFloat("len"), 56.0f);
}

TEST_P(SampleScript, ActionLoopPlaysAMove) {
  CompiledBlock action(text, "programAction", TestBuiltins, SampleActionVariables);
  ASSERT_TRUE(action.linked) << action.errors;
  int32_t record[kRuleFieldCount] = {};
  record[kRuleCard] = -1;
  record[kRuleAccept] = 7;
  action.Run("LOOP", record);
  EXPECT_EQ(record[kRuleAccept], 0);
  EXPECT_TRUE(TestHost::Calls().empty());

  TestHost::Results()["getCardValue"] = [](const HostCall&) { return 3; };
  record[kRuleContainer] = 5;
  record[kRuleCard] = 2;
  record[kRulePlayer] = 0;
  record[kRuleCount] = 1;
  action.Run("LOOP", record);
  ASSERT_EQ(TestHost::CallsOf("moveCard").size(), 1u);
  EXPECT_EQ(TestHost::CallsOf("moveCard")[0].ints, (std::vector<int>{5, 2, 2, 2, -1, 1}));
  ASSERT_EQ(TestHost::CallsOf("getCardValue").size(), 1u);
  EXPECT_EQ(TestHost::CallsOf("getCardValue")[0].ints, (std::vector<int>{2, 0}));
  EXPECT_EQ(action.Global("seats")->intArray[0], 1);
  EXPECT_EQ(action.Global("scores")->intArray[0], 3);
  EXPECT_EQ(record[kRuleAccept], 1);
  EXPECT_EQ(record[kRuleVariable1], 3);

  // A second move by seat 1 with a low card adds higher(1,1) = 1.
  TestHost::Results()["getCardValue"] = [](const HostCall&) { return 0; };
  record[kRulePlayer] = 1;
  action.Run("LOOP", record);
  EXPECT_EQ(action.Global("seats")->intArray[1], 1);
  EXPECT_EQ(action.Global("scores")->intArray[1], 1);
  EXPECT_EQ(record[kRuleVariable1], 4);
}

TEST_P(SampleScript, AIProgramPicksTheLowestStrongCard) {
  CompiledBlock ai(text, "programAI", TestBuiltins, SampleAIVariables);
  ASSERT_TRUE(ai.linked) << ai.errors;
  const int values[] = {1, 2, 0, 3, 1};
  TestHost::Results()["getNbCard"] = [](const HostCall&) { return 5; };
  TestHost::Results()["getCardValue"] = [&](const HostCall& call) { return values[call.ints[1]]; };
  int32_t record[kRuleFieldCount] = {};
  record[1] = 3;    // ruleAI.player
  record[7] = -1;   // ruleAI.result, preset by the engine
  ai.Run("LOOP", record);
  EXPECT_EQ(TestHost::CallsOf("getNbCard")[0].ints, std::vector<int>{3});
  std::vector<HostCall> asked = TestHost::CallsOf("getCardValue");
  ASSERT_EQ(asked.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(asked[i].ints, (std::vector<int>{3, 4 - i}));
  EXPECT_EQ(record[3], 3);  // ruleAI.container
  EXPECT_EQ(record[7], 1);

  TestHost::Results()["getCardValue"] = [](const HostCall&) { return 1; };
  record[7] = -1;
  ai.Run("LOOP", record);
  EXPECT_EQ(record[7], -1);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, SampleScript, ::testing::Values("\r\n", "\n"));

// A second program for the mutants, with the forms the sample lacks.
const char kRichProgram[] =
    "programAction\r\n{\r\nchar* s;\r\nchar* t = \"abc\";\r\nvector v = {1,2,3};\r\n"
    "matrix m;\r\nint a[4]={1,2,3,4};\r\nfloat f = 1.5;\r\nint sp;\r\nint st[8];\r\n"
    "int down(int n)\r\n{\r\nif (n<1)\r\nreturn 0;\r\nsp++;\r\nst[sp%8]=n;\r\n"
    "return down(n-1)+1;\r\n}\r\nvoid spin(vector w, int k)\r\n{\r\nw.x=w.y*k;\r\n}\r\n"
    "void OPEN()\r\n{\r\nint i;\r\ns=malloc(8);\r\nmemset(s,65,8);\r\nmemcpy(s,t,4);\r\n"
    "m.Rotation(0.5,1,f);\r\nv=v*m+v^v;\r\nspin(v,3);\r\nf=v|v;\r\n"
    "for (i=0;i<4;i+=1)\r\n{\r\nswitch (a[i]%3)\r\n{\r\ncase 0:\r\nbreak;\r\n"
    "default:\r\na[i]=a[i]*2-s[i];\r\n}\r\n}\r\nwhile (i>0)\r\n{\r\ni--;\r\n"
    "if (a[i]>2 || a[i]<-2 && i!=1)\r\nbreak;\r\nelse if (i==2)\r\n{\r\nnote(i,f,\"x,y\");\r\n}\r\n}\r\n"
    "ruleAction.accept=down(5)+abs(0-i)+sqrt(16)/cos(0);\r\nfree(s);\r\n}\r\n"
    "void LOOP()\r\n{\r\n}\r\n}\r\n";

TEST(RichProgram, CompilesCleanlyAndRuns) {
  TestHost::Reset();
  CompiledBlock action(kRichProgram, "programAction", TestBuiltins, SampleActionVariables);
  ASSERT_TRUE(action.linked);
  EXPECT_EQ(action.errors, "");
  int32_t record[kRuleFieldCount] = {};
  action.Run("OPEN", record);
  EXPECT_GE(record[kRuleAccept], 9);
  EXPECT_EQ(action.Global("s")->text, nullptr);
}

// Mutants of the sample: characters dropped, doubled, replaced or inserted, lines
// swapped or cut. Every block must compile and run to its end under the budget.
TEST(SampleMutants, NothingCrashesOrHangs) {
  SetRunInstructionBudget(200000);
  const std::string original = Sample("\r\n") + kRichProgram;
  const char alphabet[] = "{}()[];,=+-*/%<>|^&.\"#\r\n 0123456789aekntxz";
  std::mt19937 random(20261219);
  for (int round = 0; round < 300; ++round) {
    std::string text = original;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t at = random() % text.size();
      switch (random() % 6) {
        case 0: text.erase(at, 1 + random() % 3); break;
        case 1: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
        case 2: text[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
        case 3: text.insert(at, text.substr(at, random() % 40)); break;
        case 4: text.resize(at); break;
        default: text.insert(at, std::string(random() % 300, "({[\"x"[random() % 5])); break;
      }
    }
    for (const char* block : {"programInit", "programAction", "programAI"}) {
      TestHost::Reset();
      TestHost::Results()["getNbCard"] = [](const HostCall&) { return 6; };
      TestHost::Results()["getCardValue"] = [](const HostCall& call) { return call.ints[1]; };
      HostVariable* variables = block[7] == 'I' && block[8] == 'n' ? SampleInitVariables
                                : block[7] == 'A' && block[8] == 'c' ? SampleActionVariables
                                                                     : SampleAIVariables;
      CompiledBlock program(text, block, TestBuiltins, variables);
      int32_t record[kRuleFieldCount] = {1, 2, 1, 3, 2, 1, 1, -1, 0, 0};
      program.Run("OPEN", record);
      program.Run("LOOP", record);
      program.Run("LOOP", record);
    }
  }
  SetRunInstructionBudget(kRunInstructionBudget);
}
}  // namespace
