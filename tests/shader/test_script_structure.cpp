// How a script is read: sections and their case, the technique choice, passes and what they
// inherit, the declarations and the registers they take in each target, the vertex-shader
// preamble variants and the join of the text.
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/logo/logo_scripts.h"
#include "tests/shader/shader_test_support.h"

namespace {

using shader_test::Compile;
using shader_test::Compiled;
using shader_test::Lines;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ScriptStructure, AScriptWithoutTechniqueGivesItsDeclarationsOnly) {
  Compiled c = Compile("[DEFINES]\nTEXTURE t;\nVECTOR v;\nCONST k=1;\nMATRIX m;\n[POSITION]\noPos=v;\n", SHADER_TARGET_D3D8);
  EXPECT_TRUE(c.ok) << c.errors;
  EXPECT_EQ(c.texts[0], "TEXTURE t;\nVECTOR v;\nMATRIX m;\n");
}

TEST(ScriptStructure, TheFirstTechniqueTheDeviceAllowsIsChosen) {
  const std::string script =
      "[TECHNIQUE]\nshaded SHADERS\n[PASS0]\n[RENDER_STATE]\nCull Cw\n"
      "[TECHNIQUE]\ntwo stages MULTITEXTURE MultiTexture\n[PASS0]\n[RENDER_STATE]\nCull Ccw\n"
      "[TECHNIQUE]\ndot DOT3\n[PASS0]\n[RENDER_STATE]\nCull None\n"
      "[TECHNIQUE]\nAll cards\n[PASS0]\n[RENDER_STATE]\nDither True\n";
  struct Case {
    uint32_t caps;
    const char* chosen;
  } cases[] = {
      {0, "DitherEnable = True;"},
      {CAPS_DOT3, "CullMode = None;"},
      {CAPS_MULTITEXTURE, "CullMode = Ccw;"},  // listed twice, still one requirement
      {CAPS_MULTITEXTURE | CAPS_PS14, "CullMode = Cw;"},
      {CAPS_PS14, "CullMode = Cw;"},
  };
  for (const Case& c : cases) {
    Compiled compiled = Compile(script, SHADER_TARGET_D3D8 | c.caps);
    EXPECT_TRUE(compiled.ok) << compiled.errors;
    EXPECT_TRUE(Contains(compiled.texts[0], c.chosen)) << c.caps << "\n" << compiled.texts[0];
    EXPECT_EQ(Count(compiled.texts[0], "PASS P0"), 1);
  }
  Compiled none = Compile("[DEFINES]\nVECTOR v;\n[TECHNIQUE]\nSHADERS\n[PASS0]\n[POSITION]\noPos=v;\n", SHADER_TARGET_D3D8);
  EXPECT_EQ(none.texts[0], "VECTOR v;\n");
}

TEST(ScriptStructure, HeadersAndKeywordsIgnoreCaseAndEndReadsOn) {
  Compiled upper = Compile(shader_test::Script("VECTOR a;", "[POSITION]\noPos=a;\n[DIFFUSE]\noDiffuse=a;\n"), SHADER_TARGET_D3D8);
  Compiled lower = Compile("[technique]\nT\n[vertexformat]\nxyz Normal tex0\n[defines]\nvector a;\n[pass0]\n[position]\noPos=a;\n"
                           "[END]\n[Diffuse]\noDiffuse=a;\n",
                           SHADER_TARGET_D3D8);
  EXPECT_TRUE(lower.ok) << lower.errors;
  EXPECT_EQ(lower.texts[0], upper.texts[0]);
  Compiled crlf = Compile("[TECHNIQUE]\r\nT\r\n[VERTEXFORMAT]\r\nXYZ NORMAL TEX0\r\n[DEFINES]\r\nVECTOR a;\r\n[PASS0]\r\n"
                          "[POSITION]\r\noPos=a;\r\n[DIFFUSE]\r\noDiffuse=a;\r\n[END]\r\n",
                          SHADER_TARGET_D3D8);
  EXPECT_EQ(crlf.texts[0], upper.texts[0]);
}

TEST(ScriptStructure, ConstantsTakeTheirValuesAndRegistersInDeclarationOrder) {
  Compiled c = Compile(shader_test::Script("CONST zero;\nCONST zero2=;\nCONST half=0.5;\nCONST four=1,2,3,4,5;\nCONST nan=x;",
                                           "[POSITION]\noPos=half;\n"),
                       SHADER_TARGET_D3D8);
  EXPECT_TRUE(c.ok) << c.errors;
  EXPECT_TRUE(Contains(c.texts[0], "VertexShaderConstant1[0] = { 0.0000f,0.0000f,0.0000f,0.0000f };"));
  EXPECT_TRUE(Contains(c.texts[0], "VertexShaderConstant1[1] = { 0.0000f,0.0000f,0.0000f,0.0000f };"));
  EXPECT_TRUE(Contains(c.texts[0], "VertexShaderConstant1[2] = { 0.5000f,0.0000f,0.0000f,0.0000f };"));
  EXPECT_TRUE(Contains(c.texts[0], "VertexShaderConstant1[3] = { 1.0000f,2.0000f,3.0000f,4.0000f };"));
  EXPECT_TRUE(Contains(c.texts[0], "VertexShaderConstant1[4] = { 0.0000f,0.0000f,0.0000f,0.0000f };"));
  EXPECT_TRUE(Contains(c.texts[0], "VertexShaderConstant1[5] = { 3.1416f,0.1592f,6.2832f,4.7124f };"));
}

TEST(ScriptStructure, TheGlowDefinitionsTakeTheirRegisters) {
  CShaderCompiler compiler;
  compiler.Reset();
  ASSERT_TRUE(compiler.CompileScript(kLogoGlowScript, SHADER_TARGET_D3D8)) << compiler.ErrorText();
  const std::pair<const char*, int> registers[] = {
      {"WORLD", 0}, {"VIEWPROJ", 4}, {"longueur", 8}, {"Light", 9}, {"Decal", 10}, {"zero", 11}, {"one", 12},
      {"half", 13}, {"trigo_mod", 14}, {"trigo_cst", 15}, {"trigo_cst4", 18}, {"tex", -1}, {"trigo_cst5", -1}};
  for (const auto& r : registers) EXPECT_EQ(compiler.ConstantRegister(r.first), r.second) << r.first;
  compiler.FreeAll();
}

TEST(ScriptStructure, ArraysAreElementsInTheEffectAndOneParameterInArb) {
  std::string script = shader_test::Script("VECTOR n[3];\nMATRIX m[2];\nVECTOR after;", "[POSITION]\noPos=iPos*4m[1];\noPos.x=n[2].y;\n");
  Compiled effect = Compile(script, SHADER_TARGET_D3D8);
  EXPECT_TRUE(effect.ok) << effect.errors;
  for (const char* line : {"VECTOR n0;", "VECTOR n1;", "VECTOR n2;", "MATRIX m0;", "MATRIX m1;", "VECTOR after;",
                           "VertexShaderConstant1[2] = <n2>;", "VertexShaderConstant4[7] = <m1>;",
                           "VertexShaderConstant1[11] = <after>;", "m4x4 oPos,v0,c7", "mov oPos.x,c2.y"})
    EXPECT_TRUE(Contains(effect.texts[0], line)) << line;
  Compiled arb = Compile(script, SHADER_TARGET_ARB);
  EXPECT_TRUE(arb.ok) << arb.errors;
  for (const char* line : {"PARAM n[3] = { program.env[0..2] };", "PARAM m[8] = { program.env[3..10] };",
                           "PARAM after = program.env[11];", "DP4 oPos.x,iPos,m[4];", "DP4 oPos.w,iPos,m[7];",
                           "MOV oPos.x,n[2].y;"})
    EXPECT_TRUE(Contains(arb.texts[0], line)) << line;
}

TEST(ScriptStructure, ArbParametersBindEveryKindOfDeclaration) {
  Compiled arb = Compile(shader_test::Script("MATRIX W;\nMATRIX V;\nVECTOR a;\nDWORD d;\nCONST k=0.25,1,2,3;",
                                             "[POSITION]\noPos=iPos*4W;\n[DIFFUSE]\nx=a+d;\noDiffuse=x+k;\n"),
                         SHADER_TARGET_ARB);
  EXPECT_TRUE(arb.ok) << arb.errors;
  for (const char* line : {"PARAM W[4] = { state.matrix.program[0] };", "PARAM V[4] = { state.matrix.program[1] };",
                           "PARAM a = program.env[0];", "PARAM d = program.env[1];",
                           "PARAM k = { 0.2500,1.0000,2.0000,3.0000 };",
                           "PARAM trigo_cst4 = { -0.3333,0.2000,-0.1429,0.0000 };"})
    EXPECT_TRUE(Contains(arb.texts[0], line)) << line;
  std::vector<std::string> lines = Lines(arb.texts[0]);
  EXPECT_EQ(lines.front(), "!!ARBvp1.0");
  EXPECT_EQ(lines.back(), "END");
}

TEST(ScriptStructure, ATechniqueStartsAtPassZero) {
  // The first technique ends in its second pass; the chosen one has a single pass.
  std::string script = shader_test::Script("VECTOR a;", "") +
                       "[TECHNIQUE]\nfirst SHADERS\n[PASS0]\n[POSITION]\noPos=a;\n[PASS1]\n[POSITION]\noPos=a;\n"
                       "[TECHNIQUE]\nsecond\n[PASS0]\n[POSITION]\noPos=a;\n[RENDER_STATE]\nCull Cw\n";
  Compiled c = Compile(script.substr(script.find("[DEFINES]")), SHADER_TARGET_D3D8);
  EXPECT_TRUE(c.ok) << c.errors;
  EXPECT_EQ(Count(c.texts[0], "PASS P"), 1) << c.texts[0];
  EXPECT_TRUE(Contains(c.texts[0], "CullMode = Cw;"));
}

TEST(ScriptStructure, PassesInheritTheVertexSectionsTheyLackButNotTheShader) {
  Compiled c = Compile("[TECHNIQUE]\nT\n[DEFINES]\nVECTOR a;\nVECTOR b;\n"
                       "[PASS0]\n[POSITION]\noPos=a;\n[DIFFUSE]\noDiffuse=b;\n[SHADER]\nOut=Diffuse;\n"
                       "[PASS1]\n[DIFFUSE]\noDiffuse=a;\n[PASS2]\n[RENDER_STATE]\nCull Cw\n",
                       SHADER_TARGET_D3D8);
  ASSERT_TRUE(c.ok) << c.errors;
  std::vector<std::string> shaders = shader_test::VertexShaders(c.texts[0]);
  ASSERT_EQ(shaders.size(), 3u);
  EXPECT_EQ(shaders[0], "vs.1.1\nmov oPos,c0\nmov oD0,c1\n");
  EXPECT_EQ(shaders[1], "vs.1.1\nmov oPos,c0\nmov oD0,c0\n");
  EXPECT_EQ(shaders[2], "vs.1.1\nmov oPos,c0\nmov oD0,c0\n");
  EXPECT_EQ(Count(c.texts[0], "ps.1.4"), 1);
}

TEST(ScriptStructure, ARejectedRenderStateStillGivesTheWholeText) {
  Compiled good = Compile(shader_test::Script("VECTOR a;", "[POSITION]\noPos=a;\n"), SHADER_TARGET_D3D8);
  Compiled bad = Compile(shader_test::Script("VECTOR a;", "[POSITION]\noPos=a;\n[RENDER_STATE]\nCull Sideways\n"),
                         SHADER_TARGET_D3D8);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.errors, "Error: RS:'SIDEWAYS'");
  EXPECT_EQ(bad.texts[0], good.texts[0]);
}

TEST(ScriptStructure, TheStreamDeclarationFollowsTheVertexFormat) {
  auto decl = [](const std::string& format, uint32_t flags) {
    Compiled c = Compile("[TECHNIQUE]\nT\n[VERTEXFORMAT]\n" + format + "\n[DEFINES]\nVECTOR a;\n[PASS0]\n[POSITION]\noPos=a;\n",
                         SHADER_TARGET_D3D8 | flags);
    std::string text = c.texts[0];
    size_t from = text.find("decl");
    return Lines(text.substr(from, text.find("mov oPos") - from));
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(decl("XYZ NORMAL TEX0 MORPH", 0),
            (L{"decl", "{", "stream 0;", "float v0[3];", "float v3[3];", "float v7[2];", "stream 1;", "float v1[3];",
               "float v4[3];", "float v8[2];", "}", "asm", "{", "vs.1.1", ""}));
  EXPECT_EQ(decl("TEX2 BLEND SPECULAR XYZ DIFFUSE TEX1 NORMAL TEX0", 0),
            (L{"decl", "{", "float v0[3];", "float v1[4];", "ubyte v2[4];", "float v3[3];", "d3dcolor v5[1];",
               "d3dcolor v6[1];", "float v7[2];", "float v8[2];", "float v9[2];", "}", "asm", "{", "vs.1.1", ""}));
  EXPECT_EQ(decl("XYZ NORMAL TEX0", SHADER_NO_STREAM_DECL),
            (L{"decl", "{", "}", "asm", "{", "vs.1.1", "dcl_position v0", "dcl_normal v3", "dcl_texcoord0 v7", ""}));
  EXPECT_EQ(decl("XYZ MORPH", SHADER_NO_STREAM_DECL),
            (L{"decl", "{", "}", "asm", "{", "vs.1.1", "dcl_position0 v0", "dcl_position1 v1", "dcl_normal0 v3",
               "dcl_normal1 v4", "dcl_texcoord v7", ""}));
}

TEST(ScriptStructure, ThePixelShaderHeaderDefinesItsConstantsAndOut) {
  Compiled c = Compile("[TECHNIQUE]\nT\n[DEFINES]\nVECTOR a;\nPSCONST k=0.5,0.25;\nPSCONST m=1,1,1,1;\n"
                       "[PASS0]\n[POSITION]\noPos=a;\n[SHADER]\nt=sample(0,Tex0);\nOut=mul(t,m);\nOut=lerp_sat(k,Out,1-Diffuse);\n",
                       SHADER_TARGET_D3D8);
  ASSERT_TRUE(c.ok) << c.errors;
  std::string text = c.texts[0];
  std::string ps = text.substr(text.find("PixelShader ="));
  EXPECT_EQ(Lines(ps.substr(0, ps.find("};") + 2)),
            (std::vector<std::string>{"PixelShader =", "asm", "{", "ps.1.4", "", "def  c0, 0.5000,0.2500,0.0000,0.0000",
                                      "def  c1, 1.0000,1.0000,1.0000,1.0000", "", "texld r0,t0", "mov r1,r0",
                                      "mul r0,r1,c1", "lrp_sat r0,c0,r0,1-v0", "};"}));
}

TEST(ScriptStructure, TheJoinIndentsByBracesAndEndsWithTheTechnique) {
  CShaderCompiler compiler;
  char* empty = compiler.BuildEffectText(0);
  EXPECT_STREQ(empty, "");
  std::free(empty);
  compiler.Reset();
  ASSERT_TRUE(compiler.CompileScript(kLogoSphereMapScript, SHADER_TARGET_D3D8));
  char* first = compiler.BuildEffectText(0);
  char* second = compiler.BuildEffectText(0);
  EXPECT_STREQ(first, second);
  std::string text = first;
  EXPECT_EQ(text.substr(text.size() - 3), "}\n\n");
  EXPECT_TRUE(Contains(text, "\n    };\n    \n    \n  }\n"));
  std::free(first);
  std::free(second);
  // A second compile on the same context gives the same text.
  ASSERT_TRUE(compiler.CompileScript(kLogoSphereMapScript, SHADER_TARGET_D3D8));
  char* again = compiler.BuildEffectText(0);
  EXPECT_EQ(text, again);
  std::free(again);
  compiler.FreeAll();
  char* freed = compiler.BuildEffectText(0);
  EXPECT_STREQ(freed, "");
  std::free(freed);
  delete compiler.defaultSymbol;  // as the engine's release does
  compiler.defaultSymbol = nullptr;
}

TEST(ScriptStructure, OtherTargetsGiveOneArbProgramPerPass) {
  CShaderCompiler compiler;
  ASSERT_TRUE(compiler.CompileScript(kLogoGlowScript, SHADER_TARGET_ARB)) << compiler.ErrorText();
  EXPECT_EQ(compiler.PassCount(), 2);
  char* pass0 = compiler.BuildEffectText(0);
  char* pass1 = compiler.BuildEffectText(1);
  EXPECT_STREQ(pass0, pass1);  // the two passes differ only in their culling
  EXPECT_TRUE(Contains(pass0, "TEMP r9;\n\nATTRIB iPos = vertex.attrib[0];"));
  EXPECT_FALSE(Contains(pass0, "TEMP r10;"));
  std::free(pass0);
  std::free(pass1);
  ASSERT_TRUE(compiler.CompileScript(kLogoGlowScript, SHADER_TARGET_SOFTWARE));
  char* software = compiler.BuildEffectText(0);
  EXPECT_STREQ(software, "!!ARBvp1.0\nEND\n");
  std::free(software);
  EXPECT_NE(compiler.SoftProgram(1), nullptr);
  EXPECT_EQ(compiler.SoftProgram(2), nullptr);
}

TEST(ScriptStructure, TheSoftwareTargetLoadsTheConstantsWhateverTheOtherTargetBits) {
  CShaderCompiler compiler;
  ASSERT_TRUE(compiler.CompileScript(kLogoSphereMapScript, SHADER_TARGET_D3D8 | SHADER_TARGET_SOFTWARE));
  CSoftVertexProgram* program = compiler.SoftProgram(0);
  ASSERT_NE(program, nullptr);
  const float* half = program->Register("c" + std::to_string(compiler.ConstantRegister("half")));
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half[0], 0.5f);
  const float* alpha = program->Register("c" + std::to_string(compiler.ConstantRegister("alpha")));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha[0], 0.0f);
  EXPECT_EQ(program->Register("c0"), nullptr);  // a matrix is no vector constant
}

}  // namespace
