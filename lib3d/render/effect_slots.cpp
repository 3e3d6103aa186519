// Built-in effect slots: their device-loss hooks, their release, and the technique choice of the
// lightmap pair (slots 6 and 7) and the parallax surface (slot 8).
#include "lib3d/render/effect_slots.h"

#include <cstdio>
#include <initializer_list>

#include "lib3d/render/renderer.h"

#include "platform/gfx/d3dx8_effect.h"

using namespace d3d8;

namespace {

constexpr int kLightmapSlot = 6;
constexpr int kLitLightmapSlot = 7;
constexpr int kParallaxSlot = 8;

void SelectByName(ID3DXEffect* effect, const char* name) {
  D3DXTECHNIQUE_DESC description{};
  if (effect->GetTechniqueDesc(name, &description) == D3D_OK) effect->SetTechnique(name);
}

}  // namespace

void LoseBuiltinEffects(CRenderer& renderer) {
  for (ID3DXEffect* effect : renderer.effects) {
    if (effect) effect->OnLostDevice();
  }
}

void ResetBuiltinEffects(CRenderer& renderer) {
  for (ID3DXEffect* effect : renderer.effects) {
    if (effect) effect->OnResetDevice();
  }
}

void ReleaseBuiltinEffects(CRenderer& renderer) {
  for (ID3DXEffect*& effect : renderer.effects) {
    if (effect) effect->Release();
    effect = nullptr;
  }
  renderer.effectsCreated = 0;
  renderer.currentLightmapEffect = nullptr;
  renderer.currentSecondEffect = nullptr;
}

void CRenderer::SelectTechniques() {
  const int32_t pass = GetOption("J");
  const int32_t a = GetOption("a");
  const int32_t b = GetOption("b");
  const int32_t c = GetOption("c");

  if (effects[kLightmapSlot]) {
    const char* name;
    if (pass == 19) name = "T4";
    else if (a == 1 || a == 2) name = g_capsMultitexture ? "T2" : "T3";
    else if (g_capsPs14) name = "T0";
    else if (g_capsDot3) name = "T1";
    else if (g_capsMultitexture) name = "T2";
    else name = "T3";
    for (int slot : {kLitLightmapSlot, kLightmapSlot}) {
      if (effects[slot]) SelectByName(effects[slot], name);
    }
    currentLightmapEffect = b != 0 ? effects[kLitLightmapSlot] : effects[kLightmapSlot];
  }

  if (ID3DXEffect* parallax = effects[kParallaxSlot]) {
    char start[16] = "";
    const char* from = nullptr;
    if (pass == 19) from = "T7";
    else if (a != 0) from = "T4";
    else if (c != 0) {
      std::snprintf(start, sizeof start, "T%d", static_cast<int>(c));
      from = start;
    }
    D3DXTECHNIQUE_DESC found{};
    if (parallax->FindNextValidTechnique(from, &found) == D3D_OK && found.Name) {
      parallax->SetTechnique(found.Name);
      currentSecondEffect = parallax;
    }
  }
}

