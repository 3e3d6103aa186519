// The renderer's built-in effect slots: their device-loss hooks around the reset, their release,
// and the technique choice of the lightmap pair (slots 6, 7) and the parallax surface (slot 8).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/render/recording_renderer.h"

namespace {

using namespace d3d8;
using Lines = std::vector<std::string>;

// An effect that writes its device-loss calls into the recording log, so that their order against
// the device's Reset shows.
class LoggingEffect : public ID3DXEffect {
 public:
  LoggingEffect(RecordingLog* log, int slot) : log_(log), name_("effect " + std::to_string(slot)) {}
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    Note("Release");
    return --references_;
  }
  HRESULT GetTechniqueDesc(const char*, D3DXTECHNIQUE_DESC*) override { return D3DERR_NOTFOUND; }
  HRESULT SetTechnique(const char*) override { return D3DERR_NOTFOUND; }
  HRESULT SetTechnique(UINT) override { return D3DERR_NOTFOUND; }
  HRESULT FindNextValidTechnique(const char*, D3DXTECHNIQUE_DESC*) override { return D3DERR_NOTFOUND; }
  HRESULT Begin(UINT*, DWORD) override { return D3D_OK; }
  HRESULT Pass(UINT) override { return D3D_OK; }
  HRESULT End() override { return D3D_OK; }
  HRESULT SetMatrix(const char*, const D3DXMATRIX*) override { return D3D_OK; }
  HRESULT SetVector(const char*, const D3DXVECTOR4*) override { return D3D_OK; }
  HRESULT SetTexture(const char*, IDirect3DBaseTexture8*) override { return D3D_OK; }
  HRESULT SetDword(const char*, DWORD) override { return D3D_OK; }
  HRESULT OnLostDevice() override {
    Note("OnLostDevice");
    return D3D_OK;
  }
  HRESULT OnResetDevice() override {
    Note("OnResetDevice");
    return D3D_OK;
  }
  ULONG References() const { return references_; }

 private:
  void Note(const std::string& what) { log_->calls.push_back({name_ + " " + what, {}}); }
  RecordingLog* log_;
  std::string name_;
  ULONG references_ = 1;
};

Lines WithPrefixes(const Lines& lines, std::initializer_list<const char*> prefixes) {
  Lines out;
  for (const std::string& line : lines) {
    for (const char* prefix : prefixes) {
      if (line.rfind(prefix, 0) == 0) {
        out.push_back(line.substr(0, line.find(" -> ")));
        break;
      }
    }
  }
  return out;
}

TEST(EffectSlots, EffectsLetGoOfTheDeviceAroundTheResetAndAreReleasedAtTheEnd) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  LoggingEffect first(&recording.log, 0), blend(&recording.log, 3), shadow(&recording.log, 18);
  r.effects[0] = &first;
  r.effects[3] = &blend;
  r.effects[18] = &shadow;
  r.effectsCreated = 1;
  r.currentSecondEffect = &blend;
  LoseDevice(r.device, 0);
  recording.Forget();
  EXPECT_FALSE(r.BeginScene());
  EXPECT_EQ(WithPrefixes(recording.Calls(), {"effect", "Reset"}),
            (Lines{"effect 0 OnLostDevice", "effect 3 OnLostDevice", "effect 18 OnLostDevice",
                   "Reset(64x64, X8R8G8B8, windowed)", "effect 0 OnResetDevice", "effect 3 OnResetDevice",
                   "effect 18 OnResetDevice"}));

  r.FreeVideo();
  EXPECT_EQ(WithPrefixes(recording.Calls(), {"effect"}),
            (Lines{"effect 0 Release", "effect 3 Release", "effect 18 Release"}));
  for (ID3DXEffect* effect : r.effects) EXPECT_EQ(effect, nullptr);
  EXPECT_EQ(r.effectsCreated, 0);
  EXPECT_EQ(r.currentSecondEffect, nullptr);
  EXPECT_EQ(first.References(), 0u);
}

// Techniques told apart by their pass counts: technique Tn has n + 1 passes. With `invalidFirst`
// T0 sets a stage beyond the device's blend stages, so validation passes over it.
std::string Techniques(int count, bool invalidFirst) {
  std::string text;
  for (int t = 0; t < count; ++t) {
    text += "TECHNIQUE T" + std::to_string(t) + " {";
    for (int p = 0; p <= t; ++p) {
      text += " PASS P" + std::to_string(p) + " { ZEnable = True;";
      if (invalidFirst && t == 0) text += " ColorOp[5] = Modulate;";
      text += " }";
    }
    text += " }\n";
  }
  return text;
}

ID3DXEffect* CreateEffect(CRenderer& r, const std::string& text) {
  ID3DXEffect* effect = nullptr;
  EXPECT_EQ(D3DXCreateEffect(r.device, text.data(), static_cast<UINT>(text.size()), &effect, nullptr), D3D_OK)
      << LastRefusal();
  return effect;
}

UINT CurrentPasses(ID3DXEffect* effect) {
  UINT passes = 0;
  effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
  effect->End();
  return passes;
}

TEST(EffectSlots, TechniqueChoiceFollowsTheOptionsAndTheDevice) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  g_capsMultitexture = true;
  g_capsDot3 = true;
  g_capsPs14 = false;
  r.effects[6] = CreateEffect(r, Techniques(6, false));
  r.effects[7] = CreateEffect(r, Techniques(5, false));
  r.effects[8] = CreateEffect(r, Techniques(8, true));
  ASSERT_TRUE(r.effects[6] && r.effects[7] && r.effects[8]);

  struct Case {
    const char* what;
    int32_t pass, a, b, c;
    UINT lightmapPasses;  // the technique of slots 6 and 7
    UINT parallaxPasses;  // the technique of slot 8
    int currentLightmapSlot;
  } cases[] = {
      {"dot3 device: T1; slot 8 from its first valid technique", 20, 0, 0, 0, 2, 2, 6},
      {"b picks the lit lightmap", 20, 0, 1, 0, 2, 2, 7},
      {"a = 1 takes the multitexture technique, slot 8 from T4", 20, 1, 0, 0, 3, 5, 6},
      {"a = 2 as a = 1", 20, 2, 0, 0, 3, 5, 6},
      {"the lightmap pass 19", 19, 0, 0, 3, 5, 8, 6},
      {"c names slot 8's start", 20, 0, 0, 6, 2, 7, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *r.OptionRef("J") = c.pass;
    *r.OptionRef("a") = c.a;
    *r.OptionRef("b") = c.b;
    *r.OptionRef("c") = c.c;
    r.currentSecondEffect = nullptr;
    r.SelectTechniques();
    EXPECT_EQ(CurrentPasses(r.effects[6]), c.lightmapPasses);
    EXPECT_EQ(CurrentPasses(r.effects[7]), c.lightmapPasses);
    EXPECT_EQ(CurrentPasses(r.effects[8]), c.parallaxPasses);
    EXPECT_EQ(r.currentLightmapEffect, r.effects[c.currentLightmapSlot]);
    EXPECT_EQ(r.currentSecondEffect, r.effects[8]);
  }

  // Without dot3 and multitexturing the lightmap pair falls back to T3; the technique states of
  // the switch choose again at once.
  g_capsDot3 = false;
  g_capsMultitexture = false;
  *r.OptionRef("J") = 20;
  r.SetState(RS_TECHNIQUE, 61);  // "a" = 0
  EXPECT_EQ(CurrentPasses(r.effects[6]), 4u);
  g_capsMultitexture = true;
  r.SetState(RS_TECHNIQUE, 60);  // "a" = 1: T2
  EXPECT_EQ(CurrentPasses(r.effects[7]), 3u);
}

TEST(EffectSlots, NoValidTechniqueLeavesTheSecondEffectUnchosen) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.effects[8] = CreateEffect(r, Techniques(1, true));  // T0 alone, and it does not fit
  ASSERT_NE(r.effects[8], nullptr);
  r.SelectTechniques();
  EXPECT_EQ(r.currentSecondEffect, nullptr);
}

}  // namespace
