// One device of the recording backend for the whole fuzzing process: every input runs against
// it, nothing is drawn, and the calls it logs are forgotten after each input so the log stays
// small. The targets release whatever they made on it before the next input.
#pragma once

#include <cstdlib>
#include <cstring>

#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "tests/gfx/windowed_parameters.h"

namespace fuzz {

inline d3d8::RecordingLog& DeviceLog() {
  static d3d8::RecordingLog log;
  return log;
}

// The number of live device objects when only the factory and the device exist; an input that
// leaves more behind leaked something.
inline int& BaselineObjects() {
  static int count = 0;
  return count;
}

inline d3d8::IDirect3DDevice8* RecordingDevice() {
  static d3d8::IDirect3DDevice8* device = [] {
    d3d8::UseRecordingBackend(&DeviceLog());
    d3d8::IDirect3D8* d3d = d3d8::Direct3DCreate8(d3d8::D3D_SDK_VERSION);
    if (!d3d) std::abort();
    d3d8::D3DPRESENT_PARAMETERS p = gfxtest::WindowedParameters(64, 64, true);
    d3d8::IDirect3DDevice8* made = nullptr;
    if (d3d->CreateDevice(0, d3d8::D3DDEVTYPE_HAL, nullptr, d3d8::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &made) !=
        d3d8::D3D_OK)
      std::abort();
    BaselineObjects() = d3d8::LiveObjectCount();
    return made;
  }();
  return device;
}

// After an input: the log forgotten, and an abort when objects made during the input are alive.
inline void EndInput() {
  DeviceLog().Clear();
  if (d3d8::LiveObjectCount() != BaselineObjects()) std::abort();
}

}  // namespace fuzz
