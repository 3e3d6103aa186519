// Effect text parser: the compiler's texts, the forms of values and references, declarations,
// refusals with their reasons, and mutated texts that must fail cleanly.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lib3d/render/builtin_effects.h"
#include "tests/effects/builtin_slot_text.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/effect_description.h"
#include "tests/effects/compiler_effect_texts.h"

namespace {

using namespace d3d8;

// Checks how effect text becomes an EffectDescription, by parsing whole texts and reading the
// result without a device. Texts that should parse go through one helper and texts that should
// fail through another, and both report the offending text. A lookup then finds single assignments
// by target, state and stage so that tests can compare numbers, parameter indices and register
// counts. The last tests leave valid input behind: text cut by length or by a NUL, then random
// mutations that may parse or fail but must always give a message when they fail.
EffectDescription Parse(const std::string& text) {
  EffectDescription effect;
  std::string error;
  EXPECT_TRUE(ParseEffect(text.c_str(), text.size(), &effect, &error)) << error << "\n" << text;
  return effect;
}

// Besides failing, a refused text must leave the description empty, even when the error comes
// after some declarations were read. The message is returned so that the caller can look for the
// reason in it.
std::string Refusal(const std::string& text) {
  EffectDescription effect;
  std::string error;
  EXPECT_FALSE(ParseEffect(text.c_str(), text.size(), &effect, &error)) << text;
  EXPECT_TRUE(effect.techniques.empty() && effect.parameters.empty());
  return error;
}

// Walks the whole list and keeps the last match, the one that would win when the pass is applied
// in order. Returns null when nothing matches. The result points into the pass, so the description
// must outlive it. The default stage 0 serves render states and shader constants, which have no
// stage. For textures, state is 0 and the stage selects the slot.
const EffectAssignment* FindState(const EffectPass& pass, EffectTarget target, DWORD state, int stage = 0) {
  const EffectAssignment* found = nullptr;
  for (const EffectAssignment& a : pass.assignments) {
    if (a.target == target && a.state == state && a.stage == stage) found = &a;
  }
  return found;
}

// One real text checked from end to end: parameters in order of declaration, states, constants and
// the vertex shader.
TEST(EffectParser, ReadsTheCompilersSphereMapText) {
  EffectDescription e = Parse(effects_test::kLogoSphereMapEffect);
  ASSERT_EQ(e.parameters.size(), 5u);
  EXPECT_EQ(e.parameters[0].name, "tex");
  EXPECT_EQ(e.parameters[0].type, EffectParameterType::Texture);
  EXPECT_EQ(e.parameters[1].type, EffectParameterType::Matrix);
  EXPECT_EQ(e.parameters[4].type, EffectParameterType::Vector);
  ASSERT_EQ(e.techniques.size(), 1u);
  EXPECT_EQ(e.techniques[0].name, "T0");
  ASSERT_EQ(e.techniques[0].passes.size(), 1u);
  const EffectPass& pass = e.techniques[0].passes[0];
  EXPECT_EQ(pass.name, "P0");

  const EffectAssignment* texture = FindState(pass, EffectTarget::Texture, 0, 0);
  ASSERT_NE(texture, nullptr);
  // References are stored as indices into e.parameters, so 0 is "tex", checked above, and 1 below
  // is the first matrix.
  EXPECT_EQ(texture->parameter, 0);
  EXPECT_EQ(FindState(pass, EffectTarget::StageState, D3DTSS_ALPHAOP, 0)->number, DWORD(D3DTOP_SELECTARG2));
  EXPECT_EQ(FindState(pass, EffectTarget::StageState, D3DTSS_COLOROP, 1)->number, DWORD(D3DTOP_DISABLE));
  EXPECT_EQ(FindState(pass, EffectTarget::StageState, D3DTSS_COLORARG1, 0)->number, D3DTA_TEXTURE);
  EXPECT_EQ(FindState(pass, EffectTarget::StageState, D3DTSS_TEXCOORDINDEX, 0)->number, 0u);
  EXPECT_EQ(FindState(pass, EffectTarget::RenderState, D3DRS_SHADEMODE)->number, DWORD(D3DSHADE_GOURAUD));
  EXPECT_EQ(FindState(pass, EffectTarget::RenderState, D3DRS_CULLMODE)->number, DWORD(D3DCULL_CCW));

  const EffectAssignment* world = FindState(pass, EffectTarget::VertexShaderConstant, 0);
  ASSERT_NE(world, nullptr);
  // A matrix takes four registers, here 0 to 3.
  EXPECT_EQ(world->registerCount, 4);
  EXPECT_EQ(world->parameter, 1);
  const EffectAssignment* half = FindState(pass, EffectTarget::VertexShaderConstant, 10);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->registerCount, 1);
  // A literal shorter than its register is filled up with zeros to four floats.
  EXPECT_EQ(half->floats, (std::vector<float>{0.5f, 0, 0, 0}));
  EXPECT_FLOAT_EQ(FindState(pass, EffectTarget::VertexShaderConstant, 17)->floats[2], -0.1429f);

  ASSERT_TRUE(pass.hasVertexShader);
  EXPECT_FALSE(pass.hasPixelShader);
  // The declaration becomes a list of tokens in the order written: the stream first, then its
  // registers, then the end token. Registers 0, 3 and 7 show that gaps in the numbering are kept.
  EXPECT_EQ(pass.vertexShader.declaration,
            (std::vector<uint32_t>{D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()}));
  // The asm block is assembled during the parse, so its program is already there without a device.
  EXPECT_EQ(pass.vertexShader.program.code.size(), 8u);
}

// Both passes set CullMode, and the values must stay with their own pass: CCW in the first, CW in
// the second.
TEST(EffectParser, ReadsTheCompilersGlowTextWithBothPasses) {
  EffectDescription e = Parse(effects_test::kLogoGlowEffect);
  ASSERT_EQ(e.techniques[0].passes.size(), 2u);
  EXPECT_EQ(FindState(e.techniques[0].passes[0], EffectTarget::RenderState, D3DRS_CULLMODE)->number, DWORD(D3DCULL_CCW));
  EXPECT_EQ(FindState(e.techniques[0].passes[1], EffectTarget::RenderState, D3DRS_CULLMODE)->number, DWORD(D3DCULL_CW));
  EXPECT_EQ(FindState(e.techniques[0].passes[1], EffectTarget::RenderState, D3DRS_ZENABLE)->number, 0u);
  EXPECT_EQ(FindState(e.techniques[0].passes[1], EffectTarget::RenderState, D3DRS_DESTBLEND)->number, DWORD(D3DBLEND_ONE));
}

// Words are looked up by the kind of state, whatever their case. Zero is D3DBLEND_ZERO (1) for
// DestBlend but D3DSTENCILOP_ZERO (2) for StencilPass, and None is 1 for CullMode but 0 for
// MipFilter. A number is accepted in place of a word too: 0x18 is 24, D3DTOP_DOTPRODUCT3.
TEST(EffectParser, ValuesByKindOfStateCaseAndNumbers) {
  struct Case {
    const char* assignment;
    EffectTarget target;
    DWORD state;
    // The index in brackets for stage states, and 0 for render states, which take none.
    int stage;
    DWORD value;
  } cases[] = {
      {"Zbias = 0x01;", EffectTarget::RenderState, D3DRS_ZBIAS, 0, 1},
      {"ZBIAS = 7;", EffectTarget::RenderState, D3DRS_ZBIAS, 0, 7},
      {"SrcBlend = invDestColor;", EffectTarget::RenderState, D3DRS_SRCBLEND, 0, D3DBLEND_INVDESTCOLOR},
      {"destblend = ZERO;", EffectTarget::RenderState, D3DRS_DESTBLEND, 0, D3DBLEND_ZERO},
      {"StencilPass = Zero;", EffectTarget::RenderState, D3DRS_STENCILPASS, 0, D3DSTENCILOP_ZERO},
      {"StencilZFail = Incr;", EffectTarget::RenderState, D3DRS_STENCILZFAIL, 0, D3DSTENCILOP_INCR},
      {"StencilFail = Decr;", EffectTarget::RenderState, D3DRS_STENCILFAIL, 0, D3DSTENCILOP_DECR},
      {"StencilMask = 0xffffffff;", EffectTarget::RenderState, D3DRS_STENCILMASK, 0, 0xFFFFFFFFu},
      {"AlphaRef = 0x80;", EffectTarget::RenderState, D3DRS_ALPHAREF, 0, 0x80},
      {"AlphaFunc = GreaterEqual;", EffectTarget::RenderState, D3DRS_ALPHAFUNC, 0, D3DCMP_GREATEREQUAL},
      {"ZFunc = Equal;", EffectTarget::RenderState, D3DRS_ZFUNC, 0, D3DCMP_EQUAL},
      {"CullMode = None;", EffectTarget::RenderState, D3DRS_CULLMODE, 0, D3DCULL_NONE},
      {"ShadeMode = Flat;", EffectTarget::RenderState, D3DRS_SHADEMODE, 0, D3DSHADE_FLAT},
      {"ClipPlaneEnable = 0;", EffectTarget::RenderState, D3DRS_CLIPPLANEENABLE, 0, 0},
      {"DitherEnable = True;", EffectTarget::RenderState, D3DRS_DITHERENABLE, 0, 1},
      {"MipFilter[2] = None;", EffectTarget::StageState, D3DTSS_MIPFILTER, 2, D3DTEXF_NONE},
      {"MagFilter[3] = Linear;", EffectTarget::StageState, D3DTSS_MAGFILTER, 3, D3DTEXF_LINEAR},
      {"AddressU[1] = Clamp;", EffectTarget::StageState, D3DTSS_ADDRESSU, 1, D3DTADDRESS_CLAMP},
      {"addressv[0] = wrap;", EffectTarget::StageState, D3DTSS_ADDRESSV, 0, D3DTADDRESS_WRAP},
      {"ColorOp[7] = DotProduct3;", EffectTarget::StageState, D3DTSS_COLOROP, 7, D3DTOP_DOTPRODUCT3},
      {"ColorOp[0] = BumpEnvMap;", EffectTarget::StageState, D3DTSS_COLOROP, 0, D3DTOP_BUMPENVMAP},
      {"ColorOp[0] = 0x18;", EffectTarget::StageState, D3DTSS_COLOROP, 0, D3DTOP_DOTPRODUCT3},
      {"AlphaArg1[1] = Specular;", EffectTarget::StageState, D3DTSS_ALPHAARG1, 1, D3DTA_SPECULAR},
      {"ColorArg2[0] = Current;", EffectTarget::StageState, D3DTSS_COLORARG2, 0, D3DTA_CURRENT},
      {"TexCoordIndex[1] = 2;", EffectTarget::StageState, D3DTSS_TEXCOORDINDEX, 1, 2},
  };
  for (const Case& c : cases) {
    // Each assignment gets a text of its own, so one case can't hide or replace another's value.
    EffectDescription e = Parse(std::string("TECHNIQUE T { PASS P { ") + c.assignment + " } }");
    ASSERT_EQ(e.techniques.size(), 1u) << c.assignment;
    const EffectAssignment* a = FindState(e.techniques[0].passes[0], c.target, c.state, c.stage);
    ASSERT_NE(a, nullptr) << c.assignment;
    EXPECT_EQ(a->number, c.value) << c.assignment;
  }
}

// The parameters are declared as t, m, v, d, which gives them the indices 0 to 3 that the checks
// below expect. The text also mixes in lower case keywords, both kinds of comment, several number
// forms and an empty second pass.
TEST(EffectParser, ParameterReferencesConstantsAndDeclarations) {
  EffectDescription e = Parse(
      "texture t; matrix m; vector v; dword d;\n"
      "technique Main {\n"
      "  pass First {\n"
      "    AlphaBlendEnable = <d>;  TexCoordIndex[1] = <d>;  Texture[7] = <t>;\n"
      "    VertexShaderConstant[3] = <m>;  VertexShaderConstant3[10] = <m>;\n"
      "    VertexShaderConstant[20] = <v>;  VertexShaderConstant2[30] = { 1, -2.5f, 3e-1, .5 };\n"
      "    VertexShaderConstant4[92] = <m>;\n"
      "    VertexShader = decl { stream 0; float v0[3]; float v3[3]; float v7[2];\n"
      "                          stream 1; float v1[3]; float v4[3]; float v8[2];\n"
      "                          d3dcolor v5[1]; ubyte v2[4]; float v10[2]; short v11[4]; }\n"
      "                   asm { vs.1.1 // a comment\n mov oPos, v0 ; another\n };\n"
      "    PixelShader = asm { ps.1.4\n def c0, 1.0f, 0, 0, 1\n mov r0, c0 };\n"
      "  }\n"
      "  /* a second pass */ pass Second { }\n"
      "}\n");
  const EffectPass& pass = e.techniques[0].passes[0];
  EXPECT_EQ(e.techniques[0].passes.size(), 2u);
  // Index 3 is d. The same dword can feed a render state and a stage state.
  EXPECT_EQ(FindState(pass, EffectTarget::RenderState, D3DRS_ALPHABLENDENABLE)->parameter, 3);
  EXPECT_EQ(FindState(pass, EffectTarget::StageState, D3DTSS_TEXCOORDINDEX, 1)->parameter, 3);
  EXPECT_EQ(FindState(pass, EffectTarget::Texture, 0, 7)->parameter, 0);
  // Without a digit in the name the parameter's type sets the count: four registers for the
  // matrix, one for the vector. VertexShaderConstant3 takes only three of the matrix. The text
  // also loads four at register 92, which just fits, as 92 to 95 are the last ones.
  EXPECT_EQ(FindState(pass, EffectTarget::VertexShaderConstant, 3)->registerCount, 4);
  EXPECT_EQ(FindState(pass, EffectTarget::VertexShaderConstant, 10)->registerCount, 3);
  EXPECT_EQ(FindState(pass, EffectTarget::VertexShaderConstant, 20)->registerCount, 1);
  // Four literals for two registers: the first register is full and the second is all zeros, eight
  // floats in total.
  EXPECT_EQ(FindState(pass, EffectTarget::VertexShaderConstant, 30)->floats,
            (std::vector<float>{1, -2.5f, 0.3f, 0.5f, 0, 0, 0, 0}));
  // Registers stay in the order written, under the stream named before them. Registers 1, 4, 8, 5,
  // 2, 10 and 11 all follow stream 1 and are not sorted.
  EXPECT_EQ(pass.vertexShader.declaration,
            (std::vector<uint32_t>{D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_STREAM(1), D3DVSD_REG(1, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(4, D3DVSDT_FLOAT3), D3DVSD_REG(8, D3DVSDT_FLOAT2),
                                   D3DVSD_REG(5, D3DVSDT_D3DCOLOR), D3DVSD_REG(2, D3DVSDT_UBYTE4),
                                   D3DVSD_REG(10, D3DVSDT_FLOAT2), D3DVSD_REG(11, D3DVSDT_SHORT4), D3DVSD_END()}));
  EXPECT_TRUE(pass.hasPixelShader);
  // Shaders keep their place among the assignments.
  EXPECT_EQ(pass.assignments[pass.assignments.size() - 2].target, EffectTarget::VertexShader);
  EXPECT_EQ(pass.assignments.back().target, EffectTarget::PixelShader);
}

// Each text has one mistake, and the message must name that mistake rather than a later effect of
// it. Several cases sit just past a limit: four registers from 93 would end at 96, one past 95,
// and 0x100000000 is one more than a DWORD can hold. Others use a word or type that is valid
// elsewhere, such as Zero for CullMode or a vector for a texture.
TEST(EffectParser, RefusesWithAReason) {
  struct Case {
    const char* text;
    // A part of the expected message, not the whole of it, so the wording around it can change.
    const char* reason;
  } cases[] = {
      {"TECHNIQUE T { PASS P { CullMode = ; } }", "no value"},
      {"TECHNIQUE T { PASS P { CullMode = Sideways; } }", "bad value"},
      {"TECHNIQUE T { PASS P { CullMode = Zero; } }", "bad value"},  // a blend word
      {"TECHNIQUE T { PASS P { FogEnable = True; } }", "unknown state"},
      {"TECHNIQUE T { PASS P { ColorOp = Modulate; } }", "needs a stage"},
      {"TECHNIQUE T { PASS P { ZEnable[0] = True; } }", "takes no stage"},
      {"TECHNIQUE T { PASS P { ColorOp[8] = Modulate; } }", "beyond stage 7"},
      {"TEXTURE t; TECHNIQUE T { PASS P { Texture[8] = <t>; } }", "stage 0 to 7"},
      {"TECHNIQUE T { PASS P { Texture[0] = <t>; } }", "not declared"},
      {"VECTOR t; TECHNIQUE T { PASS P { Texture[0] = <t>; } }", "wrong type"},
      {"MATRIX m; TECHNIQUE T { PASS P { AlphaRef = <m>; } }", "wrong type"},
      {"TEXTURE t; TECHNIQUE T { PASS P { VertexShaderConstant[0] = <t>; } }", "wrong type"},
      {"DWORD d; TECHNIQUE T { PASS P { VertexShaderConstant4[0] = <d>; } }", "one register"},
      {"VECTOR v; TECHNIQUE T { PASS P { VertexShaderConstant4[0] = <v>; } }", "one register"},
      {"MATRIX m; TECHNIQUE T { PASS P { VertexShaderConstant4[93] = <m>; } }", "past register 95"},
      {"TECHNIQUE T { PASS P { VertexShaderConstant1[96] = { 1 }; } }", "register 0 to 95"},
      {"TECHNIQUE T { PASS P { VertexShaderConstant1[0] = { 1, 2, 3, 4, 5 }; } }", "too many"},
      {"TECHNIQUE T { PASS P { VertexShaderConstant1[0] = { 1, x }; } }", "bad number"},
      {"TECHNIQUE T { PASS P { VertexShaderConstant5[0] = { 1 }; } }", "unknown state"},
      {"TECHNIQUE T { PASS P { AlphaRef = 0x100000000; } }", "bad value"},
      {"TECHNIQUE T { PASS P { AlphaRef = 12abc; } }", "bad value"},
      {"TECHNIQUE T { PASS P { AlphaRef = 1 } }", "expected ';'"},
      {"TECHNIQUE T { PASS P { AlphaRef = 1;", "not closed"},
      {"TECHNIQUE T { PASS P { AlphaRef = 1; }", "expected a pass or '}'"},
      {"TECHNIQUE T { PASS P { AlphaRef = 1; } } }", "expected a parameter declaration"},
      {"TECHNIQUE T { PASS P { } PASS P { } }", "defined twice"},
      {"TECHNIQUE T { } TECHNIQUE T { }", "defined twice"},
      {"VECTOR v; MATRIX v;", "declared twice"},
      {"VECTOR ;", "parameter name"},
      {"FLOAT f;", "expected a parameter declaration"},
      {"TECHNIQUE T { PASS P { VertexShader = asm { vs.1.1 }; } }", "decl"},
      {"TECHNIQUE T { PASS P { VertexShader = decl { float v0[5]; }; } }", "unknown input type"},
      {"TECHNIQUE T { PASS P { VertexShader = decl { float v16[3]; }; } }", "input register"},
      {"TECHNIQUE T { PASS P { VertexShader = decl { float v0[3]; float v0[3]; }; } }", "twice"},
      {"TECHNIQUE T { PASS P { VertexShader = decl { stream 16; }; } }", "stream"},
      {"TECHNIQUE T { PASS P { VertexShader = decl { float v0[3]; } asm { vs.1.1\n bogus r0, v0 }; } }",
       "unknown instruction"},
      {"TECHNIQUE T { PASS P { VertexShader = decl { float v0[3]; } asm { vs.1.1\n mov oPos, v0", "not closed"},
      {"TECHNIQUE T { PASS P { VertexShader = decl { float v0[3]; } asm { vs.1.1 } } }", "expected ';'"},
      {"TECHNIQUE T { PASS P { PixelShader = asm { ps.1.3 }; } }", "ps.1.4"},
      {"TECHNIQUE T { PASS P { PixelShader = decl { }; } }", "asm"},
      {"TECHNIQUE T { PASS P { PixelShader = asm { ps.1.4 }; PixelShader = asm { ps.1.4 }; } }", "twice"},
      {"TECHNIQUE T { PASS P { = 1; } }", "state name"},
      {"TECHNIQUE { }", "technique name"},
      {"TECHNIQUE T { PASS { } }", "pass name"},
      {"TECHNIQUE T PASS P { }", "expected '{'"},
      {"@#!", "expected a parameter declaration"},
  };
  for (const Case& c : cases) {
    std::string error = Refusal(c.text);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    // Every refusal must also say where it happened.
    EXPECT_NE(error.find("line "), std::string::npos) << error;
  }
}

TEST(EffectParser, TheLengthBoundsTheTextAndANulEndsIt) {
  std::string text = "VECTOR a; VECTOR b;";
  EffectDescription e;
  std::string error;
  // Nine characters are exactly "VECTOR a;", so the second declaration lies beyond the length and
  // must not be read.
  ASSERT_TRUE(ParseEffect(text.c_str(), 9, &e, &error)) << error;
  EXPECT_EQ(e.parameters.size(), 1u);
  // The explicit count of 18 keeps the NUL and the text after it in the string. Without it the
  // constructor would stop at the NUL and the case would test nothing.
  std::string withNul("VECTOR a;\0 garbage", 18);
  ASSERT_TRUE(ParseEffect(withNul.data(), withNul.size(), &e, &error)) << error;
  // The same description is used for both parses. It still has one parameter, so a parse replaces
  // the earlier contents instead of adding to them.
  EXPECT_EQ(e.parameters.size(), 1u);
  // A null text is refused even when the length claims there is something to read.
  EXPECT_FALSE(ParseEffect(nullptr, 5, &e, &error));
}

// Cuts, doubled characters, stray punctuation and random bytes in every text we have: each must
// parse or fail with a message, never crash, hang or read past the text (ASan).
TEST(EffectParser, MutatedTextsFailCleanly) {
  std::vector<std::string> texts = {effects_test::kLogoSphereMapEffect, effects_test::kLogoGlowEffect};
  for (int slot = 0; slot < 19; ++slot) {
    // Slots without a text return null and are passed over.
    if (BuiltinEffectText(slot)) texts.push_back(BuiltinEffectText(slot));
  }
  texts.push_back(effects_test::BuiltinSlotText(8));
  // A fixed seed, so a mutation that fails can be found again.
  std::mt19937 rng(7);
  // Characters that open, close or separate things in the grammar, plus bytes outside ASCII, which
  // are negative where char is signed.
  static const char kNoise[] = "{}[]<>=;,.-+/*x0\n\"\\ \x7f\x80\xff";
  int refused = 0, mutants = 0;
  for (const std::string& original : texts) {
    for (int round = 0; round < 24; ++round) {
      std::string text = original;
      // Always a valid position, as the remainder is less than the size. Each original must have
      // at least one character.
      size_t at = rng() % text.size();
      switch (rng() % 5) {
        // The cut may fall at 0, which leaves an empty text.
        case 0: text.resize(at); break;
        // Removes one to eight characters. Near the end, erase stops at the end of the string.
        case 1: text.erase(at, 1 + rng() % 8); break;
        case 2: text.insert(at, 1, text[at]); break;
        // The subtraction leaves the literal's closing NUL out of the choice.
        case 3: text[at] = kNoise[rng() % (sizeof kNoise - 1)]; break;
        // Any byte can come up here, including a NUL, which ends the text early.
        case 4: text.insert(at, 1, static_cast<char>(rng() % 256)); break;
      }
      // Copy into an exact-size buffer so that ASan sees any read past the given length.
      std::vector<char> exact(text.begin(), text.end());
      EffectDescription e;
      std::string error;
      bool ok = ParseEffect(exact.data(), exact.size(), &e, &error);
      if (!ok) {
        ++refused;
        // A mutated text may still be valid, so success is accepted. Only a failure without a
        // message is an error.
        EXPECT_FALSE(error.empty());
      }
      ++mutants;
    }
  }
  // With 24 rounds a text, at least 17 texts are needed to pass 400 (17 * 24 = 408), so the test
  // notices when texts go missing from the list.
  EXPECT_GT(mutants, 400);
  // More than half must be refused. Otherwise the mutations would be too mild to reach the
  // parser's error paths, or the parser would be letting broken text through.
  EXPECT_GT(refused, mutants / 2);
}

}  // namespace
