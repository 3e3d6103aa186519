// The factory object, the capabilities and formats of the one adapter, and backend selection.
#include "platform/gfx/factory.h"

#include <cstring>

#include "platform/gfx/call_text.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gl_backend.h"
#include "platform/gfx/null_backend.h"
#include "platform/gfx/window.h"

namespace d3d8 {
namespace {

// Answers what the one adapter can do and creates devices on OpenGL or, when a call log is
// selected, on the null backend. The selection functions set this pointer, Direct3DCreate8 passes
// it to each new factory, and the factory hands it to its devices, so an existing factory keeps
// the choice it was made with. The log belongs to the caller and must outlive the factories that
// hold it. Queries build the text of the call first and log it with the outcome, so refused calls
// are recorded too. CreateDevice and the queries share the format predicates, which keeps their
// answers in step.
RecordingLog* g_log = nullptr;  // null: OpenGL

}  // namespace

// Clears the whole structure first, so a capability not assigned below reads as zero.
void FillCaps(D3DCAPS8* c, D3DDEVTYPE type) {
  std::memset(c, 0, sizeof *c);
  c->DeviceType = type;
  c->AdapterOrdinal = 0;
  c->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c->RasterCaps = D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZBIAS;
  c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;
  c->SrcBlendCaps = c->DestBlendCaps = 0x3FF;
  c->MaxTextureWidth = c->MaxTextureHeight = 2048;
  c->MaxTextureAspectRatio = 2048;
  c->StencilCaps = 0xFF;
  c->FVFCaps = 8;
  // The flag of an operation is bit (op - 1): D3DTOP_MODULATE is 4, so its flag is 8.
  c->TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                     D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                     D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
                     D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                     D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_DOTPRODUCT3;
  // The OpenGL backend's kUnits has to agree with this count, since it limits fixed-function draws
  // to that many stages.
  c->MaxTextureBlendStages = 4;
  c->MaxSimultaneousTextures = 4;
  c->MaxActiveLights = 8;
  c->MaxUserClipPlanes = 0;
  c->MaxPrimitiveCount = 0xFFFFF;
  c->MaxVertexIndex = 0xFFFFFF;
  c->MaxStreams = 4;
  c->MaxStreamStride = 1024;
  c->VertexShaderVersion = D3DVS_VERSION(1, 1);
  c->MaxVertexShaderConst = kVertexShaderConstantCount;
  // ps.1.4 programs run as ARB fragment programs (shader_translate.h).
  c->PixelShaderVersion = D3DPS_VERSION(1, 4);
  c->MaxPixelShaderValue = 8.0f;
}

bool IsBackBufferFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8; }

bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D24S8 || f == D3DFMT_D24X8 || f == D3DFMT_D16 || f == D3DFMT_D32;
}

// A format is accepted as soon as FormatBytesPerPixel gives a size for it, so teaching that
// function a new format also widens what CheckDeviceFormat reports.
bool IsTextureFormat(D3DFORMAT f) { return FormatBytesPerPixel(f) != 0; }

FactoryObject::FactoryObject(RecordingLog* log, bool openGL) : ObjectBase('f'), log_(log), openGL_(openGL) {}

FactoryObject::~FactoryObject() = default;

// Does nothing without a log, so callers need no check of their own.
void FactoryObject::Log(const std::string& text) {
  if (log_) log_->calls.push_back({text, {}});
}

// Hands hr back unchanged, so a method can log and return in one statement. Success logs the bare
// call; for other results an arrow and the result's name follow.
HRESULT FactoryObject::Result(const std::string& call, HRESULT hr) {
  Log(hr == D3D_OK ? call : call + " -> " + ResultName(hr));
  return hr;
}

ULONG FactoryObject::AddRef() { return LoggedAddRef(log_); }

ULONG FactoryObject::Release() { return LoggedRelease(log_); }

// A recording factory reports the log's desktopMode and does not ask the window layer. Otherwise
// the real desktop size is used, or 1024x768 when it cannot be had.
D3DDISPLAYMODE FactoryObject::DesktopMode() const {
  if (log_) return log_->desktopMode;
  int w = 0, h = 0;
  if (gfx::DesktopSize(&w, &h)) return {UINT(w), UINT(h), 60, D3DFMT_X8R8G8B8};
  return {1024, 768, 60, D3DFMT_X8R8G8B8};
}

// The list is never empty: a log without modes, or a window layer that lists none, gives the three
// stock modes.
std::vector<D3DDISPLAYMODE> FactoryObject::Modes() const {
  if (log_ && !log_->adapterModes.empty()) return log_->adapterModes;
  std::vector<D3DDISPLAYMODE> modes;
  if (!log_)
    for (const gfx::VideoSize& s : gfx::ListFullscreenModes()) modes.push_back({UINT(s.width), UINT(s.height), 60, D3DFMT_X8R8G8B8});
  if (modes.empty())
    modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
  return modes;
}

UINT FactoryObject::GetAdapterCount() {
  Log("GetAdapterCount() -> 1");
  return 1;
}

UINT FactoryObject::GetAdapterModeCount(UINT adapter) {
  // An adapter other than 0 has no modes, so a caller's loop over the count ends at once.
  UINT n = adapter == 0 ? UINT(Modes().size()) : 0;
  Log("GetAdapterModeCount(" + std::to_string(adapter) + ") -> " + std::to_string(n));
  return n;
}

HRESULT FactoryObject::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
  std::string call = "EnumAdapterModes(" + std::to_string(adapter) + ", " + std::to_string(mode) + ")";
  std::vector<D3DDISPLAYMODE> modes = Modes();
  // Modes count from 0, so with the three stock modes 2 is the last valid index and 3 is refused.
  if (adapter != 0 || !out || mode >= modes.size()) return Result(call, D3DERR_INVALIDCALL);
  *out = modes[mode];
  return Result(call, D3D_OK);
}

HRESULT FactoryObject::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  std::string call = "GetAdapterDisplayMode(" + std::to_string(adapter) + ")";
  if (adapter != 0 || !mode) return Result(call, D3DERR_INVALIDCALL);
  *mode = DesktopMode();
  return Result(call, D3D_OK);
}

HRESULT FactoryObject::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backFormat,
                                       BOOL windowed) {
  std::string call = "CheckDeviceType(" + std::to_string(adapter) + ", " + std::to_string(type) + ", " +
                     FormatName(displayFormat) + ", " + FormatName(backFormat) + ", " + std::to_string(windowed) + ")";
  // The windowed flag does not affect the answer; it only goes into the log text.
  bool ok = adapter == 0 && (type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF) &&
            displayFormat == D3DFMT_X8R8G8B8 && IsBackBufferFormat(backFormat);
  return Result(call, ok ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT FactoryObject::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                         D3DRESOURCETYPE resourceType, D3DFORMAT format) {
  std::string call = "CheckDeviceFormat(" + std::to_string(adapter) + ", " + std::to_string(type) + ", " +
                     FormatName(adapterFormat) + ", " + UsageText(usage) + ", " + std::to_string(resourceType) + ", " +
                     FormatName(format) + ")";
  if (adapter != 0 || adapterFormat != D3DFMT_X8R8G8B8) return Result(call, D3DERR_NOTAVAILABLE);
  // The usage bits are tested in order, so depth-stencil wins when both are set. The resource type
  // counts only in the other two cases.
  bool ok = false;
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    ok = IsDepthFormat(format);
  else if (usage & D3DUSAGE_RENDERTARGET)
    ok = resourceType == D3DRTYPE_TEXTURE && (format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8);
  else
    ok = resourceType == D3DRTYPE_TEXTURE && IsTextureFormat(format);
  return Result(call, ok ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT FactoryObject::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                              D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) {
  std::string call = "CheckDepthStencilMatch(" + std::to_string(adapter) + ", " + std::to_string(type) + ", " +
                     FormatName(adapterFormat) + ", " + FormatName(renderTargetFormat) + ", " +
                     FormatName(depthFormat) + ")";
  bool ok = adapter == 0 && adapterFormat == D3DFMT_X8R8G8B8 && IsBackBufferFormat(renderTargetFormat) &&
            IsDepthFormat(depthFormat);
  return Result(call, ok ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT FactoryObject::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  std::string call = "GetDeviceCaps(" + std::to_string(adapter) + ", " + std::to_string(type) + ")";
  // These checks come before FillCaps, so a refused call leaves the caller's structure untouched.
  if (adapter != 0 || !caps || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return Result(call, D3DERR_INVALIDCALL);
  FillCaps(caps, type);
  return Result(call, D3D_OK);
}

// Refuses bad arguments first, then makes the backend, then opens the device. *device is written
// only on success, and each failure goes through fail, which stores the reason and logs the
// result.
HRESULT FactoryObject::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                                    D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
  std::string call = "CreateDevice(" + std::to_string(adapter) + ", " + std::to_string(type) + ", " + HexText(flags);
  // The text is built before params is checked, so null has to be tolerated here.
  if (params)
    call += ", " + std::to_string(params->BackBufferWidth) + "x" + std::to_string(params->BackBufferHeight) + " " +
            FormatName(params->BackBufferFormat) + (params->Windowed ? " windowed" : " full screen") +
            (params->EnableAutoDepthStencil ? " depth " + FormatName(params->AutoDepthStencilFormat) : "");
  call += ")";
  auto fail = [&](HRESULT hr, const std::string& why) {
    SetRefusal(why);
    return Result(call, hr);
  };
  // Counts each call on a log, even one refused further down, and fails the one whose number
  // matches: with failCreateDeviceAt at 2 and a count starting from 0, the second call fails.
  if (log_ && ++log_->createDeviceCalls == log_->failCreateDeviceAt)
    return fail(D3DERR_NOTAVAILABLE, "device creation failed as scripted");
  if (adapter != 0 || !params || !device || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
    return fail(D3DERR_INVALIDCALL, "CreateDevice: adapter 0, HAL or REF, with parameters and a result");
  DWORD processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                              D3DCREATE_MIXED_VERTEXPROCESSING);
  // Comparing the masked bits with each single flag refuses both no flag and a combination:
  // software together with hardware equals none of the three values.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return fail(D3DERR_INVALIDCALL, "CreateDevice needs exactly one vertex processing flag");
  // The defaults below go into a copy, so the caller's structure keeps what it held.
  D3DPRESENT_PARAMETERS p = *params;
  if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
    int w = 0, h = 0;
    // A recording factory does not measure the window, so a zero size there stays zero and is
    // refused by the size check below.
    if (!log_ && gfx::WindowSize(&w, &h)) {
      p.BackBufferWidth = UINT(w);
      p.BackBufferHeight = UINT(h);
    }
  }
  // Has to come before the format check, which refuses D3DFMT_UNKNOWN. Full-screen callers must
  // name a format themselves.
  if (p.Windowed && p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = DesktopMode().Format;
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > 8192 || p.BackBufferHeight > 8192)
    return fail(D3DERR_INVALIDCALL, "CreateDevice: back buffer size");
  if (!IsBackBufferFormat(p.BackBufferFormat)) return fail(D3DERR_INVALIDCALL, "CreateDevice: back buffer format " + FormatName(p.BackBufferFormat));
  if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat))
    return fail(D3DERR_INVALIDCALL, "CreateDevice: depth format " + FormatName(p.AutoDepthStencilFormat));
  if (p.BackBufferCount > 1 || p.MultiSampleType != D3DMULTISAMPLE_NONE)
    return fail(D3DERR_INVALIDCALL, "CreateDevice: one back buffer without multisampling only");
  std::unique_ptr<RenderBackend> backend;
  if (openGL_) {
    std::string error;
    backend = MakeOpenGLBackend(&error);
    if (!backend) return fail(D3DERR_NOTAVAILABLE, "no OpenGL device: " + error);
  } else {
    backend = MakeNullBackend();
  }
  Device* d = new Device(this, std::move(backend), log_, p, flags);
  if (!d->Open()) {
    // The reason is copied before Release, so nothing recorded during teardown can replace it;
    // fail then stores it again.
    std::string why = LastRefusal();
    d->Release();
    return fail(D3DERR_NOTAVAILABLE, why);
  }
  Log(call + " -> " + d->Name());
  *device = d;
  return D3D_OK;
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) {
    SetRefusal("Direct3DCreate8 wants SDK version 220");
    return nullptr;
  }
  auto* f = new FactoryObject(g_log, g_log == nullptr);
  f->Log("Direct3DCreate8(220) -> " + f->Name());
  return f;
}

// Affects only factories created afterwards. A null log selects OpenGL, just as UseOpenGLBackend
// does.
void UseRecordingBackend(RecordingLog* log) {
  g_log = log;
  RestartObjectNumbering();
}

void UseOpenGLBackend() {
  g_log = nullptr;
  RestartObjectNumbering();
}

void LoseDevice(IDirect3DDevice8* device, int lostReports) {
  // The cast gives null for a null pointer or a device of another class, and the call then does
  // nothing.
  if (Device* d = dynamic_cast<Device*>(device)) d->Lose(lostReports);
}

// Replaces any earlier script. ScriptLoss(2) leaves lost, lost, not reset; ScriptLoss(0) leaves
// only the final entry.
void RecordingLog::ScriptLoss(int lostCalls) {
  cooperativeScript.clear();
  for (int i = 0; i < lostCalls; ++i) cooperativeScript.push_back(D3DERR_DEVICELOST);
  cooperativeScript.push_back(D3DERR_DEVICENOTRESET);
}

// Returns copies in recorded order. A text shorter than the prefix does not match, and an empty
// prefix matches them all.
std::vector<std::string> RecordingLog::Lines(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const RecordedCall& c : calls)
    if (c.text.compare(0, prefix.size(), prefix) == 0) out.push_back(c.text);
  return out;
}

// Resets what was recorded but not what was scripted: cooperativeScript, adapterModes and
// failCreateDeviceAt stay, so a scripted creation failure can strike again once the count
// restarts.
void RecordingLog::Clear() {
  calls.clear();
  createDeviceCalls = createTextureCalls = createVertexBufferCalls = createIndexBufferCalls = 0;
}

}  // namespace d3d8
