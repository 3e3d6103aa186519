// Every built-in effect draws a small mesh through the technique the device selects, on a real
// GL context, and its pixels match a CPU reference: the vs.1.1 interpreter for the vertex side and
// the catalogue's formulas for the stages and pixel programs (within 2 of 255 per channel).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib3d/render/builtin_effects.h"
#include "tests/effects/builtin_slot_text.h"
#include "tests/effects/effect_draw_harness.h"

namespace {

using namespace d3d8;
using effects_test::FromColour;
using effects_test::MeshLayout;
using effects_test::MeshVertex;
using effects_test::PixelInputs;
using effects_test::Rgba;
using effects_test::Sample;
using effects_test::Texels;

constexpr int kTolerance = 2;
constexpr D3DCOLOR kBackground = 0xFF402818;

const Texels kEnvironment = {{0xFF402010, 0xFF604030, 0xFF503828, 0xFF705040}};
const Texels kBase = {{0xFF304050, 0xFF405060, 0xFF385868, 0xFF486070}};
const Texels kTex1 = {{0xFF604020, 0xFF504838, 0xFF485058, 0xFF585858}};
const Texels kTex2 = {{0x80406080, 0x90507090, 0xA0608070, 0xB0705060}};
const Texels kLightmap = {{0xC0808080, 0xC0A09080, 0xB0909898, 0xA0887870}};
const Texels kTexture = {{0xFFC0C0C0, 0xFFB0C8D0, 0xFFD0B8A8, 0xFFC8C0B0}};
const Texels kVectors = {{0xFF9999E6, 0xFFA090E0, 0xFF90A0E8, 0xFF9898E0}};
const Texels kBump = {{0xFF8080FF, 0xFF8878F8, 0xFF7888F8, 0xFF8080F0}};
const Texels kDisplace = {{0xB0808080, 0x90808080, 0xC0808080, 0xA0808080}};
// The parallax surface's specular factor 1 + s^2 magnifies the texture units' 8-bit filtering of
// normals; its bump and vector maps are flat so that the reference compares arithmetic only.
const Texels kFlatBump = {{0xFF8878F8, 0xFF8878F8, 0xFF8878F8, 0xFF8878F8}};
const Texels kFlatVectors = {{0xFFA090E0, 0xFFA090E0, 0xFFA090E0, 0xFFA090E0}};
// The light vector passes the horizon's alpha only: its third comparison fails (T1 counts 0.08 for it).
const Texels kHorizon = {{0x00000080, 0x00000080, 0x00000080, 0x00000080}};

D3DXMATRIX Identity() {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  return m;
}

void SetVector(ID3DXEffect* e, const char* name, float x, float y, float z, float w) {
  const D3DXVECTOR4 v = {x, y, z, w};
  ASSERT_EQ(e->SetVector(name, &v), D3D_OK) << name;
}

Rgba Mul(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Rgba Add(Rgba a, Rgba b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Rgba Scale(Rgba a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
// 2x - 1, the signed vector a texel holds.
Rgba Signed(Rgba a) { return {2 * a.r - 1, 2 * a.g - 1, 2 * a.b - 1, 2 * a.a - 1}; }
float Dot3(Rgba a, Rgba b) { return a.r * b.r + a.g * b.g + a.b * b.b; }

Rgba At(const Texels& t, const float* uv) { return Sample(t, uv[0], uv[1]); }

// Source colour over the frame: src * (1 - src alpha) + dst * src alpha, or the other way round.
Rgba BlendInvSrcAlpha(Rgba src, Rgba dst) {
  float a = std::fmin(std::fmax(src.a, 0.0f), 1.0f);
  return Add(Scale(effects_test::Clamp(src), 1 - a), Scale(dst, a));
}
Rgba BlendSrcAlpha(Rgba src, Rgba dst) {
  float a = std::fmin(std::fmax(src.a, 0.0f), 1.0f);
  return Add(Scale(effects_test::Clamp(src), a), Scale(dst, 1 - a));
}

class BuiltinEffectsOnGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!harness.Open(&why)) {
      if (gfxtest::GlContextRequired()) FAIL() << why;
      GTEST_SKIP() << "no GL context: " << why;
    }
  }
  void TearDown() override { harness.Close(); }

  // The technique the device selects for a slot.
  std::string Selected(int slot) {
    std::string text = effects_test::BuiltinSlotText(slot);
    ID3DXEffect* e = nullptr;
    EXPECT_EQ(D3DXCreateEffect(harness.device(), text.c_str(), static_cast<UINT>(text.size()), &e, nullptr), D3D_OK);
    if (!e) return "";
    D3DXTECHNIQUE_DESC desc{};
    std::string name = e->FindNextValidTechnique(nullptr, &desc) == D3D_OK ? desc.Name : "none";
    e->Release();
    return name;
  }

  // Draws slot's technique and compares the sample pixels with pixel(inputs of each pass).
  void DrawAndCompare(int slot, const char* technique, MeshLayout layout, const std::vector<MeshVertex>& mesh,
                      const std::function<void(ID3DXEffect*)>& parameters,
                      const std::function<Rgba(const std::vector<PixelInputs>&, Rgba background)>& pixel) {
    std::string why;
    ASSERT_TRUE(harness.Draw(effects_test::BuiltinSlotText(slot), technique, layout, mesh, kBackground, parameters, &why)) << why;
    std::string name = "BuiltinEffect" + std::to_string(slot) + technique;
    std::string diff = harness.Compare(name, effects_test::QuadSamplePixels(), [&](int x, int y) {
      std::vector<PixelInputs> passes(harness.passes().size());
      for (size_t p = 0; p < passes.size(); ++p) {
        if (!harness.InputsAt(static_cast<int>(p), x, y, &passes[p])) return FromColour(kBackground);
      }
      return pixel(passes, FromColour(kBackground));
    }, kTolerance);
    EXPECT_TRUE(diff.empty()) << diff;
  }

  effects_test::EffectDrawHarness harness;
};

// Normals lean a little per corner; coordinates span the textures; colours differ per corner.
void Corner(int c, MeshVertex* v) {
  v->normal[0] = 0.15f * (c - 1.5f);
  v->normal[1] = 0.1f * (c % 2);
  v->normal[2] = -1;
  static const D3DCOLOR kColours[4] = {0xFFFF8040, 0xC040C0FF, 0x80FFFFFF, 0xFF8080A0};
  v->colour = kColours[c];
  for (int k = 0; k < 4; ++k) {
    v->tex[k][0] = (c == 1 || c == 2 ? 1.0f : 0.0f) + 0.1f * k;
    v->tex[k][1] = (c >= 2 ? 1.0f : 0.0f) + 0.05f * k;
  }
}

std::vector<MeshVertex> TestQuad() { return effects_test::Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, Corner); }

// Darker vertex colours, so that sums of texture and colour stay below saturation.
std::vector<MeshVertex> DarkQuad() {
  return effects_test::Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, [](int c, MeshVertex* v) {
    Corner(c, v);
    static const D3DCOLOR kColours[4] = {0xFF402010, 0xC0103040, 0x80303030, 0xFF202838};
    v->colour = kColours[c];
  });
}

TEST_F(BuiltinEffectsOnGpu, Slot0EnvironmentMapOneLight) {
  ASSERT_EQ(Selected(0), "T0");
  IDirect3DTexture8* env = harness.MakeTexture(kEnvironment);
  IDirect3DTexture8* base = harness.MakeTexture(kBase);
  DrawAndCompare(0, "T0", MeshLayout::Xyz_Normal_Tex1, TestQuad(), [&](ID3DXEffect* e) {
    D3DXMATRIX identity = Identity(), light = Identity();
    light._11 = 0.8f;  // a light frame that scales and shears the normal
    light._21 = 0.3f;
    e->SetMatrix("matWorld", &identity);
    e->SetMatrix("matViewProj", &identity);
    e->SetMatrix("matLight", &light);
    SetVector(e, "vecLight", 0.2f, 0.1f, 0.7f, 1);
    SetVector(e, "posCamera", 0, 0, -3, 0);
    e->SetTexture("texEnvMap", env);
    e->SetTexture("texMap", base);
  }, [](const std::vector<PixelInputs>& in, Rgba) {
    const PixelInputs& p = in[0];
    Rgba stage0 = effects_test::Clamp(Mul(At(kEnvironment, p.StageCoords(0)), p.v.diffuse));
    return Add(At(kBase, p.StageCoords(1)), stage0);
  });
}

TEST_F(BuiltinEffectsOnGpu, Slot1EnvironmentMapTwoLights) {
  ASSERT_EQ(Selected(1), "T0");
  IDirect3DTexture8* env = harness.MakeTexture(kEnvironment);
  IDirect3DTexture8* base = harness.MakeTexture(kBase);
  DrawAndCompare(1, "T0", MeshLayout::Xyz_Normal_Tex1, TestQuad(), [&](ID3DXEffect* e) {
    D3DXMATRIX identity = Identity();
    e->SetMatrix("matWorld", &identity);
    e->SetMatrix("matViewProj", &identity);
    e->SetMatrix("matLight", &identity);
    SetVector(e, "vecLight", 0.2f, 0.1f, 0.5f, 1);
    SetVector(e, "vecLight2", -0.1f, 0.2f, 0.3f, 1);
    SetVector(e, "posCamera", 0.2f, -0.1f, -3, 0);
    SetVector(e, "ambient", 0.1f, 0.2f, 0.1f, 0);
    e->SetTexture("texEnvMap", env);
    e->SetTexture("texMap", base);
  }, [](const std::vector<PixelInputs>& in, Rgba) {
    const PixelInputs& p = in[0];
    Rgba stage0 = effects_test::Clamp(Mul(At(kBase, p.StageCoords(0)), p.v.diffuse));
    return Add(At(kEnvironment, p.StageCoords(1)), stage0);
  });
}

// Slots 2 to 5: (stage-0 op, stage-1 op) of the pair that chooses the slot.
struct BlendSlot {
  int slot;
  bool addFirst;
  int secondOp;  // D3DTOP_MODULATE, D3DTOP_ADDSIGNED or D3DTOP_ADD
};

TEST_F(BuiltinEffectsOnGpu, Slots2To5TwoTextureBlends) {
  IDirect3DTexture8* tex1 = harness.MakeTexture(kTex1);
  IDirect3DTexture8* tex2 = harness.MakeTexture(kTex2);
  const BlendSlot slots[] = {{2, false, D3DTOP_MODULATE}, {3, false, D3DTOP_ADDSIGNED},
                             {4, true, D3DTOP_MODULATE}, {5, true, D3DTOP_ADD}};
  for (const BlendSlot& s : slots) {
    SCOPED_TRACE("slot " + std::to_string(s.slot));
    ASSERT_EQ(Selected(s.slot), "T0");
    DrawAndCompare(s.slot, "T0", MeshLayout::Xyz_Diffuse_Tex2, DarkQuad(), [&](ID3DXEffect* e) {
      e->SetTexture("tex1", tex1);
      e->SetTexture("tex2", tex2);
      e->SetDword("coord0", 1);  // the two coordinate sets swapped, as format 6 draws them
      e->SetDword("coord1", 0);
    }, [&](const std::vector<PixelInputs>& in, Rgba) {
      const PixelInputs& p = in[0];
      Rgba t1 = At(kTex1, p.StageCoords(0)), t2 = At(kTex2, p.StageCoords(1));
      Rgba first = effects_test::Clamp(s.addFirst ? Add(t1, p.v.diffuse) : Mul(t1, p.v.diffuse));
      switch (s.secondOp) {
        case D3DTOP_MODULATE: return Mul(t2, first);
        case D3DTOP_ADDSIGNED: return Add(Add(t2, first), {-0.5f, -0.5f, -0.5f, -0.5f});
        default: return Add(t2, first);
      }
    });
  }
}

struct LightmapTextures {
  IDirect3DTexture8 *lightmap, *tex, *vectors, *bump, *displace, *horizon;
};

void SetLightmapTextures(ID3DXEffect* e, const LightmapTextures& t, DWORD transparent) {
  e->SetTexture("lightmap", t.lightmap);
  e->SetTexture("tex", t.tex);
  e->SetTexture("vectors", t.vectors);
  e->SetTexture("bump", t.bump);
  e->SetTexture("displace", t.displace);  // absent in slots 6 and 7: refused, harmless
  e->SetTexture("horizon", t.horizon);
  e->SetDword("transparent", transparent);
  D3DXMATRIX identity = Identity();
  e->SetMatrix("matWorld", &identity);
  e->SetMatrix("matViewProj", &identity);
}

void SetLights(ID3DXEffect* e) {
  SetVector(e, "vecLight1", 0, 0, -4, 0);
  SetVector(e, "vecLight2", 3, 1, -2, 0);
  SetVector(e, "vecLight3", -2, -3, 1, 0);
  SetVector(e, "vecVar1", 0.6f, 0.5f, 0.4f, 0);
  SetVector(e, "vecVar2", 0.3f, 0.4f, 0.2f, 0);
  SetVector(e, "vecVar3", 0.2f, 0.1f, 0.3f, 0);
}

// Slot 6 and 7's first technique: 2 x lightmap x tex (x diffuse) x dot(bump, vectors), alpha
// (1 - lightmap alpha) x the same, blended by "transparent" with INVSRCALPHA, SRCALPHA.
Rgba LightmapPixel(const PixelInputs& p, bool withDiffuse, bool transparent, Rgba background) {
  Rgba lightmap = At(kLightmap, p.StageCoords(0)), tex = At(kTexture, p.StageCoords(1));
  Rgba vectors = At(kVectors, p.StageCoords(2)), bump = At(kBump, p.StageCoords(3));
  float d = Dot3(Signed(bump), Signed(vectors));
  Rgba colour = Scale(Mul(lightmap, tex), 2);
  if (withDiffuse) colour = Mul(colour, p.v.diffuse);
  colour = Scale(colour, d);
  colour.a = (1 - lightmap.a) * d;
  return transparent ? BlendInvSrcAlpha(colour, background) : colour;
}

TEST_F(BuiltinEffectsOnGpu, Slot6LightmapWithItsPixelProgram) {
  ASSERT_EQ(Selected(6), "T0");
  LightmapTextures t = {harness.MakeTexture(kLightmap), harness.MakeTexture(kTexture), harness.MakeTexture(kVectors),
                        harness.MakeTexture(kBump), nullptr, nullptr};
  for (DWORD transparent : {0u, 1u}) {
    SCOPED_TRACE("transparent " + std::to_string(transparent));
    DrawAndCompare(6, "T0", MeshLayout::Xyz_Diffuse_Tex3, TestQuad(),
                   [&](ID3DXEffect* e) { SetLightmapTextures(e, t, transparent); },
                   [&](const std::vector<PixelInputs>& in, Rgba background) {
                     return LightmapPixel(in[0], false, transparent != 0, background);
                   });
  }
}

TEST_F(BuiltinEffectsOnGpu, Slot7LitLightmapWithItsPrograms) {
  ASSERT_EQ(Selected(7), "T0");
  LightmapTextures t = {harness.MakeTexture(kLightmap), harness.MakeTexture(kTexture), harness.MakeTexture(kVectors),
                        harness.MakeTexture(kBump), nullptr, nullptr};
  DrawAndCompare(7, "T0", MeshLayout::Xyz_Diffuse_Tex3, TestQuad(), [&](ID3DXEffect* e) {
    SetLightmapTextures(e, t, 1);
    SetLights(e);
  }, [&](const std::vector<PixelInputs>& in, Rgba background) {
    // The light term L of the vertices reaches the pixels as the diffuse colour (L, L, L, 1).
    EXPECT_NEAR(in[0].v.diffuse.r, in[0].v.diffuse.b, 1e-4f);
    EXPECT_FLOAT_EQ(in[0].v.diffuse.a, 1.0f);
    return LightmapPixel(in[0], true, true, background);
  });
}

// Slot 8's first pass: the coordinates shifted by the displacement along the offset direction
// (oT3); lightmap and bump there; with the specular factor in T0 only.
Rgba ParallaxPixel(const PixelInputs& p, bool specular) {
  const float* coords0 = p.StageCoords(0);
  const float* offset = p.StageCoords(3);
  float h = 0.04f * (2 * At(kDisplace, coords0).a - 1);
  float shifted[2] = {coords0[0] + h * offset[0], coords0[1] + h * offset[1]};
  Rgba lightmap = At(kLightmap, shifted), bump = At(kFlatBump, shifted);
  Rgba tex = At(kTexture, p.StageCoords(1)), vectors = At(kFlatVectors, p.StageCoords(2));
  Rgba n = Signed(bump), lv = Signed(vectors);
  float d = Dot3(n, lv);
  Rgba lit = Mul(Mul(lightmap, tex), p.v.diffuse);
  Rgba colour = Scale(lit, 2 * d);
  if (specular) {
    const float* eye = p.StageCoords(4);
    Rgba towards = {2 * (n.r - 0.5f * lv.r), 2 * (n.g - 0.5f * lv.g), 2 * (n.b - 0.5f * lv.b), 0};
    float s = std::fmin(std::fmax(eye[0] * towards.r + eye[1] * towards.g + eye[2] * towards.b, 0.0f), 1.0f);
    colour = Scale(colour, 1 + s * s);
  }
  colour.a = (1 - lit.a) * d;
  return colour;
}

// Slot 8's horizon pass: the horizon map at the shifted coordinates against the light vector's
// four values (-Lv.x, -Lv.y, Lv.x, Lv.y); a passed comparison counts 1, a failed one the given
// constant, 0.15 each into the alpha of the pass's colour.
Rgba HorizonPixel(const PixelInputs& q, float blue, const Rgba& failed) {
  const float* coords = q.StageCoords(0);
  const float* offset = q.StageCoords(2);
  float h = 0.04f * (2 * At(kDisplace, coords).a - 1);
  float shifted[2] = {coords[0] + h * offset[0], coords[1] + h * offset[1]};
  Rgba horizon = At(kHorizon, shifted);
  Rgba lv = Signed(At(kFlatVectors, q.StageCoords(1)));
  float count = (-lv.r >= horizon.r ? 1 : failed.r) + (-lv.g >= horizon.g ? 1 : failed.g) +
                (lv.r >= horizon.b ? 1 : failed.b) + (lv.g >= horizon.a ? 1 : failed.a);
  return {0, 0, blue, 0.15f * count};
}

TEST_F(BuiltinEffectsOnGpu, Slot8ParallaxSurfaceAndItsPixelProgramTechniques) {
  ASSERT_EQ(Selected(8), "T0");
  LightmapTextures t = {harness.MakeTexture(kLightmap), harness.MakeTexture(kTexture), harness.MakeTexture(kFlatVectors),
                        harness.MakeTexture(kFlatBump), harness.MakeTexture(kDisplace), harness.MakeTexture(kHorizon)};
  auto parameters = [&](ID3DXEffect* e) {
    SetLightmapTextures(e, t, 0);
    SetLights(e);
    SetVector(e, "Eye", 0.3f, -0.2f, -2, 0);
  };
  // T0: parallax with the specular factor, then horizon shadowing in (0, 0, 0.07).
  DrawAndCompare(8, "T0", MeshLayout::Xyz_Normal_Diffuse_Tex4, TestQuad(), parameters,
                 [&](const std::vector<PixelInputs>& in, Rgba) {
                   Rgba first = effects_test::Clamp(ParallaxPixel(in[0], true));  // "transparent" 0
                   return BlendSrcAlpha(HorizonPixel(in[1], 0.07f, {0, 0, 0, 0}), first);
                 });
  // T1: no specular factor; (0, 0, 0.08), whose third channel also counts a failed comparison.
  DrawAndCompare(8, "T1", MeshLayout::Xyz_Normal_Diffuse_Tex4, TestQuad(), parameters,
                 [&](const std::vector<PixelInputs>& in, Rgba) {
                   Rgba first = effects_test::Clamp(ParallaxPixel(in[0], false));
                   return BlendSrcAlpha(HorizonPixel(in[1], 0.08f, {0, 0, 0.08f, 0}), first);
                 });
  // T2: T1's first pass alone.
  DrawAndCompare(8, "T2", MeshLayout::Xyz_Normal_Diffuse_Tex4, TestQuad(), parameters,
                 [&](const std::vector<PixelInputs>& in, Rgba) { return ParallaxPixel(in[0], false); });
  // T3: the lit lightmap's programs, without parallax (stages 0 lightmap, 1 tex, 2 vectors, 3 bump).
  DrawAndCompare(8, "T3", MeshLayout::Xyz_Normal_Diffuse_Tex4, TestQuad(), parameters,
                 [&](const std::vector<PixelInputs>& in, Rgba background) {
                   const PixelInputs& p = in[0];
                   Rgba lightmap = At(kLightmap, p.StageCoords(0)), tex = At(kTexture, p.StageCoords(1));
                   float d = Dot3(Signed(At(kFlatBump, p.StageCoords(3))), Signed(At(kFlatVectors, p.StageCoords(2))));
                   Rgba colour = Scale(Mul(Mul(lightmap, tex), p.v.diffuse), 2 * d);
                   (void)background;
                   return colour;
                 });
}

// A vertex program's oPos is the device's clip space: depth from 0 to w, so z below 0 or above
// w is clipped away however near it lies.
TEST_F(BuiltinEffectsOnGpu, VertexProgramDepthRunsFromZeroToW) {
  const std::string text =
      "TECHNIQUE T { PASS P {\n"
      "  ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; AlphaOp[0] = SelectArg1; AlphaArg1[0] = Diffuse;\n"
      "  ColorOp[1] = Disable; CullMode = None; ZFunc = Always;\n"
      "  VertexShaderConstant1[0] = { 1.0f, 0.0f, 0.0f, 1.0f };\n"
      "  VertexShader = decl { float v0[3]; float v3[3]; float v7[2]; }\n"
      "  asm { vs.1.1\n mul oPos, v0, v3.x\n mov oD0, c0\n };\n"
      "} }\n";
  struct Case {
    float z, w;
    bool drawn;
  } cases[] = {{-0.1f, 1, false}, {0.05f, 1, true}, {0.95f, 1, true}, {1.05f, 1, false},
               {-0.1f, 2, false}, {1.9f, 2, true},  {2.1f, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("z " + std::to_string(c.z) + " w " + std::to_string(c.w));
    // v0 = (x, y, z / w, 1) scaled by w through v3.x: clip (w x, w y, z, w).
    std::vector<MeshVertex> mesh = effects_test::Quad(-0.5f, -0.5f, 0.5f, 0.5f, c.z / c.w, [&](int, MeshVertex* v) {
      v->normal[0] = c.w;
    });
    std::string why;
    ASSERT_TRUE(harness.Draw(text, "T", MeshLayout::Xyz_Normal_Tex1, mesh, kBackground, [](ID3DXEffect*) {}, &why)) << why;
    EXPECT_EQ(harness.frame().At(16, 16) & 0xFFFFFF, c.drawn ? 0xFF0000u : (kBackground & 0xFFFFFF));
  }
}

// ---- shadow volumes ----------------------------------------------------------------------------

struct ColourVertex {
  float x, y, z;
  D3DCOLOR colour;
};

// A full-frame quad through the fixed pipeline at depth z with the current states.
void FullFrame(IDirect3DDevice8* dev, float z, D3DCOLOR colour) {
  const ColourVertex v[4] = {{-1, 1, z, colour}, {1, 1, z, colour}, {1, -1, z, colour}, {-1, -1, z, colour}};
  dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  dev->SetTexture(0, nullptr);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]);
}

constexpr D3DCOLOR kStencilOne = 0xFF00FF00;    // green: the count went up by one
constexpr D3DCOLOR kStencilMinusOne = 0xFF0000FF;  // blue: the count went down by one (wrapped)

struct ShadowSlot {
  int slot;
  const char* technique;
  bool morph, clamped, depthFail, edges;
  D3DCOLOR counted;  // what the quad (clockwise on the screen) leaves in the stencil
};

// Each slot draws a quad that faces away from a light in front of it, so that its selected corners
// move by Len away from the light, the clamped slots project what lies before ZNear, and the morph
// slots blend two frames; the stencil count it leaves is painted afterwards and compared with the
// coverage of the vertices the interpreter computes.
TEST_F(BuiltinEffectsOnGpu, Slots9To18ShadowVolumesCountInTheStencilAndWriteNoColour) {
  const ShadowSlot slots[] = {
      {9, "T0", false, true, false, true, kStencilMinusOne},   {10, "T0", false, true, false, false, kStencilMinusOne},
      {11, "T0", false, false, false, true, kStencilMinusOne}, {12, "T0", false, false, false, false, kStencilMinusOne},
      {13, "T1", true, true, false, true, kStencilOne},         {14, "T0", true, true, false, false, kStencilOne},
      {15, "T0", false, false, true, true, kStencilOne},        {16, "T0", false, false, true, false, kStencilMinusOne},
      {17, "T0", true, false, true, true, kStencilOne},         {18, "T0", true, false, true, false, kStencilMinusOne},
  };
  for (const ShadowSlot& s : slots) {
    SCOPED_TRACE("slot " + std::to_string(s.slot));
    ASSERT_EQ(Selected(s.slot), s.technique);
    std::vector<MeshVertex> mesh = effects_test::Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, [&](int c, MeshVertex* v) {
      v->tex[0][0] = c < 2 ? 1.0f : 0.0f;  // the far edge of an edge quad: corners 0 and 1
      v->normal[0] = 0.1f * c;
      if (s.morph) {
        v->pos2[0] = v->pos[0] + 0.3f;  // the second frame lies to the right
        v->normal2[1] = 0.2f;
      }
    });
    auto parameters = [&](ID3DXEffect* e) {
      D3DXMATRIX identity = Identity(), nearPlane = Identity();
      nearPlane._11 = nearPlane._22 = 0.5f;
      e->SetMatrix("matWorld", &identity);
      e->SetMatrix("matViewProj", &identity);
      e->SetMatrix("matView", &identity);
      e->SetMatrix("matProjNearPlane", &nearPlane);
      // Slots without a parameter refuse it; that is what the effects of a row have in common.
      const D3DXVECTOR4 light = {0.2f, 0.1f, -3, 0}, length = {0.3f, 0.3f, 0.3f, 0},
                        zNear = {0.65f, 0.65f, 0.65f, 0.65f}, interpolant = {0.5f, 0.5f, 0.5f, 0.5f};
      EXPECT_EQ(e->SetVector("Light", &light), D3D_OK);
      EXPECT_EQ(e->SetVector("Len", &length), D3D_OK);
      EXPECT_EQ(e->SetVector("ZNear", &zNear), s.clamped ? D3D_OK : D3DERR_INVALIDCALL);
      EXPECT_EQ(e->SetVector("Interpolant", &interpolant), s.morph ? D3D_OK : D3DERR_INVALIDCALL);
    };
    auto occluder = [&] {
      if (!s.depthFail) return;
      // Depth only, nearer than the volume: the volume then fails the depth test everywhere.
      harness.device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      harness.device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      harness.device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      FullFrame(harness.device(), 0.2f, 0xFFFFFFFF);
      harness.device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      harness.device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    };
    auto paint = [&] {
      IDirect3DDevice8* dev = harness.device();
      dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
      dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
      dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
      dev->SetRenderState(D3DRS_STENCILREF, 1);
      FullFrame(dev, 0.0f, kStencilOne);
      dev->SetRenderState(D3DRS_STENCILREF, 255);
      FullFrame(dev, 0.0f, kStencilMinusOne);
      dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
      dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    };
    std::string why;
    ASSERT_TRUE(harness.Draw(effects_test::BuiltinSlotText(s.slot), s.technique, s.morph ? MeshLayout::Morph : MeshLayout::Xyz_Normal_Tex1,
                             mesh, kBackground, parameters, &why, occluder, paint))
        << why;
    gfxtest::WritePng(harness.frame(), "BuiltinEffect" + std::to_string(s.slot) + s.technique + ".png");

    // The volume's corners as the interpreter moves them, and what that says of the extrusion.
    std::vector<effects_test::VertexOut> corners = harness.VertexOutputs(1);
    ASSERT_EQ(corners.size(), 6u);
    bool moved = false;
    for (size_t i = 0; i < corners.size(); ++i) {
      moved = moved || std::fabs(corners[i].position[2] - 0.5f) > 1e-3f;
      if (s.edges && mesh[i].tex[0][0] == 0) {
        EXPECT_FLOAT_EQ(corners[i].position[2], 0.5f) << "u = 0 never moves";
      }
    }
    EXPECT_EQ(moved, !s.morph || !s.clamped) << "selection by the facing";
    int compared = 0, counted = 0;
    std::string report;
    for (int y = 0; y < effects_test::EffectDrawHarness::kSize; ++y) {
      for (int x = 0; x < effects_test::EffectDrawHarness::kSize; ++x) {
        // Inside when a triangle covers the centre; pixels near an edge are not compared.
        float px = (x + 0.5f) / 16 - 1, py = 1 - (y + 0.5f) / 16;
        bool inside = false, nearEdge = false;
        for (size_t t = 0; t < 6; t += 3) {
          float d[3];
          for (int e = 0; e < 3; ++e) {
            const float* a = corners[t + e].position;
            const float* b = corners[t + (e + 1) % 3].position;
            float ax = a[0] / a[3], ay = a[1] / a[3], bx = b[0] / b[3], by = b[1] / b[3];
            float length = std::hypot(bx - ax, by - ay);
            d[e] = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / length * 16;  // in pixels
            nearEdge = nearEdge || (std::fabs(d[e]) < 0.75f && length > 0);
          }
          inside = inside || (d[0] < 0 && d[1] < 0 && d[2] < 0) || (d[0] > 0 && d[1] > 0 && d[2] > 0);
        }
        if (nearEdge) continue;
        ++compared;
        D3DCOLOR want = inside ? s.counted : kBackground;
        counted += inside;
        if ((harness.frame().At(x, y) & 0xFFFFFF) != (want & 0xFFFFFF) && report.size() < 400) {
          char line[96];
          std::snprintf(line, sizeof line, "(%d, %d): %06X, expected %06X\n", x, y, harness.frame().At(x, y) & 0xFFFFFF,
                        want & 0xFFFFFF);
          report += line;
        }
      }
    }
    EXPECT_GT(counted, 20);
    EXPECT_GT(compared, 700);
    EXPECT_TRUE(report.empty()) << report;
  }
}

}  // namespace
