// The effect texts of the logo intro's two scripts, byte for byte. The expected texts were
// derived by hand from the compiler's rules (register order, the statement and expression
// forms, the render-state order, the indenting join) and are kept as {indent, line} rows;
// a mismatch means the compiler changed, never that the rows should be regenerated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "client/logo/logo_scripts.h"
#include "lib3d/shader/shader_compiler.h"

namespace {

struct Row {
  int indent;
  const char* line;
};

std::string Join(const std::vector<Row>& rows) {
  std::string text;
  for (const Row& row : rows) text += std::string(static_cast<size_t>(row.indent), ' ') + row.line + "\n";
  return text;
}

std::string Compile(const char* script, uint32_t flags, std::string* errors) {
  CShaderCompiler compiler;
  compiler.Reset();
  bool ok = compiler.CompileScript(script, flags);
  *errors = ok ? "" : compiler.ErrorText();
  char* text = compiler.BuildEffectText(0);
  std::string result = text;
  std::free(text);
  compiler.FreeAll();
  return result;
}

const std::vector<Row> kSphereMapEffect = {
    {0, "TEXTURE tex;"},
    {0, "MATRIX WORLD;"},
    {0, "MATRIX VIEWPROJ;"},
    {0, "VECTOR alpha;"},
    {0, "VECTOR color;"},
    {0, ""},
    {0, "TECHNIQUE T0"},
    {0, "{"},
    {2, ""},
    {2, "PASS P0"},
    {2, "{"},
    {4, "Texture[0] = <tex>;"},
    {4, "AlphaOp[0] = SelectArg2;"},
    {4, "AlphaOp[1] = Disable;"},
    {4, "AlphaArg2[0] = Diffuse;"},
    {4, "ColorOp[0] = Modulate;"},
    {4, "ColorOp[1] = Disable;"},
    {4, "ColorArg1[0] = Texture;"},
    {4, "ColorArg2[0] = Diffuse;"},
    {4, "TexCoordIndex[0] = 0;"},
    {4, "ShadeMode = Gouraud;"},
    {4, "CullMode = Ccw;"},
    {4, ""},
    {4, ""},
    {4, "VertexShaderConstant4[0] = <WORLD>;"},
    {4, "VertexShaderConstant4[4] = <VIEWPROJ>;"},
    {4, "VertexShaderConstant1[8] = { 0.0000f,0.0000f,0.0000f,0.0000f };"},
    {4, "VertexShaderConstant1[9] = { 1.0000f,1.0000f,1.0000f,1.0000f };"},
    {4, "VertexShaderConstant1[10] = { 0.5000f,0.0000f,0.0000f,0.0000f };"},
    {4, "VertexShaderConstant1[11] = <alpha>;"},
    {4, "VertexShaderConstant1[12] = <color>;"},
    {4, "VertexShaderConstant1[13] = { 3.1416f,0.1592f,6.2832f,4.7124f };"},
    {4, "VertexShaderConstant1[14] = { 0.0000f,1.5708f,1.0000f,3.1416f };"},
    {4, "VertexShaderConstant1[15] = { 0.1667f,0.0083f,0.0002f,0.5000f };"},
    {4, "VertexShaderConstant1[16] = { 0.3333f,0.1333f,0.0540f,0.0000f };"},
    {4, "VertexShaderConstant1[17] = { -0.3333f,0.2000f,-0.1429f,0.0000f };"},
    {4, ""},
    {4, "VertexShader ="},
    {4, "decl"},
    {4, "{"},
    {6, "float v0[3];"},
    {6, "float v3[3];"},
    {6, "float v7[2];"},
    {4, "}"},
    {4, "asm"},
    {4, "{"},
    {6, "vs.1.1"},
    // [POSITION]: tPos r0, tNorm r1.
    {6, "m4x4 r0,v0,c0"},
    {6, "m3x3 r1,v3,c0"},
    {6, "mov r1.w,c14.x"},
    {6, "m4x4 oPos,r0,c4"},
    // [DIFFUSE]: c r2.
    {6, "mov r2,c12"},
    {6, "mul oD0,c11,r2"},
    {6, "mov oD0.w,c9.x"},
    // [MAPPING0]: a component destination: the chain's term r3.x and accumulator r4.x.
    {6, "mov r4.x,c10.x"},
    {6, "mul r3.x,c10.x,r1.x"},
    {6, "add r4.x,r4.x,r3.x"},
    {6, "mov oT0.x,r4.x"},
    {6, "mov r4.x,c10.x"},
    {6, "mul r3.x,c10.x,r1.y"},
    {6, "add r4.x,r4.x,r3.x"},
    {6, "mov oT0.y,r4.x"},
    {4, "};"},
    {4, ""},
    {4, ""},
    {2, "}"},
    {0, "}"},
    {0, ""},
};

std::vector<Row> GlowPass(int pass) {
  std::vector<Row> rows = {
      {2, ""},
      {2, pass == 0 ? "PASS P0" : "PASS P1"},
      {2, "{"},
      {4, "Texture[0] = <tex>;"},
      {4, "AlphaOp[0] = SelectArg2;"},
      {4, "AlphaOp[1] = Disable;"},
      {4, "AlphaArg2[0] = Diffuse;"},
      {4, "ColorOp[0] = Modulate;"},
      {4, "ColorOp[1] = Disable;"},
      {4, "ColorArg1[0] = Texture;"},
      {4, "ColorArg2[0] = Diffuse;"},
      {4, "TexCoordIndex[0] = 0;"},
      {4, "AlphaBlendEnable = True;"},
      {4, "SrcBlend = SrcAlpha;"},
      {4, "DestBlend = One;"},
      {4, "ZEnable = False;"},
      {4, "ZWriteEnable = False;"},
      {4, "ShadeMode = Gouraud;"},
      {4, pass == 0 ? "CullMode = Ccw;" : "CullMode = Cw;"},
      {4, ""},
      {4, ""},
      {4, "VertexShaderConstant4[0] = <WORLD>;"},
      {4, "VertexShaderConstant4[4] = <VIEWPROJ>;"},
      {4, "VertexShaderConstant1[8] = <longueur>;"},
      {4, "VertexShaderConstant1[9] = <Light>;"},
      {4, "VertexShaderConstant1[10] = <Decal>;"},
      {4, "VertexShaderConstant1[11] = { 0.0000f,0.0000f,0.0000f,0.0000f };"},
      {4, "VertexShaderConstant1[12] = { 1.0000f,1.0000f,1.0000f,1.0000f };"},
      {4, "VertexShaderConstant1[13] = { 0.5000f,0.5000f,0.5000f,0.5000f };"},
      {4, "VertexShaderConstant1[14] = { 3.1416f,0.1592f,6.2832f,4.7124f };"},
      {4, "VertexShaderConstant1[15] = { 0.0000f,1.5708f,1.0000f,3.1416f };"},
      {4, "VertexShaderConstant1[16] = { 0.1667f,0.0083f,0.0002f,0.5000f };"},
      {4, "VertexShaderConstant1[17] = { 0.3333f,0.1333f,0.0540f,0.0000f };"},
      {4, "VertexShaderConstant1[18] = { -0.3333f,0.2000f,-0.1429f,0.0000f };"},
      {4, ""},
      {4, "VertexShader ="},
      {4, "decl"},
      {4, "{"},
      {6, "float v0[3];"},
      {6, "float v3[3];"},
      {6, "float v7[2];"},
      {4, "}"},
      {4, "asm"},
      {4, "{"},
      {6, "vs.1.1"},
      // [POSITION]: tPos r0, tNorm r1, u r2, s r3, u1 r4; scratch from r5.
      {6, "m4x4 r0,v0,c0"},
      {6, "m3x3 r1,v3,c0"},
      {6, "mov r1.w,c15.x"},
      {6, "sub r2,r0,c9"},
      {6, "dp3 r3,r2,r1"},
      {6, "sge r3,r3,c11"},
      // u1=tPos+longueur*s*u*rsq(u|u): term r5, each right side in its own temporary.
      {6, "mov r4,r0"},
      {6, "dp3 r8,r2,r2"},
      {6, "rsq r9,r8.w"},
      {6, "mul r7,r2,r9"},
      {6, "mul r6,r3,r7"},
      {6, "mul r5,c8,r6"},
      {6, "add r4,r4,r5"},
      {6, "m4x4 oPos,r4,c4"},
      // [DIFFUSE], [MAPPING0].
      {6, "sub oD0,c13,r3"},
      {6, "mov oT0,v7"},
      {4, "};"},
      {4, ""},
      {4, ""},
      {2, "}"},
  };
  return rows;
}

std::vector<Row> GlowEffect() {
  std::vector<Row> rows = {
      {0, "TEXTURE tex;"}, {0, "MATRIX WORLD;"}, {0, "MATRIX VIEWPROJ;"}, {0, "VECTOR longueur;"},
      {0, "VECTOR Light;"}, {0, "VECTOR Decal;"}, {0, ""}, {0, "TECHNIQUE T0"}, {0, "{"},
  };
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<Row> passRows = GlowPass(pass);
    rows.insert(rows.end(), passRows.begin(), passRows.end());
  }
  rows.push_back({0, "}"});
  rows.push_back({0, ""});
  return rows;
}

TEST(LogoEffectTexts, SphereMapScriptGivesItsEffectTextByteForByte) {
  std::string errors;
  EXPECT_EQ(Compile(kLogoSphereMapScript, SHADER_TARGET_D3D8, &errors), Join(kSphereMapEffect));
  EXPECT_EQ(errors, "");
}

TEST(LogoEffectTexts, GlowScriptGivesItsEffectTextByteForByte) {
  std::string errors;
  EXPECT_EQ(Compile(kLogoGlowScript, SHADER_TARGET_D3D8, &errors), Join(GlowEffect()));
  EXPECT_EQ(errors, "");
}

TEST(LogoEffectTexts, DeviceCapabilitiesChangeNothingForScriptsWithoutRequirements) {
  std::string errors;
  uint32_t caps = SHADER_TARGET_D3D8 | CAPS_MULTITEXTURE | CAPS_DOT3 | CAPS_PS14;
  EXPECT_EQ(Compile(kLogoSphereMapScript, caps, &errors), Join(kSphereMapEffect));
  EXPECT_EQ(Compile(kLogoGlowScript, caps, &errors), Join(GlowEffect()));
}

}  // namespace
