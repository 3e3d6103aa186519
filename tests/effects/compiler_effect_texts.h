// Effect texts in the form the shader compiler writes them (its line layout, indentation, value
// words and constant blocks): the logo's sphere-map and glow scripts.
#pragma once

namespace effects_test {

// The sphere-mapped logo: WORLD c0, VIEWPROJ c4, zero c8, one c9, half c10, alpha c11, color c12,
// the five built-in constants c13-c17.
inline const char kLogoSphereMapEffect[] =
    "TEXTURE tex;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR alpha;\n"
    "VECTOR color;\n"
    "\n"
    "TECHNIQUE T0\n"
    "{\n"
    "  \n"
    "  PASS P0\n"
    "  {\n"
    "    Texture[0] = <tex>;\n"
    "    AlphaOp[0] = SelectArg2;\n"
    "    AlphaOp[1] = Disable;\n"
    "    AlphaArg2[0] = Diffuse;\n"
    "    ColorOp[0] = Modulate;\n"
    "    ColorOp[1] = Disable;\n"
    "    ColorArg1[0] = Texture;\n"
    "    ColorArg2[0] = Diffuse;\n"
    "    TexCoordIndex[0] = 0;\n"
    "    ShadeMode = Gouraud;\n"
    "    CullMode = Ccw;\n"
    "    \n"
    "    \n"
    "    VertexShaderConstant4[0] = <WORLD>;\n"
    "    VertexShaderConstant4[4] = <VIEWPROJ>;\n"
    "    VertexShaderConstant1[8] = { 0.0000f,0.0000f,0.0000f,0.0000f };\n"
    "    VertexShaderConstant1[9] = { 1.0000f,1.0000f,1.0000f,1.0000f };\n"
    "    VertexShaderConstant1[10] = { 0.5000f,0.0000f,0.0000f,0.0000f };\n"
    "    VertexShaderConstant1[11] = <alpha>;\n"
    "    VertexShaderConstant1[12] = <color>;\n"
    "    VertexShaderConstant1[13] = { 3.1416f,0.1592f,6.2832f,4.7124f };\n"
    "    VertexShaderConstant1[14] = { 0.0000f,1.5708f,1.0000f,3.1416f };\n"
    "    VertexShaderConstant1[15] = { 0.1667f,0.0083f,0.0002f,0.5000f };\n"
    "    VertexShaderConstant1[16] = { 0.3333f,0.1333f,0.0540f,0.0000f };\n"
    "    VertexShaderConstant1[17] = { -0.3333f,0.2000f,-0.1429f,0.0000f };\n"
    "    \n"
    "    VertexShader =\n"
    "    decl\n"
    "    {\n"
    "      float v0[3];\n"
    "      float v3[3];\n"
    "      float v7[2];\n"
    "    }\n"
    "    asm\n"
    "    {\n"
    "      vs.1.1\n"
    "      m4x4 r0,v0,c0\n"
    "      m3x3 r1,v3,c0\n"
    "      m4x4 oPos,r0,c4\n"
    "      mov r2,c12\n"
    "      mul oD0,c11,r2\n"
    "      mov oD0.w,c9.x\n"
    "      mad oT0.x,c10.x,r1.x,c10.x\n"
    "      mad oT0.y,c10.x,r1.y,c10.x\n"
    "    };\n"
    "    \n"
    "    \n"
    "  }\n"
    "}\n"
    "\n";

// The logo's light shafts: two passes that differ in their culling; WORLD c0, VIEWPROJ c4,
// longueur c8, Light c9, Decal c10, zero c11 (no values), one c12, half c13.
#define LOGO_GLOW_PASS(number, cull)                                          \
  "  \n"                                                                      \
  "  PASS P" number "\n"                                                      \
  "  {\n"                                                                     \
  "    Texture[0] = <tex>;\n"                                                 \
  "    AlphaOp[0] = SelectArg2;\n"                                            \
  "    AlphaOp[1] = Disable;\n"                                               \
  "    AlphaArg2[0] = Diffuse;\n"                                             \
  "    ColorOp[0] = Modulate;\n"                                              \
  "    ColorOp[1] = Disable;\n"                                               \
  "    ColorArg1[0] = Texture;\n"                                             \
  "    ColorArg2[0] = Diffuse;\n"                                             \
  "    TexCoordIndex[0] = 0;\n"                                               \
  "    AlphaBlendEnable = True;\n"                                            \
  "    SrcBlend = SrcAlpha;\n"                                                \
  "    DestBlend = One;\n"                                                    \
  "    ZEnable = False;\n"                                                    \
  "    ZWriteEnable = False;\n"                                               \
  "    ShadeMode = Gouraud;\n"                                                \
  "    CullMode = " cull ";\n"                                                \
  "    \n"                                                                    \
  "    \n"                                                                    \
  "    VertexShaderConstant4[0] = <WORLD>;\n"                                 \
  "    VertexShaderConstant4[4] = <VIEWPROJ>;\n"                              \
  "    VertexShaderConstant1[8] = <longueur>;\n"                              \
  "    VertexShaderConstant1[9] = <Light>;\n"                                 \
  "    VertexShaderConstant1[10] = <Decal>;\n"                                \
  "    VertexShaderConstant1[11] = { 0.0000f,0.0000f,0.0000f,0.0000f };\n"    \
  "    VertexShaderConstant1[12] = { 1.0000f,1.0000f,1.0000f,1.0000f };\n"    \
  "    VertexShaderConstant1[13] = { 0.5000f,0.5000f,0.5000f,0.5000f };\n"    \
  "    \n"                                                                    \
  "    VertexShader =\n"                                                      \
  "    decl\n"                                                                \
  "    {\n"                                                                   \
  "      float v0[3];\n"                                                      \
  "      float v3[3];\n"                                                      \
  "      float v7[2];\n"                                                      \
  "    }\n"                                                                   \
  "    asm\n"                                                                 \
  "    {\n"                                                                   \
  "      vs.1.1\n"                                                            \
  "      m4x4 r0,v0,c0\n"                                                     \
  "      m3x3 r1,v3,c0\n"                                                     \
  "      sub r2,r0,c9\n"                                                      \
  "      dp3 r4,r2,r1\n"                                                      \
  "      sge r3,r4,c11\n"                                                     \
  "      mul r5,c8,r3\n"                                                      \
  "      mul r5,r5,r2\n"                                                      \
  "      dp3 r6,r2,r2\n"                                                      \
  "      rsq r6,r6.x\n"                                                       \
  "      mad r7,r5,r6,r0\n"                                                   \
  "      m4x4 oPos,r7,c4\n"                                                   \
  "      sub oD0,c13,r3\n"                                                    \
  "      mov oT0,v7\n"                                                        \
  "    };\n"                                                                  \
  "    \n"                                                                    \
  "    \n"                                                                    \
  "  }\n"

inline const char kLogoGlowEffect[] =
    "TEXTURE tex;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR longueur;\n"
    "VECTOR Light;\n"
    "VECTOR Decal;\n"
    "\n"
    "TECHNIQUE T0\n"
    "{\n" LOGO_GLOW_PASS("0", "Ccw") LOGO_GLOW_PASS("1", "Cw") "}\n"
    "\n";

#undef LOGO_GLOW_PASS

}  // namespace effects_test
