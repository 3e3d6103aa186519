// Instances of one compiled program: each holds its own globals, locals, parameters, texts and
// arrays, so that runs in one never change another; a copy made between runs goes on as the
// original would.
#include <gtest/gtest.h>

#include <string>

#include "tests/script/test_host.h"

namespace {

// Globals of every kind that LOOP changes through a function with parameters, a local array, a
// structure and a text written by memset.
const char kGlobals[] =
    "int runs;\nfloat half;\nint seen[4];\nvector v = {1,2,3};\nchar* s = \"abcd\";\n";
const char kFunctions[] =
    "int bump(int by, float f)\n{\nint local[2] = {5,6};\nlocal[0]=local[0]+by;\nhalf=half+f;\n"
    "return local[0];\n}\n";
const char kBody[] =
    "runs=runs+bump(rule.action,0.5);\nseen[runs%4]=runs;\nv.x=v.x+runs;\nmemset(s,65+runs%26,2);\n";

// What an instance holds of the globals above.
std::string Snapshot(ProgramInstance& instance) {
  std::string text = std::to_string(instance.Global("runs")->intValue) + " " +
                     std::to_string(instance.Global("half")->floatValue) + " ";
  for (int k = 0; k < 4; ++k) text += std::to_string(instance.Global("seen")->intArray[k]) + ",";
  text += " " + std::to_string(instance.Global("v")->floatArray[0]) + " ";
  return text + instance.Global("s")->text;
}

int RunLoop(const Program& program, ProgramInstance& instance, int action) {
  int32_t record[kRuleFieldCount] = {};
  record[kRuleAction] = action;
  return program.loop->Run(instance, record);
}

TEST(ProgramInstances, RunsInOneInstanceLeaveTheOthersAsTheyWere) {
  CompiledBlock block(LoopScript(kGlobals, kBody, kFunctions));
  ASSERT_TRUE(block.linked) << block.errors;
  const Program& program = *block.program;
  ProgramInstance first(program), second(program);
  const std::string start = Snapshot(first);
  EXPECT_EQ(start, Snapshot(second));
  EXPECT_EQ(start, Snapshot(block.program->OwnInstance()));
  for (int k = 0; k < 3; ++k) RunLoop(program, first, 2);
  EXPECT_NE(Snapshot(first), start);
  EXPECT_EQ(Snapshot(second), start) << "the second instance saw nothing of the first's runs";
  EXPECT_EQ(Snapshot(block.program->OwnInstance()), start);
  // Each run of a function starts its local array from its declared values, in every instance.
  RunLoop(program, second, 2);
  EXPECT_EQ(second.Global("runs")->intValue, 7);
  EXPECT_EQ(first.Global("runs")->intValue, 21);
}

TEST(ProgramInstances, ACopyGoesOnAsTheOriginal) {
  CompiledBlock block(LoopScript(kGlobals, kBody, kFunctions));
  ASSERT_TRUE(block.linked) << block.errors;
  const Program& program = *block.program;
  ProgramInstance original(program);
  for (int k = 0; k < 5; ++k) RunLoop(program, original, k);
  ProgramInstance copy(original);
  EXPECT_EQ(Snapshot(copy), Snapshot(original));
  EXPECT_NE(copy.Global("s")->text, original.Global("s")->text) << "the copy has its own text";
  EXPECT_NE(copy.Global("seen")->intArray, original.Global("seen")->intArray);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(RunLoop(program, copy, k), RunLoop(program, original, k));
    EXPECT_EQ(Snapshot(copy), Snapshot(original)) << "after run " << k;
  }
  const std::string before = Snapshot(original);
  RunLoop(program, copy, 9);
  EXPECT_EQ(Snapshot(original), before) << "runs of the copy leave the original alone";
}

}  // namespace
