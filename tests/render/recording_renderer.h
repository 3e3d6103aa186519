// Client renderers over a device made directly on a backend (no window): AttachNewDevice gives a
// renderer the factory and device the device set-up would have made, and RecordingRenderer does so
// on the recording backend, so that tests see exactly the device calls the renderer makes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib3d/render/render.h"
#include "platform/gfx/backend.h"

// A windowed width x height X8R8G8B8 device with a D24X8 depth buffer on the backend selected now;
// false when the layer refuses it.
inline bool AttachNewDevice(CRenderer& renderer, int width, int height) {
  renderer.d3d = d3d8::Direct3DCreate8(d3d8::D3D_SDK_VERSION);
  if (!renderer.d3d) return false;
  d3d8::D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = static_cast<d3d8::UINT>(width);
  parameters.BackBufferHeight = static_cast<d3d8::UINT>(height);
  parameters.BackBufferFormat = d3d8::D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = d3d8::D3DSWAPEFFECT_FLIP;
  parameters.Windowed = d3d8::TRUE;
  parameters.EnableAutoDepthStencil = d3d8::TRUE;
  parameters.AutoDepthStencilFormat = d3d8::D3DFMT_D24X8;
  parameters.Flags = d3d8::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  renderer.presentParameters = parameters;
  if (renderer.d3d->CreateDevice(0, d3d8::D3DDEVTYPE_HAL, nullptr, d3d8::D3DCREATE_MIXED_VERTEXPROCESSING,
                                 &renderer.presentParameters, &renderer.device) != d3d8::D3D_OK) {
    return false;
  }
  renderer.adapter = 0;
  renderer.Width = width;
  renderer.Height = height;
  renderer.currentTarget = kTargetScreen;
  return true;
}

class RecordingRenderer {
 public:
  explicit RecordingRenderer(int width = 64, int height = 64) {
    d3d8::UseRecordingBackend(&log);
    renderer = std::make_unique<CRender>();
    AttachNewDevice(*renderer, width, height);
    log.Clear();
  }
  ~RecordingRenderer() {
    renderer->FreeVideo();
    renderer.reset();
  }

  // The calls since the last Calls() or Forget().
  std::vector<std::string> Calls() {
    std::vector<std::string> lines = log.Lines();
    log.Clear();
    return lines;
  }
  void Forget() { log.Clear(); }

  d3d8::RecordingLog log;
  std::unique_ptr<CRender> renderer;
};
