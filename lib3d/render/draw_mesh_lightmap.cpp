// Lightmapped surfaces: uploaded buffers of format 7 drawn range by range with the lightmap
// effects (slots 6, 7), and of format 9 with the parallax surface effect (slot 8). Each range's
// handles name its textures; the renderer's texture-id offsets turn its first handle into the
// bump, displacement and horizon maps. Option "J" = 19 (the depth-only pass of a shadow frame)
// draws without textures.
#include <cstdio>
#include <string>

#include "lib3d/render/builtin_effects.h"
#include "lib3d/render/draw_mesh.h"

using namespace d3d8;

namespace mesh_draw {

namespace {

constexpr int kLightmapSlot = 6;
constexpr int kLitLightmapSlot = 7;
constexpr int kParallaxSlot = 8;
constexpr int32_t kDepthOnlyPass = 19;

void SelectByName(ID3DXEffect* effect, const char* name) {
  D3DXTECHNIQUE_DESC technique;
  if (SUCCEEDED(effect->GetTechniqueDesc(name, &technique))) effect->SetTechnique(technique.Name);
}

const char* LightmapTechnique(int32_t a) {
  if (a == 1 || a == 2) return g_capsMultitexture ? "T2" : "T3";
  if (g_capsPs14) return "T0";
  if (g_capsDot3) return "T1";
  return g_capsMultitexture ? "T2" : "T3";
}

}  // namespace

bool MeshDraw::Lightmapped() {
  const bool parallax = b_.format == 9;
  const int32_t pass = r_.GetOption("J");
  ID3DXEffect* effect = nullptr;
  if (!parallax) {
    if (!r_.effects[kLightmapSlot] && (!CreateSlot(kLitLightmapSlot, false) || !CreateSlot(kLightmapSlot, false)))
      return false;
    if (pass == kDepthOnlyPass) {
      effect = r_.effects[kLightmapSlot];
      SelectByName(effect, "T5");
      r_.currentLightmapEffect = nullptr;
    } else if (r_.currentLightmapEffect) {
      effect = r_.currentLightmapEffect;
    } else {
      effect = r_.effects[r_.GetOption("b") != 0 ? kLitLightmapSlot : kLightmapSlot];
      SelectByName(effect, LightmapTechnique(r_.GetOption("a")));
      r_.currentLightmapEffect = effect;
    }
  } else {
    if (!r_.effects[kParallaxSlot]) {
      std::string text;
      for (int part = 0; part < kParallaxEffectParts; ++part)
        if (const char* p = ParallaxEffectPart(part)) text += p;
      ID3DXEffect* made = nullptr;
      if (FAILED(D3DXCreateEffect(&dev_, text.c_str(), static_cast<UINT>(text.size()), &made, nullptr)) || !made)
        return false;
      r_.effects[kParallaxSlot] = made;
      r_.effectsCreated = 1;
    }
    if (!r_.currentSecondEffect) r_.SelectTechniques();
    effect = r_.currentSecondEffect;
    if (!effect) return false;
  }

  dev_.SetIndices(b_.indexBuffer, 0);
  const DeviceTransforms t(dev_);
  const bool lit = parallax || (r_.GetOption("b") != 0 && pass != kDepthOnlyPass);
  if (lit) {
    const bool noVariation = parallax && (b_.flags & MeshFlags::kDrawFlag20000);
    for (int k = 0; k < 3; ++k) {
      const int32_t slot = b_.lightIndices[k];
      const CLightSlot* light = slot >= 0 && slot < kLightSlotCount ? &r_.lights[slot] : nullptr;
      const CVector3 p = light ? light->position : CVector3{0, 0, 0};
      const float v = light && !noVariation ? light->parameter : 0;
      const D3DXVECTOR4 position{p.x, p.y, p.z, 0}, variation{v, v, v, 0};
      char name[16];
      std::snprintf(name, sizeof name, "vecLight%d", k + 1);
      effect->SetVector(name, &position);
      std::snprintf(name, sizeof name, "vecVar%d", k + 1);
      effect->SetVector(name, &variation);
    }
  }
  if (parallax) {
    const CVector3 c = t.Camera();
    const D3DXVECTOR4 eye{c.x, c.y, c.z, 0};
    effect->SetVector("Eye", &eye);
  }
  effect->SetMatrix("matWorld", &t.world);
  effect->SetMatrix("matViewProj", &t.viewProjection);

  int first, end;
  AlphaKinds(&first, &end);
  for (int kind = first; kind < end; ++kind) {
    for (const DrawRange& range : b_.drawRanges) {
      if (range.alpha != kind) continue;
      struct Param {
        const char* name;
        TextureId texture;
      };
      const Param params[6] = {{"tex", range.lightmap1},
                               {"lightmap", range.texture},
                               {"vectors", range.lightmap2},
                               {"bump", range.texture + r_.textureIdOffset},
                               {"displace", range.texture + r_.textureIdOffset2},
                               {"horizon", range.texture + r_.textureIdOffset3}};
      const int count = parallax ? 6 : 4;
      // Each texture goes through a stage and is read back, one reference in a holder.
      for (int k = 0; k < count; ++k) {
        IDirect3DTexture8* texture = nullptr;
        if (pass != kDepthOnlyPass && params[k].texture >= 0 && params[k].texture < kTextureSlotCount)
          texture = r_.GetDeviceTexture(params[k].texture);
        dev_.SetTexture(k, texture);
        r_.effectTextures[k] = nullptr;
        dev_.GetTexture(k, &r_.effectTextures[k]);
        effect->SetTexture(params[k].name, r_.effectTextures[k]);
      }
      effect->SetDword("transparent", kind != 0);
      EffectPasses(effect, RangeSpan(range));
      for (int k = 0; k < count; ++k) {
        if (r_.effectTextures[k]) r_.effectTextures[k]->Release();
        r_.effectTextures[k] = nullptr;
      }
    }
  }
  return true;
}

}  // namespace mesh_draw
