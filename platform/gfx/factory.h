// The IDirect3D8 factory: one adapter, the formats the layer accepts, the capabilities it reports,
// and device creation on the selected backend.
#pragma once

#include <memory>

#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/object_base.h"
#include "platform/gfx/render_backend.h"

namespace d3d8 {

// The capabilities every device of this layer reports.
void FillCaps(D3DCAPS8* caps, D3DDEVTYPE type);
bool IsBackBufferFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
bool IsTextureFormat(D3DFORMAT format);

class FactoryObject final : public IDirect3D8, public ObjectBase {
 public:
  FactoryObject(RecordingLog* log, bool openGL);
  ULONG AddRef() override;
  ULONG Release() override;
  UINT GetAdapterCount() override;
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                 D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behaviourFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;

  // The desktop mode and the full-screen modes of the one adapter.
  D3DDISPLAYMODE DesktopMode() const;
  void Log(const std::string& text);

 private:
  ~FactoryObject() override;
  std::vector<D3DDISPLAYMODE> Modes() const;
  HRESULT Result(const std::string& call, HRESULT hr);
  RecordingLog* log_;
  bool openGL_;
};

}  // namespace d3d8
