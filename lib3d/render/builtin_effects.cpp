// The renderer's 19 built-in effect texts.
//
// Vertex-program constant registers:
// - environment maps: matWorld c0, matViewProj c4, matLight c8, vecLight c12, then slot 0:
//   0.5 c13; slot 1: (0.5, 0.75, 0, 0.5) c13, vecLight2 c14, ones c15, posCamera c16,
//   ambient c17, (48.1, 1, -1, 0) c18;
// - lit lightmaps and the parallax surface: matWorld c0, matViewProj c4, vecLight1-3 c8-c10,
//   vecVar1-3 c11-c13, ones c14, and for the parallax surface Eye c15 and its constants c16-c22;
// - shadow volumes: matWorld c0, matViewProj c4, matView c8, matProjNearPlane c12, Light c16,
//   Len c17, ZNear c18, Interpolant c19, (0, 0.5, 1, 0) c20.
// Matrices arrive transposed, so "m4x4 r, v, cN" is the row vector v times the matrix.
//
// Pixel programs sample stage N with texld rN; tN are the coordinates of stage N, chosen by its
// TexCoordIndex.
#include "lib3d/render/builtin_effects.h"

#include <cstring>
#include <string>

namespace {

// Sizes kTexts and bounds the lookup in BuiltinEffectText. When it grows, add the table entry too:
// a missing initialiser compiles and leaves nullptr in the last slot.
constexpr int kSlotCount = 19;

// ---- shared pieces -----------------------------------------------------------------------------

#define WRAP_LINEAR(n)                                                                   \
  "    AddressU[" #n "] = Wrap;\n    AddressV[" #n "] = Wrap;\n    MagFilter[" #n        \
  "] = Linear;\n    MinFilter[" #n "] = Linear;\n"

// Sets both colour arguments but only the first alpha argument. A caller whose alpha operation
// takes two operands, such as Modulate, must add its own AlphaArg2 line after it, as BLEND_TEXT
// does. n is stringised, so it must be a bare number, while the other arguments are string
// literals joined by adjacency.
#define STAGE(n, op, arg1, arg2, aop, aarg1)                                                 \
  "    ColorOp[" #n "] = " op ";\n    ColorArg1[" #n "] = " arg1 ";\n    ColorArg2[" #n      \
  "] = " arg2 ";\n    AlphaOp[" #n "] = " aop ";\n    AlphaArg1[" #n "] = " aarg1 ";\n"

#define STAGE_ALPHA2(n, aop, aarg1, aarg2)                                              \
  "    AlphaOp[" #n "] = " aop ";\n    AlphaArg1[" #n "] = " aarg1 ";\n    AlphaArg2[" #n \
  "] = " aarg2 ";\n"

// n is the first stage not in use, one past the last STAGE: a pass with stages 0 and 1 ends with
// END_STAGES(2). Disabling the colour operation there ends the texture cascade, so settings left
// on later stages have no effect.
#define END_STAGES(n) "    ColorOp[" #n "] = Disable;\n    AlphaOp[" #n "] = Disable;\n"

// Position in v0, normal in v3 and one coordinate pair in v7, 12 + 12 + 8 = 32 bytes per vertex.
// The vertex buffer must have exactly this layout. v0 has three floats, so its w reads as 1 and
// the m4x4 applies the translation.
#define FORMAT5_DECL "    VertexShader =\n    decl { float v0[3]; float v3[3]; float v7[2]; }\n"

// ---- slot 0: environment map, one light ------------------------------------------------------

#define ENV1_CONSTANTS                                 \
  "    VertexShaderConstant4[0] = <matWorld>;\n"      \
  "    VertexShaderConstant4[4] = <matViewProj>;\n"   \
  "    VertexShaderConstant4[8] = <matLight>;\n"      \
  "    VertexShaderConstant1[12] = <vecLight>;\n"     \
  "    VertexShaderConstant1[13] = { 0.5f, 0.5f, 0.5f, 0.5f };\n"

// p, its clip position, -n in r1, the environment coordinates into oT0 and the light into oD0.
#define ENV1_PROGRAM_BODY        \
  "      m4x4 r0, v0, c0\n"      \
  "      m4x4 oPos, r0, c4\n"    \
  "      m3x3 r1, v3, c0\n"      \
  "      mov r1.xyz, -r1\n"      \
  "      m3x3 r2, r1, c8\n"      \
  "      mad oT0.xy, -r2, c13, c13\n" \
  "      dp3 oD0, r1, c12\n"

// T0 computes texEnvMap x light + texMap in one pass with two stages; T1 reaches the same sum with
// one stage, drawing the environment first and adding texMap with One/One blending. The light is
// -n . vecLight, written to every channel of oD0 and clamped to 0..1. The coordinates are 0.5 +
// 0.5 n' with n' the normal turned by matLight, because the two negations cancel: n'.x = 0.6 gives
// 0.8.
const char kEnvironmentOneLight[] =
    "TEXTURE texMap;\nTEXTURE texEnvMap;\nMATRIX matWorld;\nMATRIX matViewProj;\nMATRIX matLight;\n"
    "VECTOR vecLight;\nVECTOR posCamera;\n\n"
    "TECHNIQUE T0\n{\n  PASS P00\n  {\n"
    "    Texture[0] = <texEnvMap>;\n    Texture[1] = <texMap>;\n"
    STAGE(0, "Modulate", "Texture", "Diffuse", "SelectArg1", "Diffuse")
    STAGE(1, "Add", "Texture", "Current", "SelectArg1", "Diffuse")
    END_STAGES(2)
    "    TexCoordIndex[0] = 0;\n    TexCoordIndex[1] = 1;\n"
    WRAP_LINEAR(0) WRAP_LINEAR(1)
    ENV1_CONSTANTS FORMAT5_DECL
    "    asm {\n      vs.1.1\n" ENV1_PROGRAM_BODY "      mov oT1.xy, v7\n    };\n  }\n}\n\n"
    "TECHNIQUE T1\n{\n  PASS P10\n  {\n"
    "    Texture[0] = <texEnvMap>;\n"
    STAGE(0, "Modulate", "Texture", "Diffuse", "SelectArg1", "Diffuse")
    END_STAGES(1)
    "    TexCoordIndex[0] = 0;\n"
    WRAP_LINEAR(0)
    ENV1_CONSTANTS FORMAT5_DECL
    "    asm {\n      vs.1.1\n" ENV1_PROGRAM_BODY "    };\n  }\n"
    "  PASS P11\n  {\n"
    "    Texture[0] = <texMap>;\n"
    "    ColorOp[0] = SelectArg1;\n    ColorArg1[0] = Texture;\n    AlphaOp[0] = Disable;\n"
    END_STAGES(1)
    "    TexCoordIndex[0] = 0;\n"
    WRAP_LINEAR(0)
    "    AlphaBlendEnable = True;\n    SrcBlend = One;\n    DestBlend = One;\n"
    "    VertexShaderConstant4[0] = <matWorld>;\n    VertexShaderConstant4[4] = <matViewProj>;\n"
    FORMAT5_DECL
    "    asm {\n      vs.1.1\n      m4x4 r0, v0, c0\n      m4x4 oPos, r0, c4\n      mov oT0.xy, v7\n    };\n"
    "  }\n}\n";

// ---- slot 1: environment map, two lights -----------------------------------------------------

#define ENV2_CONSTANTS                                                   \
  "    VertexShaderConstant4[0] = <matWorld>;\n"                        \
  "    VertexShaderConstant4[4] = <matViewProj>;\n"                     \
  "    VertexShaderConstant4[8] = <matLight>;\n"                        \
  "    VertexShaderConstant1[12] = <vecLight>;\n"                       \
  "    VertexShaderConstant1[13] = { 0.5f, 0.75f, 0.0f, 0.5f };\n"      \
  "    VertexShaderConstant1[14] = <vecLight2>;\n"                      \
  "    VertexShaderConstant1[15] = { 1.0f, 1.0f, 1.0f, 1.0f };\n"       \
  "    VertexShaderConstant1[16] = <posCamera>;\n"                      \
  "    VertexShaderConstant1[17] = <ambient>;\n"                        \
  "    VertexShaderConstant1[18] = { 48.1f, 1.0f, -1.0f, 0.0f };\n"

// p, the clip position, n in r1 and the two lights, each at least the ambient, into oD0.
#define ENV2_LIGHTING            \
  "      m4x4 r0, v0, c0\n"      \
  "      m4x4 oPos, r0, c4\n"    \
  "      m3x3 r1.xyz, v3, c0\n"  \
  "      mov r1.w, c18.w\n"      \
  "      mov r2, -r1\n"          \
  "      dp3 r3, r2, c12\n"      \
  "      max r3, r3, c17\n"      \
  "      dp3 r4, r2, c14\n"      \
  "      max r4, r4, c17\n"      \
  "      add r3, r3, r4\n"       \
  "      min oD0, r3, c15\n"

// m = -normalise(normalise(p - posCamera) - 2n) times the upper 3x3 of matLight, into r8.
#define ENV2_REFLECTION           \
  "      sub r5, r0, c16\n"       \
  "      dp3 r6.x, r5, r5\n"      \
  "      rsq r6.x, r6.x\n"        \
  "      mul r5, r5, r6.x\n"      \
  "      add r7, r1, r1\n"        \
  "      sub r7, r5, r7\n"        \
  "      dp3 r6.x, r7, r7\n"      \
  "      rsq r6.x, r6.x\n"        \
  "      mul r7, r7, -r6.x\n"     \
  "      m3x3 r8, r7, c8\n"

const char kEnvironmentTwoLights[] =
    "TEXTURE texMap;\nTEXTURE texEnvMap;\nMATRIX matWorld;\nMATRIX matViewProj;\nMATRIX matLight;\n"
    "VECTOR vecLight;\nVECTOR vecLight2;\nVECTOR posCamera;\nVECTOR ambient;\n\n"
    "TECHNIQUE T0\n{\n  PASS P0\n  {\n"
    "    Texture[0] = <texMap>;\n    Texture[1] = <texEnvMap>;\n"
    STAGE(0, "Modulate", "Texture", "Diffuse", "SelectArg1", "Diffuse")
    STAGE(1, "Add", "Texture", "Current", "SelectArg1", "Diffuse")
    END_STAGES(2)
    "    TexCoordIndex[0] = 0;\n    TexCoordIndex[1] = 1;\n"
    WRAP_LINEAR(0) WRAP_LINEAR(1)
    ENV2_CONSTANTS FORMAT5_DECL
    "    asm {\n      vs.1.1\n" ENV2_LIGHTING ENV2_REFLECTION
    "      max r8, r8, c18.z\n      min r8, r8, c18.y\n"
    "      mad oT1.xy, r8, c13.x, c13.x\n      mov oT0.xy, v7\n    };\n  }\n}\n\n"
    "TECHNIQUE T1\n{\n  PASS P0\n  {\n"
    "    Texture[0] = <texMap>;\n"
    STAGE(0, "Modulate", "Texture", "Diffuse", "SelectArg1", "Diffuse")
    END_STAGES(1)
    "    TexCoordIndex[0] = 0;\n"
    WRAP_LINEAR(0)
    "    AlphaBlendEnable = False;\n"
    ENV2_CONSTANTS FORMAT5_DECL
    "    asm {\n      vs.1.1\n" ENV2_LIGHTING "      mov oT0.xy, v7\n    };\n  }\n"
    "  PASS P1\n  {\n"
    "    Texture[0] = <texEnvMap>;\n"
    STAGE(0, "Modulate", "Texture", "Diffuse", "SelectArg1", "Diffuse")
    END_STAGES(1)
    "    TexCoordIndex[0] = 0;\n"
    WRAP_LINEAR(0)
    "    AlphaBlendEnable = True;\n    SrcBlend = One;\n    DestBlend = One;\n"
    ENV2_CONSTANTS FORMAT5_DECL
    "    asm {\n      vs.1.1\n" ENV2_LIGHTING ENV2_REFLECTION
    "      mad oT0.xy, r8, c13.x, c13.x\n    };\n  }\n}\n";

// ---- slots 2 to 5: two-texture blends --------------------------------------------------------

#define BLEND_TEXT(op0, op1, singleOp, src, dst)                                              \
  "TEXTURE tex1;\nTEXTURE tex2;\nDWORD coord0;\nDWORD coord1;\n\n"                             \
  "TECHNIQUE T0\n{\n  PASS P0\n  {\n"                                                          \
  "    Texture[0] = <tex1>;\n    Texture[1] = <tex2>;\n"                                       \
  "    TexCoordIndex[0] = <coord0>;\n    TexCoordIndex[1] = <coord1>;\n"                       \
  STAGE(0, op0, "Texture", "Diffuse", op0, "Texture")                                         \
  "    AlphaArg2[0] = Diffuse;\n"                                                              \
  STAGE(1, op1, "Texture", "Current", "Modulate", "Texture")                                  \
  "    AlphaArg2[1] = Current;\n"                                                              \
  END_STAGES(2) WRAP_LINEAR(0) WRAP_LINEAR(1)                                                  \
  "  }\n}\n\n"                                                                                 \
  "TECHNIQUE T1\n{\n  PASS P0\n  {\n"                                                          \
  "    Texture[0] = <tex1>;\n    TexCoordIndex[0] = <coord0>;\n"                               \
  STAGE(0, singleOp, "Texture", "Diffuse", singleOp, "Texture")                               \
  "    AlphaArg2[0] = Diffuse;\n"                                                              \
  END_STAGES(1) WRAP_LINEAR(0)                                                                 \
  "  }\n  PASS P1\n  {\n"                                                                      \
  "    Texture[0] = <tex2>;\n    TexCoordIndex[0] = <coord1>;\n"                               \
  "    ColorOp[0] = SelectArg1;\n    ColorArg1[0] = Texture;\n"                                \
  "    AlphaOp[0] = SelectArg1;\n    AlphaArg1[0] = Diffuse;\n"                                \
  END_STAGES(1) WRAP_LINEAR(0)                                                                 \
  "    AlphaBlendEnable = True;\n    SrcBlend = " src ";\n    DestBlend = " dst ";\n"          \
  "  }\n}\n"

// Slot 2: tex1 x diffuse x tex2. The two-pass T1 gets the last factor from DestColor/Zero
// blending, which multiplies the new colour by the frame: 0.4 drawn over 0.5 leaves 0.2.
const char kBlendModulateModulate[] = BLEND_TEXT("Modulate", "Modulate", "Modulate", "DestColor", "Zero");
// Slot 3: in T0 the second stage adds tex2 - 0.5 to tex1 x diffuse, so a tex2 value of 0.5 changes
// nothing, 0.7 brightens by 0.2 and 0.3 darkens by 0.2.
const char kBlendModulateAddSigned[] = BLEND_TEXT("Modulate", "AddSigned", "Modulate", "One", "One");
// Slot 4: in T0 the colour is (tex1 + diffuse) x tex2, the sum being clamped to 1 before the
// second stage multiplies it. op0 also drives the alpha of stage 0, so the alpha is added there
// too and then multiplied by the alpha of tex2.
const char kBlendAddModulate[] = BLEND_TEXT("Add", "Modulate", "Modulate", "DestColor", "Zero");
// Slot 5: tex1 + diffuse + tex2, clamped at 1. Clamping after each addition gives the same colour
// as clamping once, since no term is negative, so the One/One second pass of T1 matches the colour
// of T0.
const char kBlendAddAdd[] = BLEND_TEXT("Add", "Add", "Add", "One", "One");

// ---- slots 6 and 7: lightmaps ----------------------------------------------------------------

#define LIGHTMAP_TEXTURES "TEXTURE tex;\nTEXTURE lightmap;\nTEXTURE vectors;\nTEXTURE bump;\nDWORD transparent;\n"

// Lightmap and bump filter through their mip levels, the other maps use the top level only.
#define MIP_LINEAR(n) "    MipFilter[" #n "] = Linear;\n"
// Also handed over by name to PARALLAX_P0_STAGES and PARALLAX_P1_STAGES, so it must keep the same
// single argument as MIP_LINEAR.
#define MIP_NONE(n) "    MipFilter[" #n "] = None;\n"

// Here the source alpha is opacity: 0.25 puts a quarter of the new colour over three quarters of
// the frame. LIGHTMAP_T0_STAGES has the two factors the other way round because its pixel program
// writes one minus the alpha; don't swap one without the other.
#define TRANSPARENT_OVER "    AlphaBlendEnable = <transparent>;\n    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n"
// Source x frame + frame x source, so the result is twice the product: a source of 0.5 leaves the
// frame as it is and 1 doubles it. ZFunc Equal limits the pass to the pixels the pass before it
// drew, which works only if both passes compute the position in the same way.
#define MULTIPLY_IN "    ZFunc = Equal;\n    AlphaBlendEnable = True;\n    SrcBlend = DestColor;\n    DestBlend = SrcColor;\n"

// Pixel program of the lightmap T0: 2 x lightmap x tex (x diffuse) x dot(bump, vectors), alpha
// (1 - lightmap alpha) x the same dot product. Stages: 0 lightmap, 1 tex, 2 vectors, 3 bump.
#define LIGHTMAP_PS_BEGIN              \
  "    PixelShader =\n    asm {\n      ps.1.4\n" \
  "      texld r0, t0\n      texld r1, t1\n      texld r2, t2\n      texld r3, t3\n" \
  "      dp3 r4, r3_bx2, r2_bx2\n      mul_x2 r1.rgb, r0, r1\n"
// Split from the first half so that LIT_T0_PIXEL can put the diffuse multiplication in between.
// The rgb line writes no alpha, so 1-r0 in the paired alpha line still reads the alpha of the
// lightmap: with 0.75 there and a dot product of 0.8, the output alpha is 0.25 x 0.8 = 0.2.
#define LIGHTMAP_PS_END "      mul r0.rgb, r1, r4\n      +mul r0.a, 1-r0, r4\n    };\n"

#define LIGHTMAP_T0_STAGES                                                                    \
  "    Texture[0] = <lightmap>;\n    Texture[1] = <tex>;\n    Texture[2] = <vectors>;\n"       \
  "    Texture[3] = <bump>;\n"                                                                \
  "    TexCoordIndex[0] = 0;\n    TexCoordIndex[1] = 1;\n    TexCoordIndex[2] = 2;\n"          \
  "    TexCoordIndex[3] = 0;\n"                                                               \
  WRAP_LINEAR(0) WRAP_LINEAR(1) WRAP_LINEAR(2) WRAP_LINEAR(3)                                 \
  MIP_LINEAR(0) MIP_NONE(1) MIP_NONE(2) MIP_LINEAR(3)                                         \
  "    AlphaBlendEnable = <transparent>;\n    SrcBlend = InvSrcAlpha;\n    DestBlend = SrcAlpha;\n"

// Stage 0 the lightmap (on its own or times the diffuse colour), stage 1 times tex.
#define LIGHTMAP_TIMES_TEX(stage0Op, stage1Op)                                                \
  "    Texture[0] = <lightmap>;\n    Texture[1] = <tex>;\n"                                    \
  "    TexCoordIndex[0] = 0;\n    TexCoordIndex[1] = 1;\n"                                     \
  STAGE(0, stage0Op, "Texture", "Diffuse", "SelectArg1", "Texture")                           \
  STAGE(1, stage1Op, "Texture", "Current", "Modulate", "Texture")                             \
  "    AlphaArg2[1] = Current;\n"                                                              \
  END_STAGES(2) WRAP_LINEAR(0) WRAP_LINEAR(1) MIP_LINEAR(0) MIP_NONE(1)                        \
  TRANSPARENT_OVER

// The dot product of bump and vectors multiplied into the frame (stage 0 bump, stage 1 vectors).
#define BUMP_DOT_PASS(bumpCoords, vectorCoords)                                               \
  "    Texture[0] = <bump>;\n    Texture[1] = <vectors>;\n"                                   \
  "    TexCoordIndex[0] = " bumpCoords ";\n    TexCoordIndex[1] = " vectorCoords ";\n"         \
  STAGE(0, "SelectArg1", "Texture", "Diffuse", "SelectArg1", "Texture")                       \
  STAGE(1, "DotProduct3", "Texture", "Current", "SelectArg1", "Current")                      \
  END_STAGES(2) WRAP_LINEAR(0) WRAP_LINEAR(1) MIP_LINEAR(0) MIP_NONE(1)                        \
  MULTIPLY_IN

// Lightmap times diffuse, then (second pass) tex multiplied in where the depth is equal.
#define LIGHTMAP_THEN_TEX_PASSES                                                              \
  "  PASS P0\n  {\n"                                                                           \
  "    Texture[0] = <lightmap>;\n    TexCoordIndex[0] = 0;\n"                                   \
  STAGE(0, "Modulate", "Texture", "Diffuse", "SelectArg1", "Texture")                         \
  END_STAGES(1) WRAP_LINEAR(0) MIP_LINEAR(0)                                                  \
  "  }\n  PASS P1\n  {\n"                                                                      \
  "    Texture[0] = <tex>;\n    TexCoordIndex[0] = 1;\n"                                        \
  STAGE(0, "SelectArg1", "Texture", "Diffuse", "SelectArg1", "Texture")                       \
  END_STAGES(1) WRAP_LINEAR(0) MIP_NONE(0)                                                    \
  MULTIPLY_IN                                                                                  \
  "  }\n"

// With SelectArg1 the diffuse colour is ignored although ColorArg2 names it; with Modulate the
// lightmap is multiplied by it. No blend state is set here, so the transparent parameter has no
// influence on techniques built from this.
#define LIGHTMAP_ALONE(op)                                                                    \
  "    Texture[0] = <lightmap>;\n    TexCoordIndex[0] = 0;\n"                                   \
  STAGE(0, op, "Texture", "Diffuse", "SelectArg1", "Texture")                                 \
  END_STAGES(1) WRAP_LINEAR(0) MIP_LINEAR(0)

// Slot 6. The techniques need less and less: four textures and ps.1.4, two stages in two passes,
// two stages in one pass, one stage in two passes, the lightmap alone, and last no texture, where
// Zero/One blending leaves the frame colour unchanged. T1 uses plain Modulate because MULTIPLY_IN
// in its bump pass already doubles the colour; T2 has no such pass and doubles with Modulate2x.
const char kLightmap[] =
    LIGHTMAP_TEXTURES "MATRIX matWorld;\nMATRIX matViewProj;\n\n"
    "TECHNIQUE T0\n{\n  PASS P0\n  {\n" LIGHTMAP_T0_STAGES LIGHTMAP_PS_BEGIN LIGHTMAP_PS_END "  }\n}\n\n"
    "TECHNIQUE T1\n{\n  PASS P0\n  {\n" LIGHTMAP_TIMES_TEX("SelectArg1", "Modulate")
    "  }\n  PASS P1\n  {\n" BUMP_DOT_PASS("0", "2") "  }\n}\n\n"
    "TECHNIQUE T2\n{\n  PASS P0\n  {\n" LIGHTMAP_TIMES_TEX("SelectArg1", "Modulate2x") "  }\n}\n\n"
    "TECHNIQUE T3\n{\n" LIGHTMAP_THEN_TEX_PASSES "}\n\n"
    "TECHNIQUE T4\n{\n  PASS P0\n  {\n" LIGHTMAP_ALONE("SelectArg1") "  }\n}\n\n"
    "TECHNIQUE T5\n{\n  PASS P0\n  {\n"
    "    ColorOp[0] = SelectArg1;\n    ColorArg1[0] = Diffuse;\n    AlphaOp[0] = Disable;\n"
    END_STAGES(1)
    "    ShadeMode = Flat;\n    AlphaBlendEnable = True;\n    SrcBlend = Zero;\n    DestBlend = One;\n"
    "  }\n}\n";

// Shared by the lit lightmaps and, through PARALLAX_CONSTANTS, the parallax surface, which
// continues at c15. LIT_TERM reads only the x of c11 to c13, PARALLAX_LIGHT reads x, y and z. The
// ones in c14 serve as the value the light sum is taken from, as alpha and as a white diffuse
// colour.
#define LIT_CONSTANTS                                                       \
  "    VertexShaderConstant4[0] = <matWorld>;\n"                           \
  "    VertexShaderConstant4[4] = <matViewProj>;\n"                        \
  "    VertexShaderConstant1[8] = <vecLight1>;\n"                          \
  "    VertexShaderConstant1[9] = <vecLight2>;\n"                          \
  "    VertexShaderConstant1[10] = <vecLight3>;\n"                         \
  "    VertexShaderConstant1[11] = <vecVar1>;\n"                           \
  "    VertexShaderConstant1[12] = <vecVar2>;\n"                           \
  "    VertexShaderConstant1[13] = <vecVar3>;\n"                           \
  "    VertexShaderConstant1[14] = { 1.0f, 1.0f, 1.0f, 1.0f };\n"

// The programs compute oD0 themselves and never read v5, but it has to stay declared: its four
// bytes put v7 at byte 16 rather than 12. The whole vertex is 12 + 4 + 3 x 8 = 40 bytes.
#define FORMAT7_DECL \
  "    VertexShader =\n    decl { float v0[3]; d3dcolor v5[1]; float v7[2]; float v8[2]; float v9[2]; }\n"

// The light term 1 - sum of vecVar_i.x / |vecLight_i - p| as the diffuse colour (L, L, L, 1).
#define LIT_TERM                                   \
  "      m4x4 r0, v0, c0\n"                        \
  "      m4x4 oPos, r0, c4\n"                      \
  "      sub r1, c8, r0\n"                         \
  "      dp3 r1.w, r1, r1\n"                       \
  "      rsq r1.w, r1.w\n"                         \
  "      mul r2.x, c11.x, r1.w\n"                  \
  "      sub r1, c9, r0\n"                         \
  "      dp3 r1.w, r1, r1\n"                       \
  "      rsq r1.w, r1.w\n"                         \
  "      mad r2.x, c12.x, r1.w, r2.x\n"            \
  "      sub r1, c10, r0\n"                        \
  "      dp3 r1.w, r1, r1\n"                       \
  "      rsq r1.w, r1.w\n"                         \
  "      mad r2.x, c13.x, r1.w, r2.x\n"            \
  "      sub oD0.xyz, c14, r2.x\n"                 \
  "      mov oD0.w, c14.w\n"

// The coordinate moves are appended after the light term, so r0 still holds the world position
// there. Worked light: vecVar x values 20, 10 and 0 at distances 100, 50 and 80 sum to 0.2 + 0.2 +
// 0 = 0.4, giving a diffuse of 0.6. A larger vecVar darkens, and a sum above 1 ends as black
// because oD0 is clamped.
#define LIT_PROGRAM(decl, coordinates) \
  LIT_CONSTANTS decl "    asm {\n      vs.1.1\n" LIT_TERM coordinates "    };\n"

// The six names must match the references in angle brackets in LIT_CONSTANTS, and they are the
// names under which the values are set from outside. Slots 7 and 8 both start with this block.
#define LIT_LIGHTMAP_PARAMETERS \
  "VECTOR vecLight1;\nVECTOR vecLight2;\nVECTOR vecLight3;\nVECTOR vecVar1;\nVECTOR vecVar2;\nVECTOR vecVar3;\n"

// Fills three coordinate sets for four textures, since the bump stage reuses set 0. The
// declaration is an argument because T3 of the parallax surface runs the same program on its wider
// FORMAT9 vertices.
#define LIT_T0_PROGRAM(decl) \
  LIT_PROGRAM(decl, "      mov oT0.xy, v7\n      mov oT1.xy, v8\n      mov oT2.xy, v9\n")
// In a pixel program v0 is the interpolated diffuse colour, not the vertex position. Only rgb is
// multiplied by it, so the vertex light changes the colour but not the alpha that controls
// blending.
#define LIT_T0_PIXEL LIGHTMAP_PS_BEGIN "      mul r1.rgb, r1, v0\n" LIGHTMAP_PS_END

// The second pass of the lit T1: bump at input 7, vectors at input 9, diffuse white.
#define LIT_BUMP_PASS(decl)                                                                  \
  BUMP_DOT_PASS("1", "0")                                                                    \
  "    VertexShaderConstant4[0] = <matWorld>;\n    VertexShaderConstant4[4] = <matViewProj>;\n" \
  "    VertexShaderConstant1[14] = { 1.0f, 1.0f, 1.0f, 1.0f };\n" decl                       \
  "    asm {\n      vs.1.1\n      m4x4 r0, v0, c0\n      m4x4 oPos, r0, c4\n"               \
  "      mov oD0, c14\n      mov oT0.xy, v9\n      mov oT1.xy, v7\n    };\n"

// For the passes that sample just the lightmap and tex. The third pair, v9, belongs to the vectors
// map, which T1 reads in its own bump pass.
#define LIT_TWO_COORDS "      mov oT0.xy, v7\n      mov oT1.xy, v8\n"

// Slot 7, the lightmap effect with the diffuse colour from LIT_TERM multiplied in. Both passes of
// T1 transform the position with the same two m4x4 instructions, which the Equal depth test of the
// second pass depends on. As in slot 6, T1 leaves the doubling to that pass and T2 does it in the
// stage. T3 and T4 set no vertex program, so their diffuse colour does not come from LIT_TERM.
const char kLitLightmap[] =
    LIT_LIGHTMAP_PARAMETERS LIGHTMAP_TEXTURES "MATRIX matWorld;\nMATRIX matViewProj;\n\n"
    "TECHNIQUE T0\n{\n  PASS P0\n  {\n" LIGHTMAP_T0_STAGES LIT_T0_PROGRAM(FORMAT7_DECL) LIT_T0_PIXEL "  }\n}\n\n"
    "TECHNIQUE T1\n{\n  PASS P0\n  {\n" LIGHTMAP_TIMES_TEX("Modulate", "Modulate")
    LIT_PROGRAM(FORMAT7_DECL, LIT_TWO_COORDS)
    "  }\n  PASS P1\n  {\n" LIT_BUMP_PASS(FORMAT7_DECL) "  }\n}\n\n"
    "TECHNIQUE T2\n{\n  PASS P0\n  {\n" LIGHTMAP_TIMES_TEX("Modulate", "Modulate2x")
    LIT_PROGRAM(FORMAT7_DECL, LIT_TWO_COORDS) "  }\n}\n\n"
    "TECHNIQUE T3\n{\n" LIGHTMAP_THEN_TEX_PASSES "}\n\n"
    "TECHNIQUE T4\n{\n  PASS P0\n  {\n" LIGHTMAP_ALONE("Modulate") "  }\n}\n";

// ---- slot 8: the parallax surface ------------------------------------------------------------

#define FORMAT9_DECL                                                                          \
  "    VertexShader =\n    decl { float v0[3]; float v3[3]; d3dcolor v5[1]; float v7[2]; float v8[2];" \
  " float v9[2]; float v10[2]; }\n"

#define PARALLAX_CONSTANTS                                                  \
  LIT_CONSTANTS                                                             \
  "    VertexShaderConstant1[15] = <Eye>;\n"                               \
  "    VertexShaderConstant1[16] = { 0.0f, -1.0f, 0.0f, 0.0f };\n"          \
  "    VertexShaderConstant1[17] = { 0.5f, 0.5f, 0.5f, 0.5f };\n"           \
  "    VertexShaderConstant1[18] = { 0.0f, 0.0f, 0.0f, 0.0f };\n"           \
  "    VertexShaderConstant1[19] = { 0.05f, 0.05f, 0.05f, 0.0f };\n"        \
  "    VertexShaderConstant1[20] = { 0.0f, 0.0f, -1.0f, 0.0f };\n"          \
  "    VertexShaderConstant1[21] = { 0.0f, 0.025f, 1.0f, 0.0f };\n"         \
  "    VertexShaderConstant1[22] = { 0.125f, 0.0f, 0.0f, 0.0f };\n"

// p in r0, the world normal n in r1; the tangent t = (0, -1, 0) x n, or (0, 0, -1) x n when n is
// within 0.025 of the vertical, in r6; the binormal b = n x t in r8; the eye direction e in r9;
// then e.t in r10.x, e.b in r10.y, e.n in r10.z; the offset direction into oT2 or oT3.
#define PARALLAX_FRAME                             \
  "      m4x4 r0, v0, c0\n"                        \
  "      m4x4 oPos, r0, c4\n"                      \
  "      m3x3 r1.xyz, v3, c0\n"                    \
  "      mov r1.w, c18.w\n"                        \
  "      mul r6, c16.yzxw, r1.zxyw\n"              \
  "      mad r6, c16.zxyw, r1.yzxw, -r6\n"         \
  "      mul r7, c20.yzxw, r1.zxyw\n"              \
  "      mad r7, c20.zxyw, r1.yzxw, -r7\n"         \
  "      dp3 r5.x, r1, c16\n"                      \
  "      max r5.x, r5.x, -r5.x\n"                  \
  "      sub r5.x, c14.x, r5.x\n"                  \
  "      slt r5.y, r5.x, c21.y\n"                  \
  "      sub r7, r7, r6\n"                         \
  "      mad r6, r5.y, r7, r6\n"                   \
  "      mul r8, r1.yzxw, r6.zxyw\n"               \
  "      mad r8, r1.zxyw, r6.yzxw, -r8\n"          \
  "      sub r9, c15, r0\n"                        \
  "      dp3 r9.w, r9, r9\n"                       \
  "      rsq r9.w, r9.w\n"                         \
  "      mul r9.xyz, r9, r9.w\n"                   \
  "      dp3 r10.x, r9, r6\n"                      \
  "      dp3 r10.y, r9, r8\n"                      \
  "      dp3 r10.z, r9, r1\n"

// Needs r10 from PARALLAX_FRAME. v10 scales the shift per vertex. Example: e.t = 0.5 and v10.x = 2
// give x = 1; a displace alpha of 0.75 then makes the pixel program move the coordinate by 0.04 x
// 0.5 x 1 = 0.02, while an alpha of 0.5 moves nothing. The argument is the register name as a
// string, since the two passes carry the offset in different sets.
#define PARALLAX_OFFSET(oT)                        \
  "      mul " oT ".x, r10.x, v10.x\n"             \
  "      mul " oT ".y, -r10.y, v10.y\n"            \
  "      mov " oT ".z, -r10.y\n"

// (1, 1, 1) - sum of vecVar_i.xyz / |vecLight_i - p| per channel, alpha 1.
#define PARALLAX_LIGHT                             \
  "      sub r2, c8, r0\n"                         \
  "      dp3 r2.w, r2, r2\n"                       \
  "      rsq r2.w, r2.w\n"                         \
  "      mul r3.xyz, c11, r2.w\n"                  \
  "      sub r2, c9, r0\n"                         \
  "      dp3 r2.w, r2, r2\n"                       \
  "      rsq r2.w, r2.w\n"                         \
  "      mad r3.xyz, c12, r2.w, r3\n"              \
  "      sub r2, c10, r0\n"                        \
  "      dp3 r2.w, r2, r2\n"                       \
  "      rsq r2.w, r2.w\n"                         \
  "      mad r3.xyz, c13, r2.w, r3\n"              \
  "      sub oD0.xyz, c14, r3\n"                   \
  "      mov oD0.w, c14.w\n"

// Sets 3 and 4 carry vectors, not texture positions: oT3 the offset direction and oT4 the eye
// direction in the tangent frame. The pixel program therefore reads displace, the texture of stage
// 3, at t0 and bump, the texture of stage 4, at the shifted coordinates. PARALLAX_LIGHT reuses r2
// and r3 but needs r0 unchanged from the frame part.
#define PARALLAX_P0_PROGRAM                                                                   \
  PARALLAX_CONSTANTS FORMAT9_DECL "    asm {\n      vs.1.1\n" PARALLAX_FRAME PARALLAX_OFFSET("oT3") \
  "      mov oT4.x, r10.x\n      mul oT4.y, r10.y, v10.x\n      mov oT4.z, r10.z\n"           \
  PARALLAX_LIGHT "      mov oT0.xy, v7\n      mov oT1.xy, v8\n      mov oT2.xy, v9\n    };\n"

// The horizon pass has three stages, so the offset moves to oT2 and the vectors coordinates to
// oT1; PARALLAX_P1_PIXEL relies on exactly these places. The position comes from the same
// instructions as in the first pass, so both passes reach the same depth. No light is computed, as
// the pixel program takes its colour from a constant.
#define PARALLAX_P1_PROGRAM                                                                   \
  PARALLAX_CONSTANTS FORMAT9_DECL "    asm {\n      vs.1.1\n" PARALLAX_FRAME PARALLAX_OFFSET("oT2") \
  "      mov oD0, c14\n      mov oT0.xy, v7\n      mov oT1.xy, v9\n    };\n"

// Stages of the parallax first pass: 0 lightmap, 1 tex, 2 vectors, 3 displace, 4 bump.
#define PARALLAX_P0_STAGES(lightmapMip, displaceMip, bumpMip)                                 \
  "    Texture[0] = <lightmap>;\n    Texture[1] = <tex>;\n    Texture[2] = <vectors>;\n"       \
  "    Texture[3] = <displace>;\n    Texture[4] = <bump>;\n"                                  \
  "    TexCoordIndex[0] = 0;\n    TexCoordIndex[1] = 1;\n    TexCoordIndex[2] = 2;\n"          \
  "    TexCoordIndex[3] = 3;\n    TexCoordIndex[4] = 4;\n"                                    \
  WRAP_LINEAR(0) WRAP_LINEAR(1) WRAP_LINEAR(2) WRAP_LINEAR(3) WRAP_LINEAR(4)                  \
  lightmapMip(0) MIP_NONE(1) MIP_NONE(2) displaceMip(3) bumpMip(4)                            \
  "    AlphaBlendEnable = <transparent>;\n    SrcBlend = InvSrcAlpha;\n    DestBlend = SrcAlpha;\n"

// Phase 1 reads the displacement at coordinates 0 and moves those coordinates by
// 0.04 x (2 displace.a - 1) along the offset direction; phase 2 reads lightmap and bump there.
// N = 2 bump - 1, Lv = 2 vectors - 1, d = N.Lv; colour 2 x lightmap x tex x diffuse x d,
// alpha (1 - a) x d with a the alpha of lightmap x tex x diffuse.
#define PARALLAX_P0_PIXEL_BEGIN                                                               \
  "    PixelShader =\n    asm {\n      ps.1.4\n"                                               \
  "      def c0, 0.04, 0.04, 0.04, 0.04\n      def c1, 0.5, 0.5, 0.5, 0.5\n"                  \
  "      def c2, 1.0, 1.0, 1.0, 1.0\n"                                                         \
  "      texld r3, t0\n      texcrd r1.rgb, t0\n      texcrd r2.rgb, t3\n"                     \
  "      mul r3, r3_bx2.a, c0\n      mad r0.rgb, r3, r2, r1\n"                                \
  "      phase\n"                                                                              \
  "      texld r4, r0\n      texld r0, r0\n      texld r1, t1\n      texld r2, t2\n"          \
  "      texcrd r5.rgb, t4\n"                                                                   \
  "      dp3 r3, r4_bx2, r2_bx2\n"                                                             \
  "      mul_x2 r0.rgb, r0, r1\n      +mul r0.a, r0, r1\n      mul r0, r0, v0\n"              \
  "      mul r1.rgb, r0, r3\n      +mul r1.a, 1-r0, r3\n"

// The specular factor s = saturate(eye . 2 (0.5 x -Lv + N)) brightens the colour by 1 + s^2.
#define PARALLAX_P0_PIXEL_SPECULAR                                                            \
  PARALLAX_P0_PIXEL_BEGIN                                                                      \
  "      mad r4.rgb, r2_bx2, -c1, r4_bx2\n      dp3_x2_sat r5, r5, r4\n"                       \
  "      mad r5, r5, r5, c2\n      mul r0.rgb, r1, r5\n      +mov r0.a, r1\n    };\n"

// The shared first part leaves its result in r1, but the output of a ps.1.4 program is r0, so the
// copy is required. It carries the alpha along with the colour.
#define PARALLAX_P0_PIXEL_PLAIN PARALLAX_P0_PIXEL_BEGIN "      mov r0, r1\n    };\n"

// Horizon shadowing: (-Lv.x, -Lv.y, Lv.x, Lv.y) against the horizon map's four channels at the
// shifted coordinates; each value at least its channel counts (1, 1, 1, 1) and a failed
// comparison the constant given, summed with weight 0.15 into the alpha of the colour given.
#define PARALLAX_P1_PIXEL(colour, failed)                                                     \
  "    PixelShader =\n    asm {\n      ps.1.4\n"                                               \
  "      def c0, 0.04, 0.04, 0.04, 0.04\n      def c1, " colour "\n"                           \
  "      def c2, 0.15, 0.15, 0.15, 0.15\n      def c3, 1.0, 1.0, 1.0, 1.0\n"                  \
  "      def c4, " failed "\n"                                                                  \
  "      texld r2, t0\n      texcrd r1.rgb, t0\n      texcrd r3.rgb, t2\n"                     \
  "      mul r2, r2_bx2.a, c0\n      mad r0.rgb, r2, r3, r1\n"                                \
  "      phase\n"                                                                              \
  "      texld r0, r0\n      texld r1, t1\n"                                                   \
  "      mov r2.r, -r1_bx2.r\n      mov r2.g, -r1_bx2.g\n      mov r2.b, r1_bx2.r\n"          \
  "      mov r2.a, r1_bx2.g\n      sub r3, r2, r0\n      cmp r3, r3, c3, c4\n"                \
  "      dp4 r3, r3, c2\n      mov r0.rgb, c1\n      +mov r0.a, r3\n    };\n"

// displace sits at stage 2 but is sampled at t0; t2 brings the offset direction instead. The mip
// argument is a macro name applied to horizon and displace, while vectors keeps to its top level.
// The blend lays the constant colour over the first pass with the horizon sum as its opacity: two
// passed comparisons with failures counting zero give 0.3, and all four give 0.6, the most this
// pass can cover.
#define PARALLAX_P1_STAGES(mip)                                                               \
  "    Texture[0] = <horizon>;\n    Texture[1] = <vectors>;\n    Texture[2] = <displace>;\n"  \
  "    TexCoordIndex[0] = 0;\n    TexCoordIndex[1] = 1;\n    TexCoordIndex[2] = 2;\n"          \
  WRAP_LINEAR(0) WRAP_LINEAR(1) WRAP_LINEAR(2) mip(0) MIP_NONE(1) mip(2)                      \
  "    AlphaBlendEnable = True;\n    SrcBlend = SrcAlpha;\n    DestBlend = InvSrcAlpha;\n"

// Shared by T1 and T2. The mip arguments are macro names without parentheses: lightmapMip(0)
// inside PARALLAX_P0_STAGES turns into MIP_LINEAR(0) when the expansion is scanned again.
#define PARALLAX_PLAIN_P0 \
  PARALLAX_P0_STAGES(MIP_LINEAR, MIP_LINEAR, MIP_LINEAR) PARALLAX_P0_PROGRAM PARALLAX_P0_PIXEL_PLAIN

// Slot 8 begins here, and this is the only part with parameter declarations; parts 1 to 3 use the
// same names, so the four make sense only joined in order. T0 is the technique with the specular
// factor: s = 0.5 multiplies the colour by 1 + 0.25 = 1.25. It samples every map from its top
// level only.
const char kParallaxPart0[] =
    LIT_LIGHTMAP_PARAMETERS LIGHTMAP_TEXTURES
    "TEXTURE displace;\nTEXTURE horizon;\nVECTOR Eye;\nMATRIX matWorld;\nMATRIX matViewProj;\n\n"
    "TECHNIQUE T0\n{\n  PASS P0\n  {\n"
    PARALLAX_P0_STAGES(MIP_NONE, MIP_NONE, MIP_NONE) PARALLAX_P0_PROGRAM PARALLAX_P0_PIXEL_SPECULAR
    "  }\n  PASS P1\n  {\n"
    PARALLAX_P1_STAGES(MIP_NONE) PARALLAX_P1_PROGRAM
    PARALLAX_P1_PIXEL("0.0, 0.0, 0.07, 0.0", "0.0, 0.0, 0.0, 0.0")
    "  }\n}\n\n";

// T1 keeps the two passes of T0 but drops the specular factor and lets lightmap, displace, bump
// and horizon filter through their mip levels.
const char kParallaxPart1[] =
    "TECHNIQUE T1\n{\n  PASS P0\n  {\n" PARALLAX_PLAIN_P0
    "  }\n  PASS P1\n  {\n"
    PARALLAX_P1_STAGES(MIP_LINEAR) PARALLAX_P1_PROGRAM
    PARALLAX_P1_PIXEL("0.0, 0.0, 0.08, 0.0", "0.0, 0.0, 0.08, 0.0")
    "  }\n}\n\n";

// T2 is the first pass of T1 alone: the surface is still displaced and lit, but without horizon
// shadowing.
const char kParallaxPart2[] = "TECHNIQUE T2\n{\n  PASS P0\n  {\n" PARALLAX_PLAIN_P0 "  }\n}\n\n";

// The techniques without displacement, built from the lightmap pieces of slots 6 and 7. Those with
// a vertex program pass FORMAT9_DECL, because the vertices are still the 60-byte ones of this
// surface and the slot 7 declaration would read the wrong bytes. From T5 on no vertex program is
// set.
const char kParallaxPart3[] =
    "TECHNIQUE T3\n{\n  PASS P0\n  {\n" LIGHTMAP_T0_STAGES LIT_T0_PROGRAM(FORMAT9_DECL) LIT_T0_PIXEL "  }\n}\n\n"
    "TECHNIQUE T4\n{\n  PASS P0\n  {\n" LIGHTMAP_TIMES_TEX("Modulate", "Modulate")
    LIT_PROGRAM(FORMAT9_DECL, LIT_TWO_COORDS)
    "  }\n  PASS P1\n  {\n" LIT_BUMP_PASS(FORMAT9_DECL) "  }\n}\n\n"
    "TECHNIQUE T5\n{\n  PASS P0\n  {\n" LIGHTMAP_TIMES_TEX("Modulate", "Modulate") "  }\n}\n\n"
    "TECHNIQUE T6\n{\n" LIGHTMAP_THEN_TEX_PASSES "}\n\n"
    "TECHNIQUE T7\n{\n  PASS P0\n  {\n" LIGHTMAP_ALONE("Modulate") "  }\n}\n";

// ---- slots 9 to 18: shadow volumes -----------------------------------------------------------

#define SHADOW_STATES                                                                          \
  "    ColorOp[0] = Disable;\n    AlphaOp[0] = Disable;\n"                                     \
  "    AlphaBlendEnable = True;\n    SrcBlend = Zero;\n    DestBlend = One;\n"                 \
  "    ZWriteEnable = False;\n    ShadeMode = Flat;\n"                                         \
  "    StencilEnable = True;\n    StencilFunc = Always;\n    StencilFail = Keep;\n"            \
  "    StencilRef = 1;\n    StencilMask = 0xffffffff;\n    StencilWriteMask = 0xffffffff;\n"

// The same 32 bytes as FORMAT5_DECL, but v7 is not used as a texture coordinate here:
// SHADOW_FAR_EDGE_ONLY reads v7.x as a flag, and the mesh programs don't read v7 at all.
#define SHADOW_DECL "    VertexShader =\n    decl { float v0[3]; float v3[3]; float v7[2]; }\n"
// Two frames of the same mesh, one per stream and each with the 32-byte layout of SHADOW_DECL, so
// vertex i must be the same point of the mesh in both. The edge flag is taken from v7 in stream 0.
#define SHADOW_MORPH_DECL \
  "    VertexShader =\n    decl { stream 0; float v0[3]; float v3[3]; float v7[2];" \
  " stream 1; float v1[3]; float v4[3]; float v8[2]; }\n"

// c20.x is the zero used for w and for the sign tests, and c20.y the 0.5 that the edge flag is
// compared with. These registers are needed by all ten shadow effects; the near-plane and morph
// values come in the blocks below.
#define SHADOW_BASE_CONSTANTS                                        \
  "    VertexShaderConstant4[0] = <matWorld>;\n"                    \
  "    VertexShaderConstant4[4] = <matViewProj>;\n"                 \
  "    VertexShaderConstant1[16] = <Light>;\n"                      \
  "    VertexShaderConstant1[17] = <Len>;\n"                        \
  "    VertexShaderConstant1[20] = { 0.0f, 0.5f, 1.0f, 0.0f };\n"
// SHADOW_NEAR_CLAMP reads only c10 of the view matrix: since matrices arrive transposed, dp4 of
// the position with that one register gives the view-space depth. That depth is compared with the
// z component of ZNear, so the value has to be stored there.
#define SHADOW_CLAMP_CONSTANTS                                       \
  "    VertexShaderConstant4[8] = <matView>;\n"                     \
  "    VertexShaderConstant4[12] = <matProjNearPlane>;\n"           \
  "    VertexShaderConstant1[18] = <ZNear>;\n"
// The blend multiplies by c19 component by component, so x, y and z should hold the same weight. 0
// gives the frame in stream 0 and 1 the one in stream 1; a weight of 0.25 between 10 and 14 gives
// 11.
#define SHADOW_MORPH_CONSTANTS "    VertexShaderConstant1[19] = <Interpolant>;\n"

// p in r0 and n (w = 0) in r1, from one frame or blended between two.
#define SHADOW_STATIC_FRAME "      m4x4 r0, v0, c0\n      m3x3 r1.xyz, v3, c0\n      mov r1.w, c20.x\n"
// Blends in model space, so one world transform is enough. The w of the difference is 1 - 1 = 0
// and adding v0 brings it back to 1, which keeps the translation applied exactly once. The blended
// normal is not normalised again; only the sign of its dot product is used later, so its length
// does not matter.
#define SHADOW_BLEND_BEFORE_WORLD                                                             \
  "      sub r2, v1, v0\n      mad r2, c19, r2, v0\n      sub r3, v4, v3\n      mad r3, c19, r3, v3\n" \
  "      m4x4 r0, r2, c0\n      m3x3 r1.xyz, r3, c0\n      mov r1.w, c20.x\n"
// Transforms both frames first and blends in world space. For an affine world matrix the outcome
// equals that of SHADOW_BLEND_BEFORE_WORLD, at the price of a second position and normal
// transform. It leaves the same registers, r0 and r1, for SHADOW_DIRECTION.
#define SHADOW_BLEND_AFTER_WORLD                                                              \
  "      m4x4 r2, v0, c0\n      m4x4 r3, v1, c0\n      sub r3, r3, r2\n      mad r0, c19, r3, r2\n" \
  "      m3x3 r4.xyz, v3, c0\n      m3x3 r5.xyz, v4, c0\n      sub r5.xyz, r5, r4\n"           \
  "      mad r1.xyz, c19, r5, r4\n      mov r1.w, c20.x\n"

// l = normalise(p - Light) in r6, dot = l.n in r7.y, the selection (0 or 1) in r7.z.
#define SHADOW_DIRECTION                                                                      \
  "      sub r6.xyz, r0, c16\n      mov r6.w, c20.x\n      dp3 r7.x, r6, r6\n"                 \
  "      rsq r7.x, r7.x\n      mul r6.xyz, r6, r7.x\n      dp3 r7.y, r6, r1\n"
// l runs from the light to the vertex, so a negative dot product means that v3 points back towards
// the light. With the light at the origin, p = (0, 0, 10) and n = (0, 0, -1) the dot is -1 and the
// vertex is selected. A dot of exactly 0 is not.
#define SHADOW_FACING_AWAY "      slt r7.z, r7.y, c20.x\n"
// The exact complement of SHADOW_FACING_AWAY, with 0 included: for the same dot product one of the
// two yields 1 and the other 0. The two clamped morph effects use it, together with cull modes
// reversed from the static clamped ones.
#define SHADOW_FACING_LIGHT "      sge r7.z, r7.y, c20.x\n"
// Multiplying the two 0-or-1 results works as a logical and: a vertex moves only if the facing
// test chose it and its v7.x is at least 0.5. It must stand between the facing test, which writes
// r7.z, and SHADOW_EXTRUDE, which reads it.
#define SHADOW_FAR_EDGE_ONLY "      sge r7.w, v7.x, c20.y\n      mul r7.z, r7.z, r7.w\n"
// Moves a selected vertex away from the light by Len and leaves the others where they are:
// direction (0, 0, 1), Len 500 and z = 10 give z = 510. Len is applied per component, so unequal
// components would bend the direction. Only xyz is written, so w stays 1 for the matrices that
// follow.
#define SHADOW_EXTRUDE "      mul r8.xyz, r6, c17\n      mad r0.xyz, r8, r7.z, r0\n"
// In view space in front of the near plane (q.z < ZNear.z), the vertex is projected onto it.
#define SHADOW_NEAR_CLAMP                                                                     \
  "      dp4 r9.x, r0, c10\n      slt r9.y, r9.x, c18.z\n      m4x4 r10, r0, c12\n"            \
  "      sub r10, r10, r0\n      mad r0, r9.y, r10, r0\n"
// Comes last in each program because r0 has to be extruded and, where used, clamped first. r0 is
// in world space, which is what c4 expects.
#define SHADOW_POSITION "      m4x4 oPos, r0, c4\n"

// The pass writes neither colour, as Zero/One blending keeps the frame, nor depth; its whole
// result is the stencil count. The extra states are placed after the shared ones and close their
// own lines with semicolons, whereas cull, pass and zfail are bare values.
#define SHADOW_PASS(name, cull, pass, zfail, extra, constants, decl, program)                 \
  "  PASS " name "\n  {\n" SHADOW_STATES "    CullMode = " cull ";\n    StencilPass = " pass     \
  ";\n    StencilZFail = " zfail ";\n" extra constants decl "    asm {\n      vs.1.1\n" program \
  "    };\n  }\n"

// Both passes get the same constants, declaration and program, so they draw the same volume; one
// counts the faces of one winding up and the other those of the opposite winding down. The count
// depends on Incr and Decr wrapping round: where the Decr pass comes first, 0 goes to 255 in an
// 8-bit stencil and the Incr pass brings it back to 0. Saturating operations would leave 1 there
// and mark a shadow.
#define SHADOW_TECHNIQUE(technique, p0cull, p0pass, p0zfail, p0extra, p1cull, p1pass, p1zfail, \
                         p1extra, constants, decl, program)                                      \
  "TECHNIQUE " technique "\n{\n"                                                                 \
  SHADOW_PASS("P0", p0cull, p0pass, p0zfail, p0extra, constants, decl, program)                 \
  SHADOW_PASS("P1", p1cull, p1pass, p1zfail, p1extra, constants, decl, program) "}\n"

// Every name in angle brackets in the constant blocks must be declared here; ZNear goes with
// SHADOW_CLAMP_CONSTANTS.
#define CLAMPED_PARAMETERS \
  "MATRIX matView;\nMATRIX matWorld;\nMATRIX matViewProj;\nMATRIX matProjNearPlane;\nVECTOR Light;\nVECTOR Len;\nVECTOR ZNear;\n\n"
// No ZNear, since the programs of slots 11 and 12 leave out SHADOW_NEAR_CLAMP.
#define UNCLAMPED_PARAMETERS \
  "MATRIX matView;\nMATRIX matWorld;\nMATRIX matViewProj;\nMATRIX matProjNearPlane;\nVECTOR Light;\nVECTOR Len;\n\n"
// Exactly the four values that SHADOW_BASE_CONSTANTS binds; counting on depth failure needs
// nothing about the near plane.
#define DEPTH_FAIL_PARAMETERS "MATRIX matWorld;\nMATRIX matViewProj;\nVECTOR Light;\nVECTOR Len;\n\n"
// The clamped list plus Interpolant, which SHADOW_MORPH_CONSTANTS binds.
#define MORPH_CLAMPED_PARAMETERS \
  "MATRIX matView;\nMATRIX matWorld;\nMATRIX matViewProj;\nMATRIX matProjNearPlane;\nVECTOR Light;\nVECTOR Len;\nVECTOR ZNear;\nVECTOR Interpolant;\n\n"
// The depth-fail list plus Interpolant for the blend between the two streams.
#define MORPH_DEPTH_FAIL_PARAMETERS \
  "MATRIX matWorld;\nMATRIX matViewProj;\nVECTOR Light;\nVECTOR Len;\nVECTOR Interpolant;\n\n"

// Strictly less: a volume face lying exactly on a surface already drawn fails the test and so
// isn't counted by the passes that count on StencilPass.
#define ZLESS "    ZFunc = Less;\n"
// Also switches the user clip planes off, because a volume cut open by one would lose faces and
// upset the balance between the two passes.
#define CLAMPED_EXTRA "    ZFunc = Less;\n    ClipPlaneEnable = 0;\n"
// Counting on StencilZFail needs the depth test on: with it off no pixel can fail, and the stencil
// would never change.
#define ZON "    ZEnable = True;\n"

// Slot 9. Counting visible volume faces goes wrong where the near plane cuts them away, so
// vertices in front of it are moved onto it. With ZNear.z = 1 a vertex at view depth 0.4 is
// replaced by its projection and one at 5 is kept. The clamp follows the extrusion so that it
// applies to the final place of moved vertices too.
const char kShadowClampedEdges[] = CLAMPED_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Ccw", "Decr", "Keep", CLAMPED_EXTRA, "Cw", "Incr", "Keep", CLAMPED_EXTRA,
    SHADOW_BASE_CONSTANTS SHADOW_CLAMP_CONSTANTS, SHADOW_DECL,
    SHADOW_STATIC_FRAME SHADOW_DIRECTION SHADOW_FACING_AWAY SHADOW_FAR_EDGE_ONLY SHADOW_EXTRUDE
        SHADOW_NEAR_CLAMP SHADOW_POSITION);

// Slot 10: the program of slot 9 without the edge flag, so the facing test alone decides which
// vertices move and the volume is the mesh itself, stretched away from the light.
const char kShadowClampedMesh[] = CLAMPED_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Ccw", "Decr", "Keep", CLAMPED_EXTRA, "Cw", "Incr", "Keep", CLAMPED_EXTRA,
    SHADOW_BASE_CONSTANTS SHADOW_CLAMP_CONSTANTS, SHADOW_DECL,
    SHADOW_STATIC_FRAME SHADOW_DIRECTION SHADOW_FACING_AWAY SHADOW_EXTRUDE SHADOW_NEAR_CLAMP
        SHADOW_POSITION);

// Slot 11: the flagged edges of slot 9 without the near-plane step, so volumes that reach the near
// plane lose the faces cut off there.
const char kShadowEdges[] = UNCLAMPED_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Ccw", "Decr", "Keep", "", "Cw", "Incr", "Keep", ZLESS, SHADOW_BASE_CONSTANTS, SHADOW_DECL,
    SHADOW_STATIC_FRAME SHADOW_DIRECTION SHADOW_FACING_AWAY SHADOW_FAR_EDGE_ONLY SHADOW_EXTRUDE
        SHADOW_POSITION);

// Slot 12: the stretched mesh without the near-plane step. Neither pass sets ZFunc, so the depth
// comparison is whatever is in force when the effect is drawn.
const char kShadowMesh[] = UNCLAMPED_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Ccw", "Decr", "Keep", "", "Cw", "Incr", "Keep", "", SHADOW_BASE_CONSTANTS, SHADOW_DECL,
    SHADOW_STATIC_FRAME SHADOW_DIRECTION SHADOW_FACING_AWAY SHADOW_EXTRUDE SHADOW_POSITION);

// Slot 13. The technique is called T1 here and T0 in the other nine shadow effects, so a lookup by
// name has to ask for T1. The facing test is the opposite of the static one and the cull modes are
// reversed with it; the two belong together and should be changed together.
const char kShadowMorphClampedEdges[] = MORPH_CLAMPED_PARAMETERS SHADOW_TECHNIQUE(
    "T1", "Cw", "Decr", "Keep", ZLESS, "Ccw", "Incr", "Keep", ZLESS,
    SHADOW_BASE_CONSTANTS SHADOW_CLAMP_CONSTANTS SHADOW_MORPH_CONSTANTS, SHADOW_MORPH_DECL,
    SHADOW_BLEND_BEFORE_WORLD SHADOW_DIRECTION SHADOW_FACING_LIGHT SHADOW_FAR_EDGE_ONLY
        SHADOW_EXTRUDE SHADOW_NEAR_CLAMP SHADOW_POSITION);

// Slot 14: the morphing counterpart of slot 10, with the same reversed facing test and cull modes
// as slot 13 and no use of the edge flag.
const char kShadowMorphClampedMesh[] = MORPH_CLAMPED_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Cw", "Decr", "Keep", ZLESS, "Ccw", "Incr", "Keep", ZLESS,
    SHADOW_BASE_CONSTANTS SHADOW_CLAMP_CONSTANTS SHADOW_MORPH_CONSTANTS, SHADOW_MORPH_DECL,
    SHADOW_BLEND_BEFORE_WORLD SHADOW_DIRECTION SHADOW_FACING_LIGHT SHADOW_EXTRUDE
        SHADOW_NEAR_CLAMP SHADOW_POSITION);

// Slot 15 counts volume faces hidden behind the drawn surfaces instead of the visible ones, which
// is why StencilPass is Keep. A cut at the near plane then does no harm to the count, so no clamp
// is needed, but faces lost at the far plane would be missed.
const char kShadowDepthFailEdges[] = DEPTH_FAIL_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Ccw", "Keep", "Incr", ZON, "Cw", "Keep", "Decr", ZON, SHADOW_BASE_CONSTANTS, SHADOW_DECL,
    SHADOW_STATIC_FRAME SHADOW_DIRECTION SHADOW_FACING_AWAY SHADOW_FAR_EDGE_ONLY SHADOW_EXTRUDE
        SHADOW_POSITION);

// Slot 16. The cull modes are the reverse of slot 15, so a face that adds one there takes one away
// here if it is wound the same way. Keep this in mind before merging the two definitions.
const char kShadowDepthFailMesh[] = DEPTH_FAIL_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Cw", "Keep", "Incr", ZON, "Ccw", "Keep", "Decr", ZON, SHADOW_BASE_CONSTANTS, SHADOW_DECL,
    SHADOW_STATIC_FRAME SHADOW_DIRECTION SHADOW_FACING_AWAY SHADOW_EXTRUDE SHADOW_POSITION);

// Slot 17: slot 15 with two blended frames. It keeps the facing test and cull modes of the static
// effect, unlike the clamped morph pair, and blends after the world transform.
const char kShadowMorphDepthFailEdges[] = MORPH_DEPTH_FAIL_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Ccw", "Keep", "Incr", ZON, "Cw", "Keep", "Decr", ZON,
    SHADOW_BASE_CONSTANTS SHADOW_MORPH_CONSTANTS, SHADOW_MORPH_DECL,
    SHADOW_BLEND_AFTER_WORLD SHADOW_DIRECTION SHADOW_FACING_AWAY SHADOW_FAR_EDGE_ONLY
        SHADOW_EXTRUDE SHADOW_POSITION);

// Slot 18: slot 16 with two blended frames, including the cull order of that slot, which is the
// reverse of slot 17.
const char kShadowMorphDepthFailMesh[] = MORPH_DEPTH_FAIL_PARAMETERS SHADOW_TECHNIQUE(
    "T0", "Cw", "Keep", "Incr", ZON, "Ccw", "Keep", "Decr", ZON,
    SHADOW_BASE_CONSTANTS SHADOW_MORPH_CONSTANTS, SHADOW_MORPH_DECL,
    SHADOW_BLEND_AFTER_WORLD SHADOW_DIRECTION SHADOW_FACING_AWAY SHADOW_EXTRUDE SHADOW_POSITION);

// The position in this list is the slot number, so entries must not be reordered. The entry for
// slot 8 is null because its text is held in pieces in kParallaxParts.
const char* const kTexts[kSlotCount] = {
    kEnvironmentOneLight,      kEnvironmentTwoLights,      kBlendModulateModulate,
    kBlendModulateAddSigned,   kBlendAddModulate,          kBlendAddAdd,
    kLightmap,                 kLitLightmap,               nullptr,
    kShadowClampedEdges,       kShadowClampedMesh,         kShadowEdges,
    kShadowMesh,               kShadowMorphClampedEdges,   kShadowMorphClampedMesh,
    kShadowDepthFailEdges,     kShadowDepthFailMesh,       kShadowMorphDepthFailEdges,
    kShadowMorphDepthFailMesh,
};

// Joined in this order the parts form the text of slot 8. A missing entry would be null, and
// BuiltinEffectLength passes each one to strlen unchecked, so the list has to be full.
const char* const kParallaxParts[kParallaxEffectParts] = {kParallaxPart0, kParallaxPart1,
                                                          kParallaxPart2, kParallaxPart3};

}  // namespace

// Returns nullptr both for a slot outside 0 to 18 and for slot 8, whose text must be fetched with
// ParallaxEffectPart. Other results point to static strings that live as long as the program and
// must not be freed.
const char* BuiltinEffectText(int slot) {
  return slot >= 0 && slot < kSlotCount ? kTexts[slot] : nullptr;
}

// The counterpart of BuiltinEffectText for slot 8. An index outside the range gives nullptr, so a
// caller can also fetch parts from 0 upwards until it gets one.
const char* ParallaxEffectPart(int part) {
  return part >= 0 && part < kParallaxEffectParts ? kParallaxParts[part] : nullptr;
}

// Counts characters without the terminating zero, so a buffer meant to hold the text as a C string
// needs one byte more.
int BuiltinEffectLength(int slot) {
  // Handled before the table lookup, as the null entry of slot 8 would otherwise give a length of
  // 0 for an effect that exists.
  if (slot == 8) {
    size_t length = 0;
    // The sum equals the length of the parts joined with nothing in between; a separator added
    // when joining them would make this value too small.
    for (const char* part : kParallaxParts) length += std::strlen(part);
    return static_cast<int>(length);
  }
  const char* text = BuiltinEffectText(slot);
  // An unknown slot reports 0 rather than an error, which keeps strlen from being called on a null
  // pointer.
  return text ? static_cast<int>(std::strlen(text)) : 0;
}
