// Device set-up in a window or full screen, the frame begin with its device-loss handling, and
// the release of everything made on the device. The window is an SDL 1.2 video surface opened
// through the device layer's window code.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "lib3d/render/device_calls.h"
#include "lib3d/render/effect_slots.h"
#include "lib3d/render/mesh_buffers.h"
#include "lib3d/render/renderer.h"
#include "lib3d/render/texture_manager.h"
#include "platform/gfx/window.h"

using namespace d3d8;
using namespace render_detail;

namespace {

constexpr uint32_t kInternalBufferFlags[4] = {0x3, 0x83, 0x87, 0x687};
constexpr int kInternalBufferOrder[4] = {1, 2, 0, 3};
constexpr int kInternalBufferRoom = 20000;
constexpr int kInternalTextureSide = 16;

struct Size {
  int width = 0;
  int height = 0;
};

// The requested size when it is listed; otherwise the best listed size, where a size replaces
// the best so far when its width is at most the requested width and it is wider or taller.
Size ExactOrBest(const std::vector<Size>& listed, int width, int height) {
  Size best;
  for (const Size& mode : listed) {
    if (mode.width == width && mode.height == height) return mode;
  }
  for (const Size& mode : listed) {
    if (mode.width <= width && (mode.width > best.width || mode.height > best.height)) best = mode;
  }
  return best;
}

bool DepthMatches(IDirect3D8* d3d, UINT adapter, D3DFORMAT adapterFormat, D3DFORMAT targetFormat,
                  D3DFORMAT depthFormat) {
  return d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, adapterFormat, targetFormat, depthFormat) == D3D_OK;
}

// The first of the candidates that matches, or the last candidate when none does.
D3DFORMAT FirstMatchingDepth(IDirect3D8* d3d, UINT adapter, D3DFORMAT adapterFormat, D3DFORMAT targetFormat,
                             std::initializer_list<D3DFORMAT> candidates, bool* found) {
  D3DFORMAT last = D3DFMT_UNKNOWN;
  for (D3DFORMAT candidate : candidates) {
    last = candidate;
    if (DepthMatches(d3d, adapter, adapterFormat, targetFormat, candidate)) {
      if (found) *found = true;
      return candidate;
    }
  }
  if (found) *found = false;
  return last;
}

void ReleaseRenderTargetSets(CRenderer& r) {
  for (int i = 0; i < kRenderTargetSetCount; ++i) {
    ReleaseAndClear(r.renderTargetSurface[i]);
    ReleaseAndClear(r.renderTargetDepth[i]);
    ReleaseAndClear(r.renderTargetTexture[i]);
  }
}

void LimitRenderTargetSizes(CRenderer& r) {
  const int32_t largest = r.GetOption(OptionName::kLargestTextureEdge);
  for (int32_t& side : r.renderTargetSize) {
    if (side > largest) side = largest;
  }
}

// One render-target set: a square texture of the set's size, its level-0 surface and a depth
// surface. False when any of them cannot be made.
bool CreateRenderTargetSet(CRenderer& r, int set, D3DFORMAT depthFormat) {
  const UINT side = static_cast<UINT>(r.renderTargetSize[set]);
  r.renderTargetViewport[set] = D3DVIEWPORT8{0, 0, side, side, 0.0f, 1.0f};
  if (r.device->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, r.renderTargetFormat, D3DPOOL_DEFAULT,
                              &r.renderTargetTexture[set]) != D3D_OK) {
    r.renderTargetTexture[set] = nullptr;
    return false;
  }
  if (r.renderTargetTexture[set]->GetSurfaceLevel(0, &r.renderTargetSurface[set]) != D3D_OK) {
    r.renderTargetSurface[set] = nullptr;
    return false;
  }
  if (r.device->CreateDepthStencilSurface(side, side, depthFormat, D3DMULTISAMPLE_NONE,
                                          &r.renderTargetDepth[set]) != D3D_OK) {
    r.renderTargetDepth[set] = nullptr;
    return false;
  }
  return true;
}

// The render-target sets of the set-up: a format the adapter accepts, then every set; any failure
// turns render targets off and releases what was made.
void SetUpRenderTargets(CRenderer& r, D3DFORMAT adapterFormat) {
  if (!r.renderTargetsEnabled) return;
  bool formatFound = false;
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8}) {
    if (r.d3d->CheckDeviceFormat(static_cast<UINT>(r.adapter), D3DDEVTYPE_HAL, adapterFormat,
                                 D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format) == D3D_OK) {
      r.renderTargetFormat = format;
      formatFound = true;
      break;
    }
  }
  if (!formatFound) r.renderTargetsEnabled = 0;
  const int count = r.renderTargetCount < kRenderTargetSetCount ? r.renderTargetCount : kRenderTargetSetCount;
  for (int set = 0; formatFound && set < count; ++set) {
    r.renderTargetTexture[set] = nullptr;
    r.renderTargetSurface[set] = nullptr;
    r.renderTargetDepth[set] = nullptr;
    bool depthFound = false;
    r.renderTargetDepthFormat =
        FirstMatchingDepth(r.d3d, static_cast<UINT>(r.adapter), adapterFormat, r.renderTargetFormat,
                           {D3DFMT_D24S8, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16}, &depthFound);
    if (!depthFound || !CreateRenderTargetSet(r, set, r.renderTargetDepthFormat)) r.renderTargetsEnabled = 0;
  }
  if (!r.renderTargetsEnabled) ReleaseRenderTargetSets(r);
}

// First set-up only: the factory and the adapter, the first one whose HAL device takes the colour
// mode's format when there are several (adapter 0 when none does).
bool CreateFactory(CRenderer& r) {
  r.d3d = Direct3DCreate8(D3D_SDK_VERSION);
  if (!r.d3d) return false;
  r.adapter = 0;
  const UINT adapters = r.d3d->GetAdapterCount();
  if (adapters < 2) return true;
  const std::vector<D3DFORMAT> formats = r.colourMode == 1 ? std::vector<D3DFORMAT>{D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}
                                                           : std::vector<D3DFORMAT>{D3DFMT_X8R8G8B8};
  for (UINT i = 0; i < adapters; ++i) {
    for (D3DFORMAT format : formats) {
      if (r.d3d->CheckDeviceType(i, D3DDEVTYPE_HAL, format, format, FALSE) == D3D_OK) {
        r.adapter = static_cast<int32_t>(i);
        return true;
      }
    }
  }
  return true;
}

// Vertex processing from the option that allows hardware vertices and the vertex-shader version;
// notes the choice in its option.
DWORD ChooseVertexProcessing(CRenderer& r, const D3DCAPS8& caps, DWORD hardwareMode) {
  if (r.GetOption(OptionName::kHardwareVerticesAllowed) == 0) {
    *r.OptionRef(OptionName::kHardwareVerticesChosen) = 0;
    return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  }
  *r.OptionRef(OptionName::kHardwareVerticesChosen) = 1;
  // The major version byte below 1.1 as a number: below 1.
  if (((caps.VertexShaderVersion >> 8) & 0xFF) < 1) {
    *r.OptionRef(OptionName::kHardwareVerticesChosen) = 0;
    return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  }
  return hardwareMode;
}

void RecordCapabilities(CRenderer& r, const D3DCAPS8& caps) {
  *r.OptionRef(OptionName::kLargestTextureEdge) = static_cast<int32_t>(caps.MaxTextureWidth);
  g_capsMultitexture = caps.MaxSimultaneousTextures > 1;
  g_capsDot3 = (caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3) != 0;
  g_capsPs14 = caps.PixelShaderVersion == D3DPS_VERSION(1, 4);
}

// HAL with the chosen vertex processing, then the reference device with software processing.
bool CreateDevice(CRenderer& r, DWORD vertexProcessing) {
  const UINT adapter = static_cast<UINT>(r.adapter);
  HWND window = static_cast<HWND>(r.windowHandle);
  if (r.d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, window, vertexProcessing | D3DCREATE_FPU_PRESERVE,
                          &r.presentParameters, &r.device) == D3D_OK) {
    g_hardwareVertexProcessing = vertexProcessing != D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    return true;
  }
  r.device = nullptr;
  if (r.d3d->CreateDevice(adapter, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                          &r.presentParameters, &r.device) == D3D_OK) {
    g_hardwareVertexProcessing = false;
    return true;
  }
  r.device = nullptr;
  return false;
}

void AfterNewDevice(CRenderer& r) {
  SetSharedDevice(r.device);
  if (r.device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                   D3DPOOL_MANAGED, &r.faceVertexBuffer) != D3D_OK) {
    r.faceVertexBuffer = nullptr;
  }
  if (r.device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED,
                                   &r.shadowVertexBuffer) != D3D_OK) {
    r.shadowVertexBuffer = nullptr;
  }
  r.InitDeviceResources();
  for (uint8_t& set : r.lightSet) set = 0;
}

// The existing device moves to the new present parameters: everything in the default pool is
// released first and made again afterwards, and the lights are given back.
void ResetExistingDevice(CRenderer& r) {
  LoseMeshBufferEffects(r.device);
  if (g_hardwareVertexProcessing) ReleaseMeshBufferDeviceObjects(r.device);
  ReleaseAndClear(r.backBuffer);
  if (r.renderTargetsEnabled) ReleaseRenderTargetSets(r);
  ReleaseReducedLayer(r);
  LoseBuiltinEffects(r);
  r.device->Reset(&r.presentParameters);
  if (g_hardwareVertexProcessing) RestoreMeshBufferDeviceObjects(r.device);
  ResetMeshBufferEffects(r.device);
  ResetBuiltinEffects(r);
  r.RestoreLights();
}

// Step shared by both set-ups once the device exists.
int FinishSetUp(CRenderer& r, D3DFORMAT adapterFormat) {
  SetUpRenderTargets(r, adapterFormat);
  r.device->GetViewport(&r.viewport);
  if (r.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &r.backBuffer) != D3D_OK) r.backBuffer = nullptr;
  r.SetState(RS_LIGHTING, 0);
  r.SetState(RS_FILTER, 84);
  r.SetState(RS_FILTER, 85);
  r.currentTarget = kTargetScreen;
  return 1;
}

}  // namespace

int CRenderer::InitDeviceWindowed(int width, int height, int mode) {
  if (!g_sharedRenderer) g_sharedRenderer = this;
  const int depth = mode == 1 ? 16 : 24;
  colourMode = mode == 1 ? 1 : 2;
  if (!gfx::OpenWindow(width, height, depth, false, stencilPresent != 0)) return 0;
  windowHandle = nullptr;  // the device layer needs no window handle
  Width = width;
  Height = height;

  if (adapter == -1 && !CreateFactory(*this)) return 0;

  presentParameters = D3DPRESENT_PARAMETERS{};
  presentParameters.Windowed = TRUE;
  presentParameters.EnableAutoDepthStencil = TRUE;
  presentParameters.SwapEffect = D3DSWAPEFFECT_FLIP;
  D3DDISPLAYMODE display{};
  if (d3d->GetAdapterDisplayMode(0, &display) != D3D_OK) return 0;
  displayFormat = display.Format;
  presentParameters.BackBufferFormat = display.Format;

  bool stencilMatched = stencilPresent && DepthMatches(d3d, 0, displayFormat, displayFormat, D3DFMT_D24S8);
  if (stencilMatched) {
    presentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  } else {
    stencilPresent = 0;
    presentParameters.AutoDepthStencilFormat =
        FirstMatchingDepth(d3d, 0, displayFormat, displayFormat, {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16}, nullptr);
  }
  presentParameters.BackBufferWidth = static_cast<UINT>(width);
  presentParameters.BackBufferHeight = static_cast<UINT>(height);
  presentParameters.BackBufferCount = 1;
  presentParameters.hDeviceWindow = static_cast<HWND>(windowHandle);
  presentParameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  presentParameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

  if (!device) {
    textures->Destroy();
    d3d->GetDeviceCaps(static_cast<UINT>(adapter), D3DDEVTYPE_HAL, &caps);
    RecordCapabilities(*this, caps);
    const DWORD processing = ChooseVertexProcessing(*this, caps, D3DCREATE_MIXED_VERTEXPROCESSING);
    *OptionRef(OptionName::kMipmapBiasSupported) = (caps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) ? 1 : 0;
    if (!CreateDevice(*this, processing)) return 0;
    AfterNewDevice(*this);
  } else {
    ResetExistingDevice(*this);
  }
  return FinishSetUp(*this, presentParameters.BackBufferFormat);
}

int CRenderer::InitDeviceFullscreen(int width, int height, int mode) {
  if (!g_sharedRenderer) g_sharedRenderer = this;
  const int depth = mode == 1 ? 16 : 24;
  colourMode = mode == 1 ? 1 : 2;

  bool anySize = false;
  std::vector<Size> windowModes;
  for (const gfx::VideoSize& listed : gfx::ListFullscreenModes(&anySize)) {
    windowModes.push_back(Size{listed.width, listed.height});
  }
  const Size windowSize = anySize ? Size{width, height} : ExactOrBest(windowModes, width, height);
  if (!gfx::OpenWindow(windowSize.width, windowSize.height, depth, true, stencilPresent != 0)) return 0;
  windowHandle = nullptr;
  for (CLightSlot& light : lights) light.enabled = 0;

  if (adapter == -1 && !CreateFactory(*this)) return 0;

  std::vector<Size> adapterModes;
  const UINT modeCount = d3d->GetAdapterModeCount(0);
  for (UINT i = 0; i < modeCount; ++i) {
    D3DDISPLAYMODE listed{};
    if (d3d->EnumAdapterModes(0, i, &listed) == D3D_OK) {
      adapterModes.push_back(Size{static_cast<int>(listed.Width), static_cast<int>(listed.Height)});
    }
  }
  const Size screen = ExactOrBest(adapterModes, width, height);
  Width = screen.width;
  Height = screen.height;

  const UINT chosenAdapter = static_cast<UINT>(adapter);
  if (colourMode == 1) {
    backBufferFormat16 =
        d3d->CheckDeviceType(chosenAdapter, D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE) == D3D_OK
            ? D3DFMT_R5G6B5
            : D3DFMT_X1R5G5B5;
    bool found = false;
    if (stencilPresent) {
      depthFormat16 = FirstMatchingDepth(d3d, chosenAdapter, backBufferFormat16, backBufferFormat16,
                                         {D3DFMT_D24S8, D3DFMT_D15S1}, &found);
    }
    if (!found) {
      stencilPresent = 0;
      depthFormat16 = FirstMatchingDepth(d3d, chosenAdapter, backBufferFormat16, backBufferFormat16,
                                         {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32}, nullptr);
    }
  } else {
    backBufferFormat24 = D3DFMT_X8R8G8B8;
    if (stencilPresent &&
        DepthMatches(d3d, chosenAdapter, backBufferFormat24, backBufferFormat24, D3DFMT_D24S8)) {
      depthFormat24 = D3DFMT_D24S8;
    } else {
      stencilPresent = 0;
      depthFormat24 = FirstMatchingDepth(d3d, chosenAdapter, backBufferFormat24, backBufferFormat24,
                                         {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16}, nullptr);
    }
  }

  presentParameters = D3DPRESENT_PARAMETERS{};
  presentParameters.Windowed = FALSE;
  presentParameters.SwapEffect = D3DSWAPEFFECT_FLIP;
  presentParameters.EnableAutoDepthStencil = TRUE;
  presentParameters.BackBufferFormat = colourMode == 1 ? backBufferFormat16 : backBufferFormat24;
  presentParameters.AutoDepthStencilFormat = colourMode == 1 ? depthFormat16 : depthFormat24;
  presentParameters.BackBufferWidth = static_cast<UINT>(Width);
  presentParameters.BackBufferHeight = static_cast<UINT>(Height);
  presentParameters.BackBufferCount = 1;
  presentParameters.hDeviceWindow = static_cast<HWND>(windowHandle);
  presentParameters.FullScreen_RefreshRateInHz = 0;
  presentParameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  switch (GetOption(OptionName::kPresentInterval)) {
    case kPresentEveryBlank: presentParameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE; break;
    case kPresentEverySecondBlank: presentParameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_TWO; break;
    case kPresentEveryThirdBlank: presentParameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_THREE; break;
    default: presentParameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE; break;
  }
  viewport = D3DVIEWPORT8{0, 0, static_cast<DWORD>(Width), static_cast<DWORD>(Height), 0.0f, 1.0f};
  displayFormat = presentParameters.BackBufferFormat;

  if (!device) {
    textures->Destroy();
    D3DCAPS8 deviceCaps{};
    d3d->GetDeviceCaps(chosenAdapter, D3DDEVTYPE_HAL, &deviceCaps);
    RecordCapabilities(*this, deviceCaps);
    const DWORD processing = ChooseVertexProcessing(*this, deviceCaps, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    *OptionRef(OptionName::kMipmapBiasSupported) = (deviceCaps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) ? 1 : 0;
    if (!CreateDevice(*this, processing)) {
      ReleaseAndClear(d3d);
      adapter = -1;
      return 0;
    }
    AfterNewDevice(*this);
  } else {
    ResetExistingDevice(*this);
  }
  LimitRenderTargetSizes(*this);
  return FinishSetUp(*this, presentParameters.BackBufferFormat);
}

void CRenderer::InitDeviceResources() {
  if (!renderTargetSizesSet) {
    renderTargetSize[0] = internalTextureSize / 2;
    for (int i = 1; i < kRenderTargetSetCount; ++i) renderTargetSize[i] = internalTextureSize;
    renderTargetSizesSet = 1;
  }
  LimitRenderTargetSizes(*this);
  CreateInternalMeshBuffers(*this, kInternalBufferFlags, kInternalBufferOrder, kInternalBufferRoom);

  if (!device) return;
  for (int which = 0; which < 2; ++which) {
    IDirect3DTexture8*& texture = which == 0 ? blackTexture : whiteTexture;
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A4R4G4B4}) {
      if (device->CreateTexture(kInternalTextureSide, kInternalTextureSide, 1, 0, format, D3DPOOL_MANAGED,
                                &texture) == D3D_OK) {
        break;
      }
      texture = nullptr;
    }
    if (!texture) continue;
    D3DLOCKED_RECT locked{};
    if (texture->LockRect(0, &locked, nullptr, 0) == D3D_OK && locked.pBits) {
      for (int row = 0; row < kInternalTextureSide; ++row) {
        std::memset(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, which == 0 ? 0x00 : 0xFF,
                    kInternalTextureSide * 2);
      }
      texture->UnlockRect(0);
    }
  }
}

void CRenderer::FreeInternalResources() {
  ReleaseInternalMeshBuffers(*this);
  ReleaseAndClear(blackTexture);
  ReleaseAndClear(whiteTexture);
}

bool CRenderer::BeginScene() {
  verticesDrawn = 0;
  trianglesDrawn = 0;
  if (!device) return false;
  const HRESULT level = device->TestCooperativeLevel();
  if (level == D3D_OK) {
    device->BeginScene();
    return true;
  }
  if (level != D3DERR_DEVICENOTRESET) return false;

  LoseBuiltinEffects(*this);
  LoseMeshBufferEffects(device);
  if (tweenDeclaration) {
    device->DeleteVertexShader(tweenDeclaration);
    tweenDeclaration = 0;
  }
  if (g_hardwareVertexProcessing) ReleaseMeshBufferDeviceObjects(device);
  ReleaseAndClear(backBuffer);
  if (renderTargetsEnabled) ReleaseRenderTargetSets(*this);
  ReleaseReducedLayer(*this);

  device->Reset(&presentParameters);

  ResetBuiltinEffects(*this);
  if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer) != D3D_OK) backBuffer = nullptr;
  SetState(RS_LIGHTING, 0);
  SetTSS(*this, 0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  SetTSS(*this, 0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  if (g_hardwareVertexProcessing) RestoreMeshBufferDeviceObjects(device);
  ResetMeshBufferEffects(device);

  if (renderTargetsEnabled) {
    const int count = renderTargetCount < kRenderTargetSetCount ? renderTargetCount : kRenderTargetSetCount;
    for (int set = 0; set < count; ++set) CreateRenderTargetSet(*this, set, renderTargetDepthFormat);
    for (int set = 0; set < count; ++set) {
      SetState(RS_PASS, static_cast<uint32_t>(38 + set));
      SetState(RS_DEPTH, 1);
      Clear();
    }
    SetState(RS_PASS, kTargetScreen);
  }
  RestoreLights();
  return false;
}

void CRenderer::FreeVideo() {
  FreeInternalResources();
  ReleaseAllMeshBufferDeviceObjects(device);
  ReleaseBuiltinEffects(*this);
  FreeLightmaps();
  ReleaseAllTextures();
  ReleaseAndClear(faceVertexBuffer);
  ReleaseAndClear(shadowVertexBuffer);
  ReleaseAndClear(backBuffer);
  ReleaseAndClear(savedRenderTarget);
  ReleaseAndClear(savedDepthSurface);
  ReleaseRenderTargetSets(*this);
  ReleaseReducedLayer(*this);
  if (device && tweenDeclaration) device->DeleteVertexShader(tweenDeclaration);
  tweenDeclaration = 0;
  if (g_sharedDevice == device) g_sharedDevice = nullptr;
  ReleaseAndClear(device);
  ReleaseAndClear(d3d);
  adapter = -1;
}
