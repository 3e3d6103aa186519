// The effect object on the recording device: technique choice, parameters reaching the device
// through the passes, Begin/End saving and restoring what the passes touch, and refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "lib3d/render/builtin_effects.h"
#include "tests/effects/builtin_slot_text.h"
#include "platform/gfx/backend.h"
#include "tests/gfx/windowed_parameters.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/d3dx8_effect.h"
#include "tests/effects/compiler_effect_texts.h"

namespace {

using namespace d3d8;

// Drives an effect object through its whole life on a device whose backend only records, then
// reads the device's state back to see what the effect did. Each test creates an effect from text,
// sets parameters, and goes through Begin, Pass and End in that order. The device getters compare
// state before, during and after. SetUp and TearDown surround each test with a fresh device and a
// check that no object outlives it, so a test must release the textures it makes.
class EffectObject : public ::testing::Test {
 protected:
  // The recording backend is chosen before the Direct3D object exists, so the device is built on
  // it and needs no GL context. A failed assertion here skips the test body but still runs
  // TearDown, which is why the pointers start null and are checked there.
  void SetUp() override {
    UseRecordingBackend(&log);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(32, 32, true);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
  }
  // Releases in reverse order of creation: effect, device, then d3d. Each must reach zero, so a
  // reference leaked by a test shows up here, as does a texture left alive in LiveObjectCount. The
  // OpenGL backend comes back before the log is destroyed with the fixture.
  void TearDown() override {
    if (effect) {
      EXPECT_EQ(effect->Release(), 0u);
    }
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u);
    }
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    EXPECT_EQ(LiveObjectCount(), 0);
    UseOpenGLBackend();
  }

  // A failed ASSERT leaves only this helper, not the calling test. The effect is stored in the
  // fixture, which releases a single one, so a test calls this once.
  void Create(const std::string& text) {
    ASSERT_EQ(D3DXCreateEffect(dev, text.c_str(), static_cast<UINT>(text.size()), &effect, nullptr), D3D_OK);
    ASSERT_NE(effect, nullptr);
  }
  DWORD Rs(D3DRENDERSTATETYPE s) {
    // A marker no tested state uses, so a getter that fails to write its result can't pass for a
    // real value.
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(dev->GetRenderState(s, &v), D3D_OK);
    return v;
  }
  DWORD Ts(DWORD stage, D3DTEXTURESTAGESTATETYPE t) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(dev->GetTextureStageState(stage, t, &v), D3D_OK);
    return v;
  }
  IDirect3DBaseTexture8* BoundTexture(DWORD stage) {
    IDirect3DBaseTexture8* t = nullptr;
    EXPECT_EQ(dev->GetTexture(stage, &t), D3D_OK);
    // GetTexture hands out a reference of its own, given back here to keep the counts balanced.
    // The pointer returned is for comparing only and stays valid just as long as someone else
    // holds the texture.
    if (t) t->Release();
    return t;
  }
  // The caller owns the reference and must release it before TearDown counts the live objects.
  IDirect3DTexture8* MakeTexture() {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    return t;
  }

  RecordingLog log;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dev = nullptr;
  ID3DXEffect* effect = nullptr;
};

TEST_F(EffectObject, TechniquesByNameIndexAndValidation) {
  Create(BuiltinEffectText(2));
  D3DXTECHNIQUE_DESC desc{};
  ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &desc), D3D_OK);
  EXPECT_STREQ(desc.Name, "T0");
  EXPECT_EQ(desc.Index, 0u);
  EXPECT_EQ(desc.Passes, 1u);
  // The search includes the technique it is given.
  ASSERT_EQ(effect->FindNextValidTechnique("T1", &desc), D3D_OK);  // from T1 itself
  EXPECT_STREQ(desc.Name, "T1");
  EXPECT_EQ(effect->FindNextValidTechnique("T7", &desc), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->GetTechniqueDesc("T1", &desc), D3D_OK);
  EXPECT_EQ(desc.Index, 1u);
  EXPECT_EQ(desc.Passes, 2u);
  EXPECT_EQ(effect->GetTechniqueDesc("t1", &desc), D3DERR_INVALIDCALL);  // names keep their case
  EXPECT_EQ(effect->SetTechnique("T9"), D3DERR_INVALIDCALL);
  // The text has two techniques, indices 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(effect->SetTechnique(2u), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->SetTechnique(1u), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 2u);
  EXPECT_EQ(effect->SetTechnique("T0"), D3DERR_INVALIDCALL);  // not between Begin and End
  EXPECT_EQ(effect->End(), D3D_OK);
  ASSERT_EQ(effect->SetTechnique("T0"), D3D_OK);
  ASSERT_EQ(effect->GetTechniqueDesc(nullptr, &desc), D3D_OK);  // the current one
  EXPECT_STREQ(desc.Name, "T0");
}

// Begin saves the state, each Pass writes its own, and End puts the saved values back. The test
// reads the device at each of these points.
TEST_F(EffectObject, PassesApplyStatesAndParametersAndEndRestoresThem) {
  Create(BuiltinEffectText(3));  // modulate / add signed
  IDirect3DTexture8* first = MakeTexture();
  IDirect3DTexture8* second = MakeTexture();
  IDirect3DTexture8* before = MakeTexture();
  ASSERT_EQ(effect->SetTexture("tex1", first), D3D_OK);
  ASSERT_EQ(effect->SetTexture("tex2", second), D3D_OK);
  // The coordinate indices are swapped against the pass order, 1 then 0, so each pass proves that
  // it read its own parameter and not a default or the other's value.
  ASSERT_EQ(effect->SetDword("coord0", 1), D3D_OK);
  ASSERT_EQ(effect->SetDword("coord1", 0), D3D_OK);
  ASSERT_EQ(effect->SetTechnique("T1"), D3D_OK);

  // Starting values that differ from what the passes write, so that a restore can be told from a
  // state that never changed.
  dev->SetTexture(0, before);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
  dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);

  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(passes, 2u);
  ASSERT_EQ(effect->Pass(0), D3D_OK);
  EXPECT_EQ(BoundTexture(0), first);
  EXPECT_EQ(Ts(0, D3DTSS_TEXCOORDINDEX), 1u);
  EXPECT_EQ(Ts(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(Ts(0, D3DTSS_MAGFILTER), DWORD(D3DTEXF_LINEAR));
  EXPECT_EQ(Ts(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
  ASSERT_EQ(effect->Pass(1), D3D_OK);
  EXPECT_EQ(BoundTexture(0), second);
  EXPECT_EQ(Ts(0, D3DTSS_TEXCOORDINDEX), 0u);
  EXPECT_EQ(Ts(0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG1));
  EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
  EXPECT_EQ(Rs(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
  EXPECT_EQ(Rs(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));
  ASSERT_EQ(effect->End(), D3D_OK);

  // Everything the technique touched is back; what it never touched was never read.
  EXPECT_EQ(BoundTexture(0), before);
  EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  EXPECT_EQ(Rs(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  // Never set above, so this is the device's starting value. Begin must save it from the device,
  // not from anything the test supplied.
  EXPECT_EQ(Rs(D3DRS_DESTBLEND), DWORD(D3DBLEND_ZERO));
  EXPECT_EQ(Ts(0, D3DTSS_COLOROP), DWORD(D3DTOP_ADD));
  EXPECT_EQ(Ts(0, D3DTSS_MAGFILTER), DWORD(D3DTEXF_POINT));
  EXPECT_EQ(Ts(0, D3DTSS_TEXCOORDINDEX), 0u);
  EXPECT_EQ(Ts(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
  EXPECT_EQ(BoundTexture(1), nullptr);

  // The device holds a reference to its bound texture, so it is unbound before the test lets go of
  // its own.
  dev->SetTexture(0, nullptr);
  first->Release();  // the effect keeps its own references until it goes
  second->Release();
  before->Release();
}

TEST_F(EffectObject, WithoutSavingThePassStatesStay) {
  Create(effects_test::kLogoGlowEffect);
  dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  UINT passes = 0;
  // With this flag End closes the pass loop but restores nothing. Pass 1 is run without pass 0,
  // which shows that passes can be applied on their own.
  ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect->Pass(1), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  EXPECT_EQ(Rs(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  EXPECT_EQ(Rs(D3DRS_ZENABLE), DWORD(D3DZB_FALSE));
}

TEST_F(EffectObject, TheGlowPassesLeaveCullingAndDepthAsTheyFoundThem) {
  Create(effects_test::kLogoGlowEffect);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(passes, 2u);
  for (UINT p = 0; p < passes; ++p) ASSERT_EQ(effect->Pass(p), D3D_OK);
  EXPECT_EQ(Rs(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  ASSERT_EQ(effect->End(), D3D_OK);
  // The test sets no state itself, so these are the values the new device began with.
  EXPECT_EQ(Rs(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
  EXPECT_EQ(Rs(D3DRS_ZENABLE), DWORD(D3DZB_TRUE));
  EXPECT_EQ(Rs(D3DRS_ZWRITEENABLE), DWORD(TRUE));
  EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
}

// Each constant form is loaded into its own range of registers, then read back during the pass and
// again after End.
TEST_F(EffectObject, MatricesLoadTransposedVectorsDwordsAndLiteralsAsGiven) {
  Create(
      "MATRIX m; VECTOR v; DWORD d;\n"
      "TECHNIQUE T { PASS P {\n"
      "  VertexShaderConstant4[10] = <m>;  VertexShaderConstant3[20] = <m>;\n"
      "  VertexShaderConstant1[30] = <v>;  VertexShaderConstant2[40] = { 1, 2, 3, 4, 5 };\n"
      "  VertexShaderConstant[50] = <d>;\n"
      "} }\n");
  D3DXMATRIX m;
  for (int r = 0; r < 4; ++r) {
    // Each element spells its own position: row 1, column 2 holds 12. A swapped row and column
    // then shows in the value, as 21.
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * r + c);
  }
  const D3DXVECTOR4 v = {0.5f, -1, 2, 8};
  ASSERT_EQ(effect->SetMatrix("m", &m), D3D_OK);
  ASSERT_EQ(effect->SetVector("v", &v), D3D_OK);
  ASSERT_EQ(effect->SetDword("d", 3), D3D_OK);
  // Fills all 96 registers with 9, a value found in neither the parameters nor the literals, so
  // untouched and restored registers are easy to recognise.
  float before[4] = {9, 9, 9, 9};
  for (DWORD r = 0; r < 96; ++r) dev->SetVertexShaderConstant(r, before, 1);

  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->Pass(0), D3D_OK);
  float got[16];
  ASSERT_EQ(dev->GetVertexShaderConstant(10, got, 4), D3D_OK);
  for (int reg = 0; reg < 4; ++reg) {
    // A register takes a column of the matrix. Register 12 (reg 2) is m[0][2], m[1][2], m[2][2],
    // m[3][2], which is 2, 12, 22, 32.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got[reg * 4 + k], m.m[k][reg]) << reg << " " << k;
  }
  ASSERT_EQ(dev->GetVertexShaderConstant(20, got, 4), D3D_OK);
  // Index 8 is the x of register 22, the third column's first element, 2.
  EXPECT_EQ(got[8], m.m[0][2]);
  EXPECT_EQ(got[12], 9.0f);  // three registers only
  ASSERT_EQ(dev->GetVertexShaderConstant(30, got, 1), D3D_OK);
  EXPECT_EQ(got[3], 8.0f);
  ASSERT_EQ(dev->GetVertexShaderConstant(40, got, 2), D3D_OK);
  // Five literals over two registers: 40 gets 1, 2, 3, 4 and 41 gets 5, then zeros as padding.
  EXPECT_EQ(got[4], 5.0f);
  EXPECT_EQ(got[7], 0.0f);
  ASSERT_EQ(dev->GetVertexShaderConstant(50, got, 1), D3D_OK);
  EXPECT_EQ(got[0], 3.0f);  // a dword arrives as the number it is (a computed index)
  EXPECT_EQ(got[3], 3.0f);
  ASSERT_EQ(effect->End(), D3D_OK);
  // Samples from each range written by the pass. Registers 13, 22 and 41 are the last of theirs,
  // so a save that covers only the first register of a range fails here.
  for (DWORD r : {10u, 13u, 20u, 22u, 30u, 40u, 41u, 50u}) {
    ASSERT_EQ(dev->GetVertexShaderConstant(r, got, 1), D3D_OK);
    EXPECT_EQ(got[0], 9.0f) << r;
  }
}

TEST_F(EffectObject, RefusalsLeaveEverythingUsable) {
  // A pointer that isn't null to begin with, so the check below proves that a failed creation
  // clears the output.
  ID3DXEffect* none = reinterpret_cast<ID3DXEffect*>(1);
  const char bad[] = "TECHNIQUE T { PASS P { CullMode = ; } }";
  // The length leaves out the closing NUL. Text that doesn't parse gives E_FAIL, while the bad
  // arguments below give D3DERR_INVALIDCALL.
  EXPECT_EQ(D3DXCreateEffect(dev, bad, sizeof bad - 1, &none, nullptr), E_FAIL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(D3DXCreateEffect(nullptr, bad, sizeof bad - 1, &none, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateEffect(dev, nullptr, 10, &none, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateEffect(dev, bad, sizeof bad - 1, nullptr, nullptr), D3DERR_INVALIDCALL);

  Create(BuiltinEffectText(2));
  UINT passes = 0;
  D3DXMATRIX m{};
  D3DXVECTOR4 v{};
  EXPECT_EQ(effect->Pass(0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->Begin(nullptr, 0), D3DERR_INVALIDCALL);
  // A parameter that exists but has another type is refused just like a missing name.
  EXPECT_EQ(effect->SetMatrix("tex1", &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetVector("coord0", &v), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetDword("missing", 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->SetDword(nullptr, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
  // Technique T0 has one pass, so 1 is past its end. Neither refusal closes the open Begin, since
  // Pass(0) still works after them.
  EXPECT_EQ(effect->Pass(1), D3DERR_INVALIDCALL);
  // A loss between Begin and End puts the state back and ends the pass loop.
  ASSERT_EQ(effect->Pass(0), D3D_OK);
  EXPECT_EQ(effect->OnLostDevice(), D3D_OK);
  EXPECT_EQ(Ts(0, D3DTSS_MAGFILTER), DWORD(D3DTEXF_POINT));
  // The loss has already closed the Begin, so there is nothing left to end.
  EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect->OnResetDevice(), D3D_OK);
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(effect->End(), D3D_OK);
}

// Under this layer's capabilities (four stages, DOT3, vs.1.1, ps.1.4) every slot runs its first
// technique; slot 13's only technique is T1.
TEST_F(EffectObject, EveryBuiltinTextCreatesAndRunsItsFirstTechnique) {
  for (int slot = 0; slot < 19; ++slot) {
    std::string text = effects_test::BuiltinSlotText(slot);
    // A local pointer rather than the fixture's, because each round creates and releases its own
    // effect.
    ID3DXEffect* e = nullptr;
    ASSERT_EQ(D3DXCreateEffect(dev, text.c_str(), static_cast<UINT>(text.size()), &e, nullptr), D3D_OK) << slot;
    ASSERT_NE(e, nullptr);
    D3DXTECHNIQUE_DESC desc{};
    ASSERT_EQ(e->FindNextValidTechnique(nullptr, &desc), D3D_OK) << slot;
    EXPECT_STREQ(desc.Name, slot == 13 ? "T1" : "T0") << slot;
    // The index is the position in the text, not the number in the name, so slot 13's T1 is also
    // at 0.
    EXPECT_EQ(desc.Index, 0u);
    EXPECT_EQ(e->Release(), 0u);
  }
}

}  // namespace
