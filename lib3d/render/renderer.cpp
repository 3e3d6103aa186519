// The renderer's construction and destruction, the parts of the frame that do not depend on
// device loss (clear, end of scene, present, viewport), texture lookups of other engine parts and
// the engine's small free functions.
#include "lib3d/render/renderer.h"

#include <cstdio>

#include "lib3d/render/device_calls.h"
#include "lib3d/render/texture_manager.h"
#include "platform/sys/files.h"

using namespace d3d8;
using namespace render_detail;

CRenderer* g_sharedRenderer = nullptr;
IDirect3DDevice8* g_sharedDevice = nullptr;
bool g_capsMultitexture = false;
bool g_capsDot3 = false;
bool g_capsPs14 = false;
bool g_hardwareVertexProcessing = false;

CRenderer::CRenderer() {
  SetDefaultOptions();
  view.SetIdentity();
  world.SetIdentity();
  projection.SetIdentity();
  textures = new CTextureManager;
  textures->Attach(this);
  lightmapTextures = new CTextureManager;
  lightmapTextures->Attach(this);
  renderTargetSize[0] = 128;
  for (int i = 1; i < kRenderTargetSetCount; ++i) renderTargetSize[i] = 256;
}

CRenderer::~CRenderer() {
  for (CVertexBuffer& buffer : internalBuffers) buffer.Release();
  delete textures;
  delete lightmapTextures;
  delete[] batch2D;
  if (g_sharedRenderer == this) g_sharedRenderer = nullptr;
}

void CRenderer::Clear() {
  if (!device) return;
  uint32_t targets = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  if (stencilPresent) targets |= D3DCLEAR_STENCIL;
  device->Clear(0, nullptr, targets, 0x00000000, 1.0f, 0);
  SetTSS(*this, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetTSS(*this, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetTSS(*this, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  SetTSS(*this, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  SetTSS(*this, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  SetTSS(*this, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  SetTSS(*this, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  SetTSS(*this, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetTSS(*this, 1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  SetTSS(*this, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  SetTSS(*this, 1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  SetTSS(*this, 1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// Textures keep no dirty rectangles in this engine, so the end of the scene has none to submit.
void CRenderer::EndScene() {
  Flush2D();
  if (!device) return;
  if (currentTarget != kTargetScreen) {
    currentTarget = kTargetScreen;
    device->SetRenderTarget(savedRenderTarget, savedDepthSurface);
    device->SetViewport(&mainViewport);
    ReleaseAndClear(savedRenderTarget);
    ReleaseAndClear(savedDepthSurface);
  }
  device->EndScene();
}

void CRenderer::Present() {
  if (device) device->Present(nullptr, nullptr, nullptr, nullptr);
}

void CRenderer::InitViewport() {
  if (!device) return;
  D3DVIEWPORT8 full{};
  full.X = 0;
  full.Y = 0;
  full.Width = static_cast<uint32_t>(Width);
  full.Height = static_cast<uint32_t>(Height);
  full.MinZ = 0.0f;
  full.MaxZ = 1.0f;
  device->SetViewport(&full);
  device->GetViewport(&viewport);
}

IDirect3DTexture8* CRenderer::GetDeviceTexture(TextureId id) {
  const CTexture* record = textures->GetTexture(id);
  return record ? record->GetD3DTexture() : nullptr;
}

void CRenderer::SetTextureGroup(const char* group) { textures->SetGroup(group); }

void CRenderer::FreeLightmaps() {
  for (CLinkedList<CLightmapRecord>::Node* node = lightmaps.Head(); node; node = node->next) {
    delete[] node->value.buffers[0];
    delete[] node->value.buffers[1];
  }
  lightmaps.Clear();
  lightmapTextures->Destroy();
}

void SetSharedDevice(IDirect3DDevice8* device) {
  if (!g_sharedDevice) g_sharedDevice = device;
}

// The log's switch is never turned on in this system, so the log writes nothing.
void EngineLog(const char*) {}

int FileExists(const char* path) {
  FILE* file = path ? SysOpenFile(path, "rb") : nullptr;
  if (!file) return 0;
  std::fclose(file);
  return 1;
}
