// Compile errors: their texts, and the limits of the language, each refused with an error
// instead of written past.
#include <gtest/gtest.h>

#include "tests/script/test_host.h"

namespace {
struct ErrorCase {
  const char* name;
  std::string script;
  std::string expected;  // a line the compile-error text must hold
  bool links;
};

std::string Block(const std::string& inside) { return "programTest\n{\n" + inside + "\n}\n"; }

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Numbered(const char* format, int count) {
  std::string out;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, format, i);
    out += line;
  }
  return out;
}

const ErrorCase kErrorCases[] = {
    {"MissingClosingBrace", "programTest\n{\nvoid LOOP()\n{\nx=1;\n",
     "LOOP::Erreur d'accolade n\xB0" "1\r\n", true},
    {"VoidParameterList", Block("int f(void)\n{\n}\nvoid LOOP()\n{\n}"),
     "f::Erreur definition de la fonction [f]\r\n", false},
    {"HeaderInsideBody", Block("void LOOP()\n{\nint x;\nx=1;\nvoid other()\n{\n}\n}"),
     "LOOP::Warning ligne n\xB0" "3 [void other()]\r\n", true},
    {"SwitchWithoutValue", Block("void LOOP()\n{\nswitch x\n{\n}\n}"),
     "LOOP::Warning ligne n\xB0" "0 [switchx] bad argument\r\n", true},
    {"CaseWithoutColon", Block("void LOOP()\n{\nswitch (1)\n{\ncase 1\n}\n}"),
     "LOOP::Warning ligne n\xB0" "2 [case 1] syntax error\r\n", true},
    {"IfWithoutParentheses", Block("void LOOP()\n{\nif x\nx=1;\n}"),
     "LOOP::Warning ligne n\xB0" "0 [if x]\r\n", true},
    {"ForHeaderThatDoesNotSplit", Block("void LOOP()\n{\nint i;\nfor (i=0;i<3)\ni=1;\n}"),
     "LOOP::Warning ligne n\xB0" "1 [for (i=0;i<3)]\r\n", true},
    {"ForStepOfAnotherForm", Block("void LOOP()\n{\nint i;\nfor (i=0;i<3;i=i*2)\ni=1;\n}"),
     "LOOP::Warning ligne n\xB0" "1 [for (i=0;i<3;i=i*2)]\r\n", true},
    {"ElseWithoutIf", Block("void LOOP()\n{\nint x;\nelse\nx=1;\n}"),
     "LOOP::Warning ligne n\xB0" "1 [else] no if matching else\r\n", true},
    {"DeclarationWithoutCutPoint", Block("void LOOP()\n{\nint x\n}"),
     "LOOP::Erreur ligne n\xB0" "0\r\n", true},
    {"Continue", Block("void LOOP()\n{\nint i;\nwhile (i<3)\n{\ni++;\ncontinue;\n}\n}"),
     "LOOP::Warning ligne n\xB0" "4 [continue;] continue not supported\r\n", true},
    {"UnknownName", Block("void LOOP()\n{\nint x;\nx=y+1;\n}"),
     "LOOP::unknown operand or variable not initialized... [y]\r\n", true},
    {"UnknownFunction", Block("void LOOP()\n{\nnosuch(1,2);\n}"),
     "LOOP::unknown function [nosuch]\r\n", true},
    {"StringWithoutMalloc", Block("char* s;\nvoid LOOP()\n{\ns=\"ab\";\n}"),
     "LOOP::string assignment without malloc [s=\"ab\"]\r\n", true},
    {"UnknownStructureType", Block("struct Nothing n;\nvoid LOOP()\n{\n}"),
     "::unknown structure type [Nothing]\r\n", true},
    {"StructureWordInsideAName", Block("int construction;\nvoid LOOP()\n{\nconstruction=1;\n}"),
     "", true},
    {"ArrayCountZero", Block("int a[0];\nvoid LOOP()\n{\n}"),
     "::error in definition... [int a[0];]\r\n", true},
    {"ArrayCountHuge", Block("int a[1000000000];\nvoid LOOP()\n{\n}"),
     "::error in definition... [int a[1000000000];]\r\n", true},
    {"TooManyInstructions", Block("void LOOP()\n{\nint x;\n" + Repeat("x=1;\n", 1025) + "}"),
     "LOOP::too many instructions\r\n", true},
    {"TooManyLocals", Block("void LOOP()\n{\n" + Numbered("int l%d;\n", 257) + "}"),
     "LOOP::too many locals [l256]\r\n", true},
    {"TooManyGlobals", Block(Numbered("int g%d;\n", 257) + "void LOOP()\n{\n}"),
     "::too many globals [g256]\r\n", true},
    {"TooManyParameters",
     Block("int f(" + Numbered("int p%d,", 16) + "int p16)\n{\n}\nvoid LOOP()\n{\n}"),
     "f::too many parameters\r\n", false},
    {"TooManyNestedBlocks",
     Block("void LOOP()\n{\nint x;\n" + Repeat("if (x==0)\n{\n", 32) + Repeat("}\n", 32) + "}"),
     "LOOP::Warning ligne n\xB0" "32 [x==0] too many nested blocks\r\n", true},
    {"TooManyStructureTypes",
     Block(Numbered("struct T%d\n{\nint a;\n}\n", 15) + "void LOOP()\n{\n}"),
     "::too many structure types [struct T14]\r\n", false},
    {"TooManyMembers", Block("struct Big\n{\n" + Numbered("int m%d;\n", 129) + "}\nvoid LOOP()\n{\n}"),
     "::too many members [int m128;]\r\n", true},
};

class CompileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompileErrors, AreReportedWithTheirText) {
  const ErrorCase& c = GetParam();
  CompiledBlock block(c.script);
  if (c.expected.empty()) EXPECT_EQ(block.errors, "");
  else EXPECT_NE(block.errors.find(c.expected), std::string::npos) << block.errors;
  EXPECT_EQ(block.linked, c.links) << block.errors;
  block.Run("LOOP");
}

INSTANTIATE_TEST_SUITE_P(Table, CompileErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CompileErrorText, StartsEmptyForEveryBlock) {
  CompiledBlock bad(Block("void LOOP()\n{\nx=1;\n}"));
  EXPECT_FALSE(bad.errors.empty());
  CompiledBlock good(Block("int x;\nvoid LOOP()\n{\nx=1;\n}"));
  EXPECT_EQ(good.errors, "");
}

TEST(Truncated, ScriptsEndingInsideADefinitionEnd) {
  for (const char* text : {"programTest\n{\nstruct X", "programTest\n{\nstruct X\n{\nint a;",
                           "programTest\n{\nint a[3]={1,2", "programTest\n{\nvoid LOOP()",
                           "programTest", "programTest\n{\nvoid LOOP()\n{\nif (1==1)\n{"}) {
    CompiledBlock block(text);
    block.Run("LOOP");
  }
}
}  // namespace
