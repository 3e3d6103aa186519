// The renderer's texture operations over its main texture manager: creation with the options in
// force, binding to stage 0 or 1 with the stage's sampler states, release, and the materials
// made on demand for texture slots.
#include <new>

#include "lib3d/render/device_calls.h"
#include "lib3d/render/renderer.h"
#include "lib3d/render/texture_manager.h"

using namespace d3d8;
using namespace render_detail;

namespace {

// Render-target texture -id, or null when -id names no set that exists now.
IDirect3DTexture8* RenderTargetTexture(CRenderer& r, TextureId id) {
  const int set = -id;
  if (!r.renderTargetsEnabled || set < 1 || set > r.renderTargetCount || set > kRenderTargetSetCount) return nullptr;
  return r.renderTargetTexture[set - 1];
}

void BindOnStage(CRenderer& r, uint32_t stage, TextureId id) {
  if (id < 0) {
    IDirect3DTexture8* target = RenderTargetTexture(r, id);
    SetStageTexture(r, stage, target);
    if (target) {
      SetTSS(r, stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
      SetTSS(r, stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
      SetTSS(r, stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
      SetTSS(r, stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
      SetTSS(r, stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    }
    return;
  }
  const CTexture* record = r.textures->GetTexture(id);
  if (!record) {
    SetStageTexture(r, stage, nullptr);
    return;
  }
  SetStageTexture(r, stage, record->GetD3DTexture());
  const uint32_t address = record->clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  SetTSS(r, stage, D3DTSS_ADDRESSU, address);
  SetTSS(r, stage, D3DTSS_ADDRESSV, address);
  const bool linearMips = record->mipmapped && r.GetOption(OptionName::kLinearMipFilter);
  SetTSS(r, stage, D3DTSS_MIPFILTER, linearMips ? D3DTEXF_LINEAR : D3DTEXF_NONE);
}

}  // namespace

TextureId CRenderer::CreateTexture(int size, const uint8_t* rgba, int sourceSize, int flags) {
  if (GetOption(OptionName::kMipmapNewTextures)) flags |= kTextureMipmaps;
  if (GetOption(OptionName::kClampNewTextures)) flags |= kTextureClamp;
  const int largest = GetOption(OptionName::kLargestTextureEdge);
  if (size > largest) size = largest;
  return textures->AddTexture(size, size, rgba, sourceSize, sourceSize, flags);
}

void CRenderer::BindTexture(TextureId id) {
  if (id != currentTexture0) Flush2D();
  BindOnStage(*this, 0, id);
  currentTexture0 = id;
}

void CRenderer::BindTextureStage1(TextureId id) {
  BindOnStage(*this, 1, id);
  currentTexture1 = id;
}

void CRenderer::ReleaseTexture(TextureId id) { textures->ReleaseSlot(id); }

void CRenderer::ReleaseAllTextures() { textures->ReleaseGroup(); }

bool CRenderer::IsTextureValid(TextureId id) { return textures->IsUsed(id); }

CMaterial* CRenderer::GetMaterial(TextureId id) {
  CTexture* record = textures->GetTexture(id);
  if (!record) return nullptr;
  if (!record->material) record->material = new (std::nothrow) CMaterial;
  return record->material;
}
