// The 19 built-in effect texts: each parses with the techniques, passes and parameters of the
// catalogue, and the validator picks the technique each slot runs on devices of several kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib3d/render/builtin_effects.h"
#include "tests/effects/builtin_slot_text.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/effect_description.h"
#include "platform/gfx/effect_validate.h"

namespace {

using namespace d3d8;

// Checks the built-in effect texts without a GPU: each slot is parsed and compared with a
// hand-written catalogue, its vertex programs are checked against their declarations, and the
// validator is run on made-up device capabilities. ParseSlot feeds nearly all the tests; a parse
// error is recorded as a test failure but the description is still returned, so the caller goes
// on. Catalogue holds the expected names, and FirstValid finds the technique a given Device would
// run.
EffectDescription ParseSlot(int slot) {
  std::string text = effects_test::BuiltinSlotText(slot);
  EffectDescription effect;
  std::string error;
  EXPECT_TRUE(ParseEffect(text.c_str(), text.size(), &effect, &error)) << "slot " << slot << ": " << error;
  return effect;
}

// "T0(P00) T1(P10,P11)" and "texMap:T matWorld:M ..." (T texture, M matrix, V vector, D dword).
std::string TechniquesOf(const EffectDescription& e) {
  std::string out;
  for (const EffectTechnique& t : e.techniques) {
    // The space goes before every technique but the first, so the string can be compared exactly
    // with the catalogue's.
    out += (out.empty() ? "" : " ") + t.name + "(";
    for (size_t p = 0; p < t.passes.size(); ++p) out += (p ? "," : "") + t.passes[p].name;
    out += ")";
  }
  return out;
}

std::string ParametersOf(const EffectDescription& e) {
  // Indexed by the numeric value of the parameter type, so the letters must follow the order of
  // that enum. The first test below spells out the same string.
  static const char kType[] = "TMVD";
  std::string out;
  for (const EffectParameter& p : e.parameters) {
    out += (out.empty() ? "" : " ") + p.name + ":" + kType[static_cast<int>(p.type)];
  }
  return out;
}

// Techniques are compared as one string, so their order and pass names count; parameters are
// sorted before comparison.
struct SlotCatalogue {
  const char* techniques;
  std::vector<std::string> parameters;  // in any order
};

const std::vector<std::string> kShadowClamped = {"matView:M", "matWorld:M", "matViewProj:M",
                                                 "matProjNearPlane:M", "Light:V", "Len:V", "ZNear:V"};
// The clamped list without ZNear. The depth-fail list below also drops matView and
// matProjNearPlane.
const std::vector<std::string> kShadowPlain = {"matView:M", "matWorld:M", "matViewProj:M", "matProjNearPlane:M",
                                               "Light:V", "Len:V"};
const std::vector<std::string> kShadowDepthFail = {"matWorld:M", "matViewProj:M", "Light:V", "Len:V"};
const std::vector<std::string> kBlend = {"tex1:T", "tex2:T", "coord0:D", "coord1:D"};
// Common to slots 6, 7 and 8; the latter two join further names to it.
const std::vector<std::string> kLightmap = {"tex:T", "lightmap:T", "vectors:T", "bump:T", "transparent:D",
                                            "matWorld:M", "matViewProj:M"};
const std::vector<std::string> kLights = {"vecLight1:V", "vecLight2:V", "vecLight3:V",
                                          "vecVar1:V", "vecVar2:V", "vecVar3:V"};

// Takes the first list by value and extends that copy, so the shared constants stay as they are.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The position in the table is the slot number, so entries must stay in order and slot must be 0
// to 18. Slot 13 is the one whose only technique is named T1.
const SlotCatalogue& Catalogue(int slot) {
  static const std::vector<SlotCatalogue> kSlots = {
      {"T0(P00) T1(P10,P11)",
       {"texMap:T", "texEnvMap:T", "matWorld:M", "matViewProj:M", "matLight:M", "vecLight:V", "posCamera:V"}},
      {"T0(P0) T1(P0,P1)",
       {"texMap:T", "texEnvMap:T", "matWorld:M", "matViewProj:M", "matLight:M", "vecLight:V", "vecLight2:V",
        "posCamera:V", "ambient:V"}},
      {"T0(P0) T1(P0,P1)", kBlend},
      {"T0(P0) T1(P0,P1)", kBlend},
      {"T0(P0) T1(P0,P1)", kBlend},
      {"T0(P0) T1(P0,P1)", kBlend},
      {"T0(P0) T1(P0,P1) T2(P0) T3(P0,P1) T4(P0) T5(P0)", kLightmap},
      {"T0(P0) T1(P0,P1) T2(P0) T3(P0,P1) T4(P0)", Join(kLights, kLightmap)},
      {"T0(P0,P1) T1(P0,P1) T2(P0) T3(P0) T4(P0,P1) T5(P0) T6(P0,P1) T7(P0)",
       Join(Join(kLights, kLightmap), {"displace:T", "horizon:T", "Eye:V"})},
      {"T0(P0,P1)", kShadowClamped},
      {"T0(P0,P1)", kShadowClamped},
      {"T0(P0,P1)", kShadowPlain},
      {"T0(P0,P1)", kShadowPlain},
      {"T1(P0,P1)", Join(kShadowClamped, {"Interpolant:V"})},
      {"T0(P0,P1)", Join(kShadowClamped, {"Interpolant:V"})},
      {"T0(P0,P1)", kShadowDepthFail},
      {"T0(P0,P1)", kShadowDepthFail},
      {"T0(P0,P1)", Join(kShadowDepthFail, {"Interpolant:V"})},
      {"T0(P0,P1)", Join(kShadowDepthFail, {"Interpolant:V"})},
  };
  return kSlots[slot];
}

TEST(BuiltinEffectTexts, EverySlotHasTheCataloguesTechniquesPassesAndParameters) {
  for (int slot = 0; slot < 19; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    EffectDescription e = ParseSlot(slot);
    EXPECT_EQ(TechniquesOf(e), Catalogue(slot).techniques);
    std::vector<std::string> declared;
    for (const EffectParameter& p : e.parameters) {
      declared.push_back(p.name + ":" + "TMVD"[static_cast<int>(p.type)]);
    }
    std::vector<std::string> expected = Catalogue(slot).parameters;
    // Both lists are sorted because the catalogue does not fix the order of declaration.
    // Duplicates are kept, so a parameter declared twice would fail.
    std::sort(declared.begin(), declared.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(declared, expected) << ParametersOf(e);
  }
}

TEST(BuiltinEffectTexts, TextsAndLengthsOfTheSlots) {
  // Slot 8 has no single text, since it comes in parts, yet its length below must equal that of
  // the assembled text. The numbers -1 and 19 lie just outside the slots.
  EXPECT_EQ(BuiltinEffectText(8), nullptr);
  EXPECT_EQ(BuiltinEffectText(-1), nullptr);
  EXPECT_EQ(BuiltinEffectText(19), nullptr);
  EXPECT_EQ(ParallaxEffectPart(4), nullptr);
  EXPECT_EQ(BuiltinEffectLength(19), 0);
  EXPECT_EQ(BuiltinEffectLength(8), static_cast<int>(effects_test::BuiltinSlotText(8).size()));
  EXPECT_EQ(BuiltinEffectLength(0), static_cast<int>(std::strlen(BuiltinEffectText(0))));
  // The first part declares the parameters and T0; each later part adds techniques only.
  for (int part = 1; part < kParallaxEffectParts; ++part) {
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test.
    EXPECT_EQ(std::string(ParallaxEffectPart(part)).rfind("TECHNIQUE", 0), 0u) << part;
  }
}

TEST(BuiltinEffectTexts, EveryProgramReadsOnlyDeclaredInputsAndWritesThePosition) {
  for (int slot = 0; slot < 19; ++slot) {
    EffectDescription e = ParseSlot(slot);
    for (const EffectTechnique& t : e.techniques) {
      for (const EffectPass& p : t.passes) {
        SCOPED_TRACE("slot " + std::to_string(slot) + " " + t.name + "/" + p.name);
        // A pass without a vertex shader has no program or declaration to check.
        if (!p.hasVertexShader) continue;
        // Every input the program reads is declared.
        uint32_t declared = 0;
        for (uint32_t token : p.vertexShader.declaration) {
          // The top three bits of a declaration token give its kind, and 2 is stream data; the low
          // four bits give the input register. For example, 0x40020003 is of kind 2 and sets bit
          // 3.
          if ((token >> 29) == 2) declared |= 1u << (token & 0xF);
        }
        // Leaves the registers that are read but not declared: reading 0 and 3 with only 0
        // declared leaves 0x8, which fails.
        EXPECT_EQ(p.vertexShader.program.inputsRead & ~declared, 0u);
        EXPECT_TRUE(p.vertexShader.program.positionWritten);
      }
    }
  }
}

// The capabilities of a device kind, as the validator reads them.
EffectCapabilities Device(uint32_t stages, uint32_t pixelShader, bool dot3) {
  EffectCapabilities c;
  c.maxTextureBlendStages = stages;
  c.maxSimultaneousTextures = stages;
  // The dot3 flag changes this one bit only, so two devices that differ in it show the effect of
  // DOT3 alone.
  c.textureOpCaps = 0x3FF | (dot3 ? D3DTEXOPCAPS_DOTPRODUCT3 : 0);
  c.vertexShaderVersion = 0x0101;
  c.pixelShaderVersion = pixelShader;
  return c;
}

// Tries techniques in the order of the text and returns the first that fits, so earlier ones are
// preferred. With from, the search starts at that technique and does not go back to earlier ones;
// "none" means that nothing fitted.
std::string FirstValid(int slot, const EffectCapabilities& caps, const char* from = nullptr) {
  EffectDescription e = ParseSlot(slot);
  int start = from ? e.FindTechnique(from) : 0;
  for (size_t t = static_cast<size_t>(start); t < e.techniques.size(); ++t) {
    if (TechniqueFitsCapabilities(e.techniques[t], caps, nullptr)) return e.techniques[t].name;
  }
  return "none";
}

// The table of techniques each slot runs: with four stages, DOT3 and ps.1.4 (this layer's device),
// without ps.1.4, without DOT3 either, and on a one-stage device.
TEST(BuiltinEffectTexts, TechniqueEachSlotRunsByDevice) {
  // Each column takes something away from the one before it, so a slot can only move to a later
  // technique. Slot 6 steps through T0, T1, T2 and T3, while slot 8 goes from T0 to T4, T5 and T6.
  struct Row {
    int slot;
    const char* ours;
    const char* withoutPixelShaders;
    const char* withoutDot3;
    const char* oneStage;
  } rows[] = {
      {0, "T0", "T0", "T0", "T1"},  {1, "T0", "T0", "T0", "T1"},  {2, "T0", "T0", "T0", "T1"},
      {3, "T0", "T0", "T0", "T1"},  {4, "T0", "T0", "T0", "T1"},  {5, "T0", "T0", "T0", "T1"},
      {6, "T0", "T1", "T2", "T3"},  {7, "T0", "T1", "T2", "T3"},  {8, "T0", "T4", "T5", "T6"},
      {9, "T0", "T0", "T0", "T0"},  {10, "T0", "T0", "T0", "T0"}, {11, "T0", "T0", "T0", "T0"},
      {12, "T0", "T0", "T0", "T0"}, {13, "T1", "T1", "T1", "T1"}, {14, "T0", "T0", "T0", "T0"},
      {15, "T0", "T0", "T0", "T0"}, {16, "T0", "T0", "T0", "T0"}, {17, "T0", "T0", "T0", "T0"},
      {18, "T0", "T0", "T0", "T0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("slot " + std::to_string(row.slot));
    // Version numbers hold the major part in the high byte, so 0x0104 is 1.4, and 0 stands for no
    // pixel shaders.
    EXPECT_EQ(FirstValid(row.slot, Device(4, 0x0104, true)), row.ours);
    EXPECT_EQ(FirstValid(row.slot, Device(4, 0, true)), row.withoutPixelShaders);
    EXPECT_EQ(FirstValid(row.slot, Device(4, 0, false)), row.withoutDot3);
    EXPECT_EQ(FirstValid(row.slot, Device(1, 0, false)), row.oneStage);
  }
  // The parallax choice searches from a named technique (the technique options of the renderer).
  EXPECT_EQ(FirstValid(8, Device(4, 0x0104, true), "T7"), "T7");
  EXPECT_EQ(FirstValid(8, Device(4, 0x0104, true), "T4"), "T4");
  // Without pixel shaders T1, T2 and T3 are all refused, so a search from T1 ends at T4.
  EXPECT_EQ(FirstValid(8, Device(4, 0, true), "T1"), "T4");
}

TEST(BuiltinEffectTexts, ValidatorReasons) {
  EffectDescription e = ParseSlot(6);
  std::string why;
  // Version 1.3 is one step below what T0 needs, which shows that the version is compared and not
  // just its presence.
  EXPECT_FALSE(TechniqueFitsCapabilities(e.techniques[0], Device(4, 0x0103, true), &why));
  EXPECT_NE(why.find("pixel shader 1.4"), std::string::npos) << why;
  EXPECT_FALSE(TechniqueFitsCapabilities(e.techniques[1], Device(4, 0, false), &why));
  // 24 is the value of D3DTOP_DOTPRODUCT3, the operation this device lacks.
  EXPECT_NE(why.find("operation 24"), std::string::npos) << why;
  // DOT3 is available here, so the refusal comes from the stage count. Stages count from 0, so
  // stage 1 is the second.
  EXPECT_FALSE(TechniqueFitsCapabilities(e.techniques[2], Device(1, 0, true), &why));
  EXPECT_NE(why.find("stage 1"), std::string::npos) << why;
  EffectCapabilities noVertexShaders = Device(4, 0x0104, true);
  // The rest of the device is the fullest one used here, so only the missing vertex shader support
  // can cause the refusal.
  noVertexShaders.vertexShaderVersion = 0;
  EXPECT_FALSE(TechniqueFitsCapabilities(ParseSlot(9).techniques[0], noVertexShaders, &why));
  EXPECT_NE(why.find("vertex shader"), std::string::npos) << why;
}

}  // namespace
