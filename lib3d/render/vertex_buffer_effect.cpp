// CVertexBuffer's own effect: the shader script compiled by the meta-shader compiler into effect
// text, the effect made from it, its parameters, its release, and its part in a device loss.
//
// The buffer draws with its effect (flag 0x4000) only while the effect exists: a creation that
// failed leaves the flag clear, also when ReadShader is called again.
#include <cstdlib>
#include <cstring>

#include "lib3d/render/renderer.h"
#include "lib3d/render/texture_manager.h"
#include "lib3d/render/vertex_buffer.h"
#include "lib3d/shader/shader_compiler.h"
#include "platform/gfx/d3dx8_effect.h"

using namespace d3d8;

namespace {

IDirect3DDevice8* DeviceOf(const CVertexBuffer& b) {
  if (b.device) return b.device;
  if (b.renderer && b.renderer->device) return b.renderer->device;
  return g_sharedDevice;
}

}  // namespace

const char* CVertexBuffer::ReadShader(const char* script) {
  if (program) return nullptr;
  if (!renderer) SetRenderer(g_sharedRenderer);
  const uint32_t caps = (g_capsMultitexture ? CAPS_MULTITEXTURE : 0) | (g_capsDot3 ? CAPS_DOT3 : 0) |
                        (g_capsPs14 ? CAPS_PS14 : 0);
  program = new CShaderCompiler;
  program->Reset();
  // A statement the compiler refused would be missing from the effect: the script is refused.
  if (!program->CompileScript(script ? script : "", caps | SHADER_TARGET_D3D8)) return "ERROR Compile Script";
  char* text = program->BuildEffectText(0);
  IDirect3DDevice8* dev = DeviceOf(*this);
  ID3DXEffect* made = nullptr;
  const HRESULT hr = dev && text ? D3DXCreateEffect(dev, text, static_cast<UINT>(std::strlen(text)), &made, nullptr)
                                 : D3DERR_INVALIDCALL;
  std::free(text);
  if (FAILED(hr)) return "ERROR Create Effect";
  if (!made) return "ERROR effect=NULL";
  effect = made;
  D3DXTECHNIQUE_DESC desc{};
  if (SUCCEEDED(effect->GetTechniqueDesc("T0", &desc))) {
    technique = EffectTechnique{desc.Name, desc.Index, desc.Passes};
    effect->SetTechnique(desc.Index);
  }
  flags |= MeshFlags::kOwnEffect;
  return nullptr;
}

void CVertexBuffer::ReleaseEffect() {
  if (effect) effect->Release();
  effect = nullptr;
  flags &= ~MeshFlags::kOwnEffect;
  for (IDirect3DBaseTexture8*& texture : effectTextures) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  effectTextureCount = 0;
  if (program) {
    program->FreeAll();
    delete program->defaultSymbol;
    program->defaultSymbol = nullptr;
    delete program;
    program = nullptr;
  }
}

void CVertexBuffer::SetViewProjParam(const char* name) {
  IDirect3DDevice8* dev = DeviceOf(*this);
  if (!effect || !dev) return;
  D3DXMATRIX view, projection, product;
  dev->GetTransform(D3DTS_VIEW, &view);
  dev->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixMultiply(&product, &view, &projection);
  effect->SetMatrix(name, &product);
}

void CVertexBuffer::SetWorldParam(const char* name) {
  IDirect3DDevice8* dev = DeviceOf(*this);
  if (!effect || !dev) return;
  D3DXMATRIX world;
  dev->GetTransform(D3DTS_WORLD, &world);
  effect->SetMatrix(name, &world);
}

void CVertexBuffer::SetVectorParam(const char* name, float x, float y, float z) {
  const D3DXVECTOR4 v{x, y, z, 0};
  if (effect) effect->SetVector(name, &v);
}

void CVertexBuffer::SetScalarParam(const char* name, float v) { SetVectorParam(name, v, v, v); }

// Takes stage 0's texture as the effect parameter's texture, keeping one reference in the next
// of the six slots the draw releases; a binding beyond the six is refused.
void CVertexBuffer::TakeStageTexture(const char* name) {
  IDirect3DDevice8* dev = DeviceOf(*this);
  IDirect3DBaseTexture8* texture = nullptr;
  dev->GetTexture(0, &texture);
  if (effectTextureCount >= kEffectTextureSlots) {
    if (texture) texture->Release();
  } else {
    effectTextures[effectTextureCount++] = texture;
    effect->SetTexture(name, texture);
  }
  if (renderer && renderer->currentTexture0 != kNoTexture) renderer->BindTexture(renderer->currentTexture0);
}

void CVertexBuffer::SetTextureParam(const char* name, int32_t id) {
  IDirect3DDevice8* dev = DeviceOf(*this);
  if (!effect || !dev || !renderer) return;
  if (id >= 0) {
    if (const CTexture* t = renderer->textures ? renderer->textures->GetTexture(id) : nullptr) {
      dev->SetTexture(0, renderer->GetDeviceTexture(id));
      const DWORD address = t->clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
      dev->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
      dev->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
      dev->SetTextureStageState(0, D3DTSS_MIPFILTER, t->mipmapped ? D3DTEXF_LINEAR : D3DTEXF_NONE);
    }
  } else if (renderer->renderTargetsEnabled && -id <= renderer->renderTargetCount && -id <= kRenderTargetSetCount) {
    // Render-target texture n is id -n, while render targets exist; other negative ids bind nothing.
    dev->SetTexture(0, renderer->renderTargetTexture[-id - 1]);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  }
  TakeStageTexture(name);
}

void CVertexBuffer::SetLightmapParam(const char* name, int32_t id) {
  IDirect3DDevice8* dev = DeviceOf(*this);
  if (!effect || !dev || !renderer) return;
  if (id >= 0) {
    const CTexture* t = renderer->lightmapTextures ? renderer->lightmapTextures->GetTexture(id) : nullptr;
    dev->SetTexture(0, t ? t->GetD3DTexture() : nullptr);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  TakeStageTexture(name);
}

void GpuBufferList::LoseEffects(IDirect3DDevice8* device) {
  for (CVertexBuffer* b : Buffers())
    if (b->device == device && (b->flags & MeshFlags::kOwnEffect) && b->effect) b->effect->OnLostDevice();
}

void GpuBufferList::ResetEffects(IDirect3DDevice8* device) {
  for (CVertexBuffer* b : Buffers())
    if (b->device == device && (b->flags & MeshFlags::kOwnEffect) && b->effect) {
      b->effect->OnResetDevice();
      b->effect->SetTechnique(b->technique.index);
    }
}
