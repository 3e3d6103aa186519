// The instructions that statements, operands, operators and built-ins write, and how the
// section readers store statements, lower if/else and parse macros.
#include <gtest/gtest.h>

#include "lib3d/shader/section_readers.h"
#include "tests/shader/shader_test_support.h"

namespace {

using shader_test::Compile;
using L = std::vector<std::string>;

// The instructions of a [DIFFUSE] section after an [POSITION] section of one mov.
L DiffuseLines(const std::string& defines, const std::string& statements, uint32_t flags = SHADER_TARGET_D3D8,
               std::string* errors = nullptr) {
  shader_test::Compiled c =
      Compile(shader_test::Script("MATRIX W;\n" + defines, "[POSITION]\noPos=iPos*4W;\n[DIFFUSE]\n" + statements), flags);
  if (errors) *errors = c.errors;
  if (!c.ok && !errors) ADD_FAILURE() << statements << ": " << c.errors;
  L lines = shader_test::Instructions(c.texts[0]);
  if (!lines.empty()) lines.erase(lines.begin());  // m4x4 oPos,v0,c0
  return lines;
}

TEST(StatementShapes, OperandsResolveToTheirRegisters) {
  // M is an array of two matrices, so M1 starts at register 4; the built-ins follow the script's.
  const std::string defines = "MATRIX M[2];\nVECTOR a;\nVECTOR i;\n";
  struct Case {
    const char* statements;
    L expected;
  } cases[] = {
      {"oTexture0.x=a.x;", {"mov oT0.x,c12.x"}},
      {"x=-iNorm;\noDiffuse=x;", {"mov r0,-v3", "mov oD0,r0"}},
      {"oDiffuse=SCALAR_ONE;", {"mov oD0,c15.z"}},
      {"oDiffuse=SCALAR_HALF;\noSpecular=SCALAR_PI;\noTexture0=SCALAR_ZERO;", {"mov oD0,c16.w", "mov oD1,c15.w", "mov oT0,c15.x"}},
      {"oDiffuse=iPos*4M[1];", {"m4x4 oD0,v0,c8"}},
      {"oDiffuse=iPos*4M[i];", {"mov a0.x,c13.x", "m4x4 oD0,v0,c[4+a0.x]"}},
      {"c=a;\nc=c*c;\noDiffuse=c;", {"mov r0,c12", "mul r0,r0,r0", "mov oD0,r0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DiffuseLines(defines, c.statements), c.expected) << c.statements;
}

TEST(StatementShapes, ExpressionsSplitAtTheirLowestOperator) {
  const std::string defines = "VECTOR a;\nVECTOR b;\nVECTOR c;\nVECTOR d;\n";
  const std::string temps = "ta=a;\ntb=b;\ntc=c;\n";
  struct Case {
    const char* statement;
    L expected;
  } cases[] = {
      // Named temporaries: ta r0, tb r1, tc r2, x r3; scratch from r4.
      {"x=ta+tb;", {"add r3,r0,r1"}},
      {"x=(ta+tb);", {"add r3,r0,r1"}},
      {"x=(ta+tb)*tc;", {"add r4,r0,r1", "mul r3,r4,r2"}},
      {"x=ta-tb+tc;", {"mov r3,r0", "sub r3,r3,r1", "add r3,r3,r2"}},
      {"x=tc+x-tb;", {"mov r5,r2", "add r5,r5,r3", "sub r5,r5,r1", "mov r3,r5"}},  // x is read: a temporary
      {"x.x=ta+tb*tc;", {"mov r3.x,r0", "mul r4.x,r1,r2", "add r3.x,r3.x,r4.x"}},
      {"x.y=tc+x.y*tb;", {"mov r5.x,r2", "mul r4.x,r3.y,r1", "add r5.x,r5.x,r4.x", "mov r3.y,r5.x"}},
      {"x=ta/tb*tc;", {"mul r4,r1,r2", "rcp r5,r4.w", "mul r3,r0,r5"}},
      {"x=ta*tb/tc;", {"rcp r5,r2.w", "mul r4,r1,r5", "mul r3,r0,r4"}},
      {"x=ta|tb;", {"dp3 r3,r0,r1"}},
      {"x=ta^tb;", {"mul r4,r0.yzxw,r1.zxyw", "mad r3,-r0.zxyw,r1.yzxw,r4"}},
      {"x=x^ta;", {"mul r5,r3.yzxw,r0.zxyw", "mad r4,-r3.zxyw,r0.yzxw,r5", "mov r3,r4"}},
      {"x=-ta*tb;", {"mul r3,-r0,r1"}},
      {"x=ta*-tb;", {"mul r3,r0,-r1"}},
      {"x=ta+-tb;", {"add r3,r0,-r1"}},
      {"x=ta+-tb*tc;", {"mov r3,r0", "mul r4,-r1,r2", "add r3,r3,r4"}},
      {"x=-(ta+tb);", {"add r4,r0,r1", "mov r3,-r4"}},
      {"x=dotted(ta,tb);", {"dp3 r3,r0,r1"}},  // a call is matched by the built-in it begins with
      {"x=max(ta,tb);", {"max r3,r0,r1"}},
      {"x=max(ta+tb,tc);", {"add r4,r0,r1", "max r4,r4,r2", "mov r3,r4"}},
      {"x=normalise(ta);", {"dp3 r4,r0,r0", "rsq r4,r4.w", "mul r3,r0,r4"}},
      {"x=rsq(ta|ta);", {"dp3 r3,r0,r0", "rsq r4,r3.w", "mov r3,r4"}},
      {"x=sge(ta+tb,tc*tb);", {"mul r4,r2,r1", "add r3,r0,r1", "sge r3,r3,r4"}},
      {"x=sge(tc,x+tb);", {"add r3,r3,r1", "sge r3,r2,r3"}},
      {"x=sge(x+ta,x*tb);", {"mul r4,r3,r1", "add r3,r3,r0", "sge r3,r3,r4"}},  // x is read before it is written
      {"x=slt(tc*ta,x);", {"mul r4,r2,r0", "slt r3,r4,r3"}},
      {"x=equation(x,ta);", {"dp3 r4,r3,-r0", "mov r4.xyz,r3", "mov r3,r4"}},
      {"x=log2(ta);\ny=exp2(tb.y);", {"log r3,r0.w", "exp r4,r1.y"}},
      {"x=abs(ta);", {"max r3,r0,-r0"}},
  };
  for (const Case& c : cases) {
    L lines = DiffuseLines(defines, temps + c.statement + "\noDiffuse=x;");
    ASSERT_GE(lines.size(), 4u) << c.statement;
    EXPECT_EQ(L(lines.begin() + 3, lines.end() - 1), c.expected) << c.statement;
  }
}

TEST(StatementShapes, ArbWritesTheSameShapesWithItsOwnSpelling) {
  shader_test::Compiled c = Compile(shader_test::Script("MATRIX W;\nVECTOR a;\nVECTOR v[2];\nVECTOR i;\n",
                                                        "[POSITION]\noPos=iPos*4W;\n[DIFFUSE]\nx=a;\n"
                                                        "y=log2(x)+exp2(x.y)+rcp(x);\nz=v[i]+v[1];\noDiffuse=x*3W+y+z;"),
                                    SHADER_TARGET_ARB);
  ASSERT_TRUE(c.ok) << c.errors;
  L lines = shader_test::Lines(c.texts[0]);
  for (const char* line : {"LG2 r4,r0.w;", "EX2 r3,r0.y;", "RCP r3,r0.w;", "ADD r4,r4,r3;", "MOV r1,r4;", "ARL A0.x,i.x;", "ADD r2,v[A0.x],v[1];",
                           "DP3 r4.x,r0,W[0];", "DP3 r4.z,r0,W[2];", "MOV r4.w,trigo_cst.x;"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << c.texts[0];
}

TEST(StatementShapes, BuiltInsWriteTheirDocumentedLengths) {
  struct Case {
    const char* statement;
    size_t lines;
  } cases[] = {
      {"x=sin(t);", 22},  {"x.y=sin(t);", 21}, {"x=cos(t);", 22},   {"x=atan(t);", 9}, {"x.x=atan(t);", 8},
      {"x=asin(t);", 9},  {"x=acos(t);", 10},  {"x=floor(t);", 8},  {"x.y=floor(t);", 2}, {"x=tan(t);", 46},
      {"x=plane(t,u);", 3}, {"x=tgt(t,u);", 2}, {"x=inv(t);", 2},    {"x=norme(t);", 3},
  };
  for (const Case& c : cases) {
    L lines = DiffuseLines("VECTOR a;\nVECTOR b;\n", std::string("t=a;\nu=b;\n") + c.statement);
    EXPECT_EQ(lines.size() - 2, c.lines) << c.statement;
  }
}

TEST(StatementShapes, TheSeriesFollowTheirDocumentedSteps) {
  L lines = DiffuseLines("VECTOR a;\n", "t=a;\nx=sin(t);");
  // t r0, x r1; T r2 and U r3; trigo_mod c5, trigo_cst c6, trigo_cst2 c7.
  EXPECT_EQ(L(lines.begin() + 1, lines.begin() + 5),
            (L{"add r3.x,r0.x,c5.x", "mul r3.x,r3.x,c5.y", "expp r2.y,r3.x", "mad r3.w,r2.y,c5.z,-c5.x"}));
  EXPECT_EQ(L(lines.end() - 4, lines.end()),
            (L{"mad r2.x,-r2.y,c7.x,r3.y", "mad r2.x,r2.z,c7.y,r2.x", "mul r1.x,r3.x,r2.x", "mov r1.yzw,r1.x"}));
  L cosine = DiffuseLines("VECTOR a;\n", "t=a;\nx=cos(t);");
  EXPECT_EQ(cosine[1], "add r3.x,r0.x,c5.w");
  L floor = DiffuseLines("VECTOR a;\n", "t=a;\nx=floor(t);");
  EXPECT_EQ(L(floor.begin() + 1, floor.begin() + 5), (L{"expp r2.y,r0.x", "add r1.x,-r2.y,r0.x", "expp r2.y,r0.y", "add r1.y,-r2.y,r0.y"}));
  L component = DiffuseLines("VECTOR a;\n", "t=a;\nx.z=floor(t.y);");
  EXPECT_EQ(L(component.begin() + 1, component.end()), (L{"expp r2.y,r0.y", "add r1.z,-r2.y,r0.y"}));
  // A whole output register cannot be read back: the series ends in a temporary.
  L output = DiffuseLines("VECTOR a;\n", "t=a;\noDiffuse=atan(t);");
  EXPECT_EQ(L(output.end() - 3, output.end()), (L{"mad r1.x,c9.z,r2.y,r2.x", "mov r1.yzw,r1.x", "mov oD0,r1"}));
}

TEST(StatementShapes, PixelShaderBuiltInsAndPhase) {
  shader_test::Compiled c = Compile(
      "[TECHNIQUE]\nT\n[DEFINES]\nVECTOR a;\n[PASS0]\n[POSITION]\noPos=a;\n[SHADER]\n"
      "t=coord(Tex1);\nu=sample(2,Tex0);\nphase;\nt=sample(1,t);\nOut=t;\nOut=mul_x2(Out,u);\nOut=mul_x4(Out,u);\n"
      "Out=mul_sat(Out,u);\nOut=dot_sat(Out,u);\nOut=dotbx2(Out,u);\nOut=lerp(Out,u,Diffuse);\nOut=sample(0,u);\n",
      SHADER_TARGET_D3D8);
  ASSERT_TRUE(c.ok) << c.errors;
  std::string text = c.texts[0];
  L ps = shader_test::Lines(text.substr(text.find("ps.1.4")));
  // The phase statement is the shader's one phase: the samples of temporaries after it add none.
  EXPECT_EQ(L(ps.begin() + 3, ps.begin() + 16),
            (L{"texcrd r1.rgb,t1", "texld r2,t0", "phase", "texld r1,r1", "mov r0,r1",
               "mul_x2 r0,r0,r2", "mul_x4 r0,r0,r2", "mul_sat r0,r0,r2", "dp3_sat r0,r0,r2", "dp3_x2 r0,r0_bias,-r2_bias",
               "lrp r0,r0,r2,v0", "texld r0,r2", "};"}));
}

TEST(StatementShapes, StatementsWithoutAssignmentWriteNothingButPhase) {
  L lines = DiffuseLines("VECTOR a;\n", "oDiffuse=a;\nnorm(a);\na;\n");
  EXPECT_EQ(lines, (L{"mov oD0,c4"}));
}

TEST(StatementShapes, IfElseLowersIntoBlendsOfBothBranches) {
  struct Case {
    const char* statement;
    const char* lines;
  } cases[] = {
      {"if(a>b){x=1;};", "ifelse.x=sge(a,b)\nifelse.y=SCALAR_ONE-ifelse.x\nx=(1)*ifelse.x+(x)*ifelse.y\n\n"},
      {"if(a<b){x=1;}else{x=2;y=3;};",
       "ifelse.x=sge(b,a)\nifelse.y=SCALAR_ONE-ifelse.x\nx=(1)*ifelse.x+(2)*ifelse.y\ny=(y)*ifelse.x+(3)*ifelse.y\n\n"},
      {"if(a<b){x=1;x=4;};", "ifelse.x=sge(b,a)\nifelse.y=SCALAR_ONE-ifelse.x\nx=(4)*ifelse.x+(x)*ifelse.y\n\n"},
      {"p=q;if(a>b){x=r;}z=x;", "p=q\nifelse.x=sge(a,b)\nifelse.y=SCALAR_ONE-ifelse.x\nx=(r)*ifelse.x+(x)*ifelse.y\nz=x\n"},
      {"y=modif(a);", "y=modif(a)\n"},  // a name that ends in "if" is no if
  };
  for (const Case& c : cases) {
    std::vector<std::string> messages;
    EXPECT_EQ(LowerIfElse(c.statement, &messages), c.lines) << c.statement;
    EXPECT_TRUE(messages.empty()) << c.statement;
  }
  for (const char* bad : {"if(a>b)x=1;", "if(a>b){x=1;", "if(a>b){if(c>d){x=1;}};", "if(a>b){x=1;}else x=2;}", "if(a>b{x=1;}"}) {
    std::vector<std::string> messages;
    LowerIfElse(bad, &messages);
    EXPECT_FALSE(messages.empty()) << bad;
  }
}

TEST(StatementShapes, SectionsStoreTheirStatementsWithoutBlanks) {
  std::vector<std::string> messages;
  size_t position = 0;
  std::string script = "  x = a + b ;\n\ty\t=\tc ;;\n[DIFFUSE]\nz=d;";
  EXPECT_EQ(ReadStatementBlock(script, &position, &messages), "x=a+b\ny=c\n\n");
  EXPECT_EQ(script.substr(position, 9), "[DIFFUSE]");
  // A last statement without its ';' ends at the next header instead of swallowing it.
  position = 0;
  script = "x=a\n  [DIFFUSE]\nz=d;";
  EXPECT_EQ(ReadStatementBlock(script, &position, &messages), "x=a\n");
  EXPECT_EQ(script.substr(position), "[DIFFUSE]\nz=d;");
  EXPECT_TRUE(messages.empty());
  L lines = DiffuseLines("VECTOR a;\nVECTOR b;\n", "oDiffuse=a\n[SPECULAR]\noSpecular=b;");
  EXPECT_EQ(lines, (L{"mov oD0,c4", "mov oD1,c5"}));
}

TEST(StatementShapes, MacroSectionsDefineEachOfTheirMacros) {
  std::vector<std::string> messages;
  size_t position = 0;
  std::string script = "norm(v)\n{\n r = v*rsq(v|v);\n r\n}\n\nsq(w)\n{\nq=w*w;\nq\n}\n[POSITION]\n";
  std::vector<ShaderMacro> macros;
  ParseMacros(ReadMacroBlock(script, &position, &messages), &macros, &messages);
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(macros[0].name, "norm");
  EXPECT_EQ(macros[0].parameter, "v");
  EXPECT_EQ(macros[0].body, (L{"r=v*rsq(v|v)", "r"}));
  EXPECT_EQ(macros[1].name, "sq");
  EXPECT_EQ(macros[1].body, (L{"q=w*w", "q"}));
  EXPECT_EQ(script.substr(position), "[POSITION]\n");
  for (const char* bad : {"norm(v)\n{\nr=v;\n", "norm\n{\nr=v;\n}\n", "norm(v)\n{\nr=v;\n}\nextra\n", "}\n", "n(a,b)\n{\nr\n}\n"}) {
    std::vector<std::string> refused;
    std::vector<ShaderMacro> none;
    size_t start = 0;
    ParseMacros(ReadMacroBlock(bad, &start, &refused), &none, &refused);
    EXPECT_FALSE(refused.empty()) << bad;
  }
}

}  // namespace
