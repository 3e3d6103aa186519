// Which backend the next Direct3DCreate8 uses, the recording log with its fault injection, and the
// device-loss hook. The recording backend keeps the whole state cache and every CPU copy, so Get*
// calls and lock read-backs work as on the OpenGL backend; it draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/d3d8.h"

namespace d3d8 {

// One device call as the recording backend saw it.
//   text: "Name(arg, arg, ...)" with enum values by their constant name without prefix
//     ("SetRenderState(ZFUNC, LESSEQUAL)", "SetTextureStageState(0, COLORARG1, TEXTURE)"),
//     booleans and counts in decimal ("SetRenderState(ZENABLE, 1)"), colours as 0xAARRGGBB,
//     float states as %g, matrices as [_11 _12 _13 _14 | _21 ... | ... _44] with %g, objects by
//     kind and creation number ("tex#3", "vb#1", "ib#2", "surf#4", "dev#1"; "null").
//     Methods of resources read "tex#3.LockRect(0, 0)", "surf#1.Release() -> 0" (AddRef and Release
//     show the count left). A creation call ends in " -> <object>"; any call that fails ends in
//     " -> <result name>"; TestCooperativeLevel and Reset always show their result (" -> D3D_OK").
//   data: the bytes a call passed by pointer (DrawPrimitiveUP's vertices, a constant block), else empty.
struct RecordedCall {
  std::string text;
  std::vector<uint8_t> data;
};

class RecordingLog {
 public:
  std::vector<RecordedCall> calls;

  // TestCooperativeLevel answers these results in order (one per call), then answers from the
  // device's own state. A scripted DEVICELOST or DEVICENOTRESET makes the device lost (Present
  // fails, Reset is needed) exactly as LoseDevice does.
  std::vector<HRESULT> cooperativeScript;
  // "Lost for n calls, then not reset": DEVICELOST n times, then DEVICENOTRESET until Reset succeeds.
  void ScriptLoss(int lostCalls);

  // The k-th call (1-based, counted from UseRecordingBackend or Clear) of each of these fails; 0: none fails.
  int failCreateDeviceAt = 0;        // D3DERR_NOTAVAILABLE
  int failCreateTextureAt = 0;       // D3DERR_OUTOFVIDEOMEMORY
  int failCreateVertexBufferAt = 0;  // D3DERR_OUTOFVIDEOMEMORY
  int failCreateIndexBufferAt = 0;   // D3DERR_OUTOFVIDEOMEMORY
  int createDeviceCalls = 0, createTextureCalls = 0, createVertexBufferCalls = 0,
      createIndexBufferCalls = 0;

  // What the factory reports of its one adapter: the desktop mode, and the full-screen modes
  // (empty: 640×480, 800×600 and 1024×768, all X8R8G8B8).
  D3DDISPLAYMODE desktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
  std::vector<D3DDISPLAYMODE> adapterModes;

  // The texts of the calls, optionally only those that start with prefix.
  std::vector<std::string> Lines(const std::string& prefix = "") const;
  // Calls and counters forgotten; the fault settings stay.
  void Clear();
};

// Later Direct3DCreate8 calls make objects that log into log (not owned; it must outlive them).
void UseRecordingBackend(RecordingLog* log);
// Later Direct3DCreate8 calls draw through OpenGL on whatever GL context is current.
void UseOpenGLBackend();

// Device loss as a test or the window code triggers it: TestCooperativeLevel answers DEVICELOST
// for lostReports calls, then DEVICENOTRESET until Reset succeeds.
void LoseDevice(IDirect3DDevice8* device, int lostReports);

}  // namespace d3d8
