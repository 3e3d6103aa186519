// Client renderers over a device made directly on a backend (no window): AttachNewDevice gives a
// renderer the factory and device the device set-up would have made, and RecordingRenderer does so
// on the recording backend, so that tests see exactly the device calls the renderer makes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib3d/render/render.h"
#include "platform/gfx/backend.h"
#include "tests/gfx/windowed_parameters.h"

// A windowed width x height X8R8G8B8 device with a D24X8 depth buffer on the backend selected now;
// false when the layer refuses it.
inline bool AttachNewDevice(CRenderer& renderer, int width, int height) {
  renderer.d3d = d3d8::Direct3DCreate8(d3d8::D3D_SDK_VERSION);
  if (!renderer.d3d) return false;
  renderer.presentParameters =
      gfxtest::WindowedParameters(static_cast<unsigned>(width), static_cast<unsigned>(height));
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
