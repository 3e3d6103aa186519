// The device front end: validation, the state cache, logging, loss emulation and draws.
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/call_text.h"
#include "platform/gfx/factory.h"

namespace d3d8 {
namespace {

// Bit 0 tells the two meanings of state_.vertexShader apart: set for a handle made by this device,
// clear for an FVF code. Handles are number << 16 with this bit added, so shader number 3 becomes
// 0x30001. The bit also keeps a handle from being 0, which leaves 0 free to mean that no shader is
// selected.
constexpr DWORD kShaderHandleBit = 1;

// Lets log texts name an optional object: an unbound slot or a null argument reads as "null" and
// is not dereferenced.
std::string Obj(const ObjectBase* o) { return o ? o->Name() : "null"; }

// The number of vertices a primitive count takes; 0 for an unknown type.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitives) {
  // Three triangles take 9 vertices as a list but 5 as a strip or fan, where each triangle after
  // the first adds one vertex. The arithmetic is 32-bit; the draws refuse counts above 2^24 (2^20
  // for a draw from memory) before they use the result, and 3 · 2^24 still fits.
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitives + 2;
  }
  return 0;
}

// Turns an interface pointer from the program into one of this library's own classes. A null
// pointer and an object of some other class both give null, so callers compare with the original
// pointer to tell "unbind" from a foreign object.
template <typename T>
T* AsObject(IUnknownObject* p) {
  return p ? dynamic_cast<T*>(p) : nullptr;
}

// A bound texture level keeps its texture alive too: a level's references are its texture's.
void HoldTarget(SurfaceObject* s) {
  s->AddInternal();
  if (TextureObject* t = s->texture()) t->AddInternal();
}

// Undoes one HoldTarget. The texture pointer is read before the surface is released, because that
// release may end the surface's life and s must not be touched after it.
void DropTarget(SurfaceObject* s) {
  TextureObject* t = s->texture();
  s->ReleaseInternal();
  if (t) t->ReleaseInternal();
}

}  // namespace

// Stores its arguments and takes an internal reference on the factory, which the destructor gives
// back. No surface is made here; Open does that and has to succeed before the device is used.
Device::Device(FactoryObject* factory, std::unique_ptr<RenderBackend> backend, RecordingLog* log,
               const D3DPRESENT_PARAMETERS& params, DWORD behaviourFlags)
    : ObjectBase('d'), factory_(factory), backend_(std::move(backend)), log_(log), params_(params),
      behaviour_(behaviourFlags) {
  factory_->AddInternal();
  // SetMaterial increments materialVersion; SetLight, LightEnable and a new view matrix increment
  // lightsVersion. Whoever reads the state can compare numbers to notice a change, which needs a
  // defined starting value.
  state_.lightsVersion = state_.materialVersion = 0;
}

// Opens the backend first and makes the surfaces only once that has worked, so a failure returns
// false with its reason recorded and no surface made. After that the targets go to the backend and
// the state cache is filled with defaults for this size.
bool Device::Open() {
  width_ = params_.BackBufferWidth;
  height_ = params_.BackBufferHeight;
  // Only D24S8 counts as a format with stencil here. Clear makes the same comparison before it
  // accepts D3DCLEAR_STENCIL, so the two have to change together.
  bool stencil = params_.EnableAutoDepthStencil && params_.AutoDepthStencilFormat == D3DFMT_D24S8;
  std::string error;
  if (!backend_->Open(width_, height_, stencil, &error)) {
    SetRefusal("the back buffer cannot be made: " + error);
    return false;
  }
  D3DFORMAT backFormat = params_.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : params_.BackBufferFormat;
  backBuffer_ = new SurfaceObject(this, SurfaceObject::Kind::BackBuffer, nullptr, 0, width_, height_, backFormat,
                                  D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, true);
  if (params_.EnableAutoDepthStencil)
    depthSurface_ = new SurfaceObject(this, SurfaceObject::Kind::DepthStencil, nullptr, 0, width_, height_,
                                      params_.AutoDepthStencilFormat, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, true);
  depthTarget_ = depthSurface_;
  SendTargets();
  SetDefaultState(&state_, width_, height_);
  // Comes after SetDefaultState so that the defaults cannot replace it: a device without an
  // automatic depth buffer starts with depth testing off. Reset does the same two steps in the
  // same order.
  if (!params_.EnableAutoDepthStencil) state_.renderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
  return true;
}

// The order matters. The backend forgets each shader record while both still exist, then the
// backend itself goes, and the factory reference from the constructor is dropped last. The records
// are freed after this body, when the maps are destroyed as members.
Device::~Device() {
  if (backBuffer_) backBuffer_->DestroyOwned();
  if (depthSurface_) depthSurface_->DestroyOwned();
  for (auto& v : vertexShaders_) backend_->ForgetVertexShader(v.second.get());
  for (auto& p : pixelShaders_) backend_->ForgetPixelShader(p.second.get());
  backend_.reset();
  factory_->ReleaseInternal();
}

// Does nothing without a recording log. Most callers wrap their text in a lambda and test log_
// first, so a successful call without a log never pays for building the string.
void Device::Log(const std::string& text) {
  if (log_) log_->calls.push_back({text, {}});
}

void Device::LogData(const std::string& text, const void* data, size_t bytes) {
  if (!log_) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // The bytes are copied, because the program may change or free its buffer as soon as the call
  // returns, while the log is read later.
  log_->calls.push_back({text, std::vector<uint8_t>(p, p + bytes)});
}

// The common way out for a refused call. It logs the call followed by the result's name, keeps the
// reason through SetRefusal and hands hr back, so a check can be a single return statement. It
// must run before the call has changed any state it promises to leave alone.
HRESULT Device::Fail(const std::string& call, HRESULT hr, const std::string& why) {
  Log(call + " -> " + ResultName(hr));
  SetRefusal(why);
  return hr;
}

// Reset walks this map and refuses while an entry still has external references; the text given
// here becomes part of that refusal. The map holds plain pointers and no references, so an object
// has to be unregistered before it dies.
void Device::RegisterDefaultResource(ObjectBase* object, const std::string& what) {
  defaultResources_[object] = what;
}

void Device::UnregisterDefaultResource(ObjectBase* object) { defaultResources_.erase(object); }

void Device::ReadBackBuffer(std::vector<uint8_t>* bgra, UINT* pitch) {
  *pitch = width_ * 4;
  // Four bytes per pixel with no padding between rows: at 640x480 the pitch is 2560 and the buffer
  // 1,228,800 bytes. The product is formed as size_t, and the vector is sized before the backend
  // writes through its pointer.
  bgra->assign(size_t(*pitch) * height_, 0);
  backend_->ReadBackBuffer(bgra->data(), *pitch);
}

ULONG Device::AddRef() { return LoggedAddRef(log_); }

ULONG Device::Release() { return LoggedRelease(log_); }

// The program let go of the device: what it bound goes, so resources it still holds can die.
void Device::OnLastExternalRelease() { ReleaseBindings(); }

// Gives back the device's internal references to textures, vertex buffers, the index buffer and
// the targets. Each slot is cleared before its object is released, since the release may destroy
// the object and no one should find the old pointer meanwhile. Shader selections and the other
// states stay as they are. Reset uses it too.
void Device::ReleaseBindings() {
  for (DWORD s = 0; s < kMaxTextureStages; ++s)
    if (TextureObject* t = state_.textures[s]) {
      state_.textures[s] = nullptr;
      t->ReleaseInternal();
    }
  for (StreamBinding& b : state_.streams)
    if (VertexBufferObject* v = b.buffer) {
      b.buffer = nullptr;
      v->ReleaseInternal();
    }
  if (IndexBufferObject* i = state_.indices) {
    state_.indices = nullptr;
    i->ReleaseInternal();
  }
  // The device's own surfaces become the target again before the others can go.
  SurfaceObject* colour = renderTarget_;
  // The old targets wait in locals until SendTargets has pointed the backend elsewhere. Releasing
  // them sooner could destroy a surface the backend still has as its target.
  SurfaceObject* depth = depthTarget_;
  renderTarget_ = nullptr;
  depthTarget_ = depthSurface_;
  SendTargets();
  if (colour) DropTarget(colour);
  // depthSurface_ belongs to the device and is never taken with HoldTarget, so dropping it here
  // would take away a reference that was not added.
  if (depth && depth != depthSurface_) DropTarget(depth);
}

// A null renderTarget_ stands for the back buffer, and this is where it is turned into the real
// surface. The last argument is true only while the device's own depth surface is bound; with no
// depth surface it is false. Any change to either target pointer must be followed by this call.
void Device::SendTargets() {
  backend_->SetRenderTarget(renderTarget_ ? renderTarget_ : backBuffer_, depthTarget_,
                            depthTarget_ && depthTarget_ == depthSurface_);
}

// Starts an emulated loss that TestCooperativeLevel then counts down. After Lose(2), two of its
// calls answer D3DERR_DEVICELOST and the later ones D3DERR_DEVICENOTRESET until a Reset succeeds.
// Lose(0) goes straight to the second stage.
void Device::Lose(int lostReports) {
  loss_ = lostReports > 0 ? Loss::Lost : Loss::NotReset;
  lostReportsLeft_ = lostReports;
}

// ---- Frame, loss and reset ------------------------------------------------------------------------

HRESULT Device::TestCooperativeLevel() {
  HRESULT hr;
  // A script in the log comes before the emulated loss, one entry per call, taken from the front.
  // Its two loss results also move loss_, so that Present and Reset agree with what the program
  // has just been told.
  if (log_ && !log_->cooperativeScript.empty()) {
    hr = log_->cooperativeScript.front();
    log_->cooperativeScript.erase(log_->cooperativeScript.begin());
    if (hr == D3DERR_DEVICELOST) {
      loss_ = Loss::Lost;
      // With nothing left to count, the first unscripted call after the script reports the loss
      // once more and then moves on to NotReset.
      lostReportsLeft_ = 0;
    } else if (hr == D3DERR_DEVICENOTRESET) {
      loss_ = Loss::NotReset;
    }
  } else if (loss_ == Loss::Lost) {
    hr = D3DERR_DEVICELOST;
    // Counts the report being given now. The last one already moves the state on, so the program
    // hears of D3DERR_DEVICENOTRESET from the next call.
    if (--lostReportsLeft_ <= 0) loss_ = Loss::NotReset;
  } else if (loss_ == Loss::NotReset) {
    hr = D3DERR_DEVICENOTRESET;
  } else {
    hr = D3D_OK;
  }
  Log(std::string("TestCooperativeLevel() -> ") + ResultName(hr));
  return hr;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  Log("GetDeviceCaps()");
  if (!caps) return Fail("GetDeviceCaps", D3DERR_INVALIDCALL, "GetDeviceCaps without a result");
  FillCaps(caps, D3DDEVTYPE_HAL);
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  Log("GetDisplayMode()");
  if (!mode) return D3DERR_INVALIDCALL;
  // A windowed device leaves the desktop's mode in place, so the factory knows the answer. Full
  // screen, the mode follows from the size and refresh rate the device was opened with.
  if (params_.Windowed) {
    *mode = factory_->DesktopMode();
  } else {
    *mode = {width_, height_, params_.FullScreen_RefreshRateInHz, D3DFMT_X8R8G8B8};
  }
  return D3D_OK;
}

// Changes nothing but *why, so it can run before anything is committed. A zero size is refused
// here even for a window; Reset therefore fills in the current size before it calls this.
bool Device::ValidatePresentParameters(const D3DPRESENT_PARAMETERS& p, std::string* why) const {
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > 8192 || p.BackBufferHeight > 8192) {
    *why = "back buffer size " + std::to_string(p.BackBufferWidth) + "x" + std::to_string(p.BackBufferHeight);
    return false;
  }
  // D3DFMT_UNKNOWN is read as X8R8G8B8 for a window only, matching the format Open and Reset then
  // give the surface. Full screen, the unknown format goes to IsBackBufferFormat as it is.
  D3DFORMAT f = p.BackBufferFormat == D3DFMT_UNKNOWN && p.Windowed ? D3DFMT_X8R8G8B8 : p.BackBufferFormat;
  if (!IsBackBufferFormat(f)) {
    *why = "back buffer format " + FormatName(p.BackBufferFormat);
    return false;
  }
  if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)) {
    *why = "depth format " + FormatName(p.AutoDepthStencilFormat);
    return false;
  }
  // A count of 0 passes as well as 1.
  if (p.BackBufferCount > 1 || p.MultiSampleType != D3DMULTISAMPLE_NONE) {
    *why = "one back buffer without multisampling only";
    return false;
  }
  return true;
}

// Makes its checks and opens the backend at the new size before it touches the device's own
// fields, so a refused request leaves bindings, parameters and surfaces objects alone. Then it
// releases the bindings, adapts the surfaces, restores the default state and ends the loss.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  auto call = [&] {
    return std::string(
        "Reset(" +
        (params ? std::to_string(params->BackBufferWidth) + "x" + std::to_string(params->BackBufferHeight) + ", " +
                      FormatName(params->BackBufferFormat) + ", " + (params->Windowed ? "windowed" : "full screen")
                : std::string("null")) +
        ")");
  };
  if (!params) return Fail(call(), D3DERR_INVALIDCALL, "Reset without parameters");
  // Only the Lost stage blocks. The program polls TestCooperativeLevel until it answers
  // D3DERR_DEVICENOTRESET and may reset from then on; a device that was never lost passes too, for
  // instance to change its size.
  if (loss_ == Loss::Lost) return Fail(call(), D3DERR_DEVICELOST, "Reset while the device is lost");
  // Only external references count. A DEFAULT-pool texture that the program has released but that
  // is still bound to a stage does not stand in the way, because ReleaseBindings gives up the
  // device's reference further down.
  for (const auto& r : defaultResources_)
    if (r.first->ExternalRefs() > 0)
      return Fail(call(), D3DERR_INVALIDCALL, "Reset refused: " + r.second + " " + r.first->Name() + " is alive");
  // The back buffer and the automatic depth surface are made without RegisterDefaultResource, so
  // the loop above does not see them and they need checks of their own.
  if (backBuffer_->ExternalRefs() > 0)
    return Fail(call(), D3DERR_INVALIDCALL, "Reset refused: the back buffer " + backBuffer_->Name() + " is held");
  if (depthSurface_ && depthSurface_->ExternalRefs() > 0)
    return Fail(call(), D3DERR_INVALIDCALL,
                "Reset refused: the depth surface " + depthSurface_->Name() + " is held");
  D3DPRESENT_PARAMETERS p = *params;
  // One zero replaces both dimensions: a windowed request for 0x768 on a device of 640x480 becomes
  // 640x480. The change is made in the copy p, so the caller's structure is not written to.
  if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
    p.BackBufferWidth = width_;
    p.BackBufferHeight = height_;
  }
  std::string why;
  if (!ValidatePresentParameters(p, &why)) return Fail(call(), D3DERR_INVALIDCALL, "Reset refused: " + why);
  bool stencil = p.EnableAutoDepthStencil && p.AutoDepthStencilFormat == D3DFMT_D24S8;
  if (!backend_->Open(p.BackBufferWidth, p.BackBufferHeight, stencil, &why))
    return Fail(call(), D3DERR_INVALIDCALL, "Reset: the back buffer cannot be made: " + why);
  // From here on the reset goes ahead. The bindings go while state_ still holds their pointers,
  // since their references have to be given back before SetDefaultState fills that state again.
  ReleaseBindings();
  params_ = p;
  width_ = p.BackBufferWidth;
  height_ = p.BackBufferHeight;
  D3DFORMAT backFormat = p.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : p.BackBufferFormat;
  // The surface object stays the same and only takes on a new size and format, so backBuffer_
  // remains a valid pointer throughout.
  backBuffer_->Resize(width_, height_, backFormat);
  // The depth surface may change, appear or vanish: it is resized when there was one and one is
  // wanted, created when only the new parameters ask for it, and destroyed when only the old ones
  // did.
  if (p.EnableAutoDepthStencil) {
    if (depthSurface_)
      depthSurface_->Resize(width_, height_, p.AutoDepthStencilFormat);
    else
      depthSurface_ = new SurfaceObject(this, SurfaceObject::Kind::DepthStencil, nullptr, 0, width_, height_,
                                        p.AutoDepthStencilFormat, D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, true);
  } else if (depthSurface_) {
    depthSurface_->DestroyOwned();
    depthSurface_ = nullptr;
  }
  // ReleaseBindings set depthTarget_ from the old depthSurface_, which may since have been created
  // or destroyed. It has to be taken again before SendTargets hands it to the backend.
  depthTarget_ = depthSurface_;
  SendTargets();
  SetDefaultState(&state_, width_, height_);
  if (!p.EnableAutoDepthStencil) state_.renderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
  loss_ = Loss::None;
  // An open scene ends with the reset, so the program calls BeginScene again before it draws.
  inScene_ = false;
  if (log_) Log(call() + " -> D3D_OK");
  return D3D_OK;
}

HRESULT Device::Present(const RECT* src, const RECT* dst, HWND window, const void* dirtyRegion) {
  auto call = [&] { return std::string("Present()"); };
  if (src || dst || dirtyRegion) return Fail(call(), D3DERR_INVALIDCALL, "Present of part of the back buffer");
  // Both stages of a loss give D3DERR_DEVICELOST here; TestCooperativeLevel is what tells the
  // program which of them it is in.
  if (loss_ != Loss::None) return Fail(call(), D3DERR_DEVICELOST, "Present while the device is lost");
  if (inScene_) return Fail(call(), D3DERR_INVALIDCALL, "Present inside BeginScene/EndScene");
  backend_->Present();
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  auto call = [&] { return std::string("GetBackBuffer(" + std::to_string(index) + ")"); };
  if (!surface || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
    return Fail(call(), D3DERR_INVALIDCALL, "there is one mono back buffer");
  if (log_) Log(call() + " -> " + backBuffer_->Name());
  // The reference belongs to the caller, who must release it. While it is held, Reset refuses.
  backBuffer_->AddRef();
  *surface = backBuffer_;
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  if (inScene_) return Fail("BeginScene()", D3DERR_INVALIDCALL, "BeginScene twice");
  // The draws are accepted only while this is set, and Present only while it is clear. Scenes do
  // not nest, so a flag is enough.
  inScene_ = true;
  Log("BeginScene()");
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return Fail("EndScene()", D3DERR_INVALIDCALL, "EndScene without BeginScene");
  inScene_ = false;
  Log("EndScene()");
  return D3D_OK;
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
  auto call = [&] {
    return std::string("Clear(" + std::to_string(count) + ", " + std::to_string(flags) + ", " + HexText(colour) + ", " +
                       FloatText(z) + ", " + std::to_string(stencil) + ")");
  };
  // Count and list must come together: (0, null) and (2, list) pass, (0, list) and (2, null) are
  // refused.
  if ((count > 0) != (rects != nullptr)) return Fail(call(), D3DERR_INVALIDCALL, "Clear: rectangle count and list disagree");
  if (count > 4096) return Fail(call(), D3DERR_INVALIDCALL, "Clear: too many rectangles");
  if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return Fail(call(), D3DERR_INVALIDCALL, "Clear: bad flags");
  // Depth and stencil are tested against the surface bound now, not against the presentation
  // parameters, because SetRenderTarget may have removed or replaced the automatic one.
  if ((flags & D3DCLEAR_ZBUFFER) && !depthTarget_)
    return Fail(call(), D3DERR_INVALIDCALL, "Clear of the depth buffer without one");
  if ((flags & D3DCLEAR_STENCIL) && (!depthTarget_ || depthTarget_->format() != D3DFMT_D24S8))
    return Fail(call(), D3DERR_INVALIDCALL, "Clear of the stencil buffer without one");
  backend_->Clear(state_, flags, colour, z, stencil, rects, count);
  if (log_) Log(call());
  return D3D_OK;
}

// ---- Transforms, viewport, material, lights -----------------------------------------------------

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) {
  auto call = [&] {
    return std::string("SetTransform(" + TransformName(s) + ", " + (m ? MatrixText(*m) : "null") + ")");
  };
  if (!m) return Fail(call(), D3DERR_INVALIDCALL, "SetTransform without a matrix");
  // D3DTS_WORLD is the one world matrix accepted. Texture transforms are stored by their distance
  // from D3DTS_TEXTURE0, so D3DTS_TEXTURE2 goes to slot 2. Nothing is sent to the backend here; it
  // gets state_ with the next draw or clear.
  if (s == D3DTS_WORLD)
    state_.world = *m;
  else if (s == D3DTS_VIEW) {
    state_.view = *m;
    ++state_.lightsVersion;  // lights are placed in view space
  } else if (s == D3DTS_PROJECTION)
    state_.projection = *m;
  else if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7)
    state_.textureTransforms[s - D3DTS_TEXTURE0] = *m;
  else
    return Fail(call(), D3DERR_INVALIDCALL, "SetTransform of an unknown transform");
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE s, D3DMATRIX* m) {
  auto call = [&] { return std::string("GetTransform(" + TransformName(s) + ")"); };
  if (!m) return Fail(call(), D3DERR_INVALIDCALL, "GetTransform without a result");
  if (s == D3DTS_WORLD)
    *m = state_.world;
  else if (s == D3DTS_VIEW)
    *m = state_.view;
  else if (s == D3DTS_PROJECTION)
    *m = state_.projection;
  else if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7)
    *m = state_.textureTransforms[s - D3DTS_TEXTURE0];
  else
    return Fail(call(), D3DERR_INVALIDCALL, "GetTransform of an unknown transform");
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* v) {
  auto call = [&] {
    return std::string("SetViewport(" +
                       (v ? std::to_string(v->X) + ", " + std::to_string(v->Y) + ", " + std::to_string(v->Width) +
                                ", " + std::to_string(v->Height) + ", " + FloatText(v->MinZ) + ", " + FloatText(v->MaxZ)
                          : std::string("null")) +
                       ")");
  };
  if (!v) return Fail(call(), D3DERR_INVALIDCALL, "SetViewport without a viewport");
  // The limits are those of the current colour target, so a viewport that fits the back buffer can
  // be refused while a smaller texture is the target.
  UINT tw = renderTarget_ ? renderTarget_->width() : width_;
  UINT th = renderTarget_ ? renderTarget_->height() : height_;
  // The sums are formed in 64 bits: X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32 bits and
  // pass. The depth range is written as a negated condition so that a NaN in MinZ or MaxZ, which
  // fails each comparison, is refused as well.
  if (v->Width == 0 || v->Height == 0 || uint64_t(v->X) + v->Width > tw || uint64_t(v->Y) + v->Height > th ||
      !(v->MinZ >= 0.0f && v->MaxZ <= 1.0f && v->MinZ <= v->MaxZ))
    return Fail(call(), D3DERR_INVALIDCALL, "SetViewport outside the render target or depth range");
  state_.viewport = *v;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* v) {
  if (!v) return Fail("GetViewport()", D3DERR_INVALIDCALL, "GetViewport without a result");
  *v = state_.viewport;
  Log("GetViewport()");
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* m) {
  auto call = [&] {
    return std::string("SetMaterial(" +
                       (m ? "diffuse " + ColourValueText(m->Diffuse) + ", ambient " + ColourValueText(m->Ambient) +
                                ", specular " + ColourValueText(m->Specular) + ", emissive " +
                                ColourValueText(m->Emissive) + ", power " + FloatText(m->Power)
                          : std::string("null")) +
                       ")");
  };
  if (!m) return Fail(call(), D3DERR_INVALIDCALL, "SetMaterial without a material");
  state_.material = *m;
  ++state_.materialVersion;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* m) {
  if (!m) return Fail("GetMaterial()", D3DERR_INVALIDCALL, "GetMaterial without a result");
  *m = state_.material;
  Log("GetMaterial()");
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* l) {
  std::string call = "SetLight(" + std::to_string(index) + ", ";
  if (l) {
    call += std::string(l->Type == D3DLIGHT_POINT ? "POINT" : l->Type == D3DLIGHT_SPOT ? "SPOT" : "DIRECTIONAL") +
            ", diffuse " + ColourValueText(l->Diffuse) + ", specular " + ColourValueText(l->Specular) +
            ", ambient " + ColourValueText(l->Ambient) + ", position " + VectorText(l->Position) +
            ", direction " + VectorText(l->Direction) + ", range " + FloatText(l->Range) + ", attenuation " +
            FloatText(l->Attenuation0) + " " + FloatText(l->Attenuation1) + " " + FloatText(l->Attenuation2) + ")";
  } else {
    call += "null)";
  }
  if (!l || index >= kMaxLights) return Fail(call, D3DERR_INVALIDCALL, "SetLight without a light or beyond the index range");
  if (l->Type != D3DLIGHT_POINT && l->Type != D3DLIGHT_SPOT && l->Type != D3DLIGHT_DIRECTIONAL)
    return Fail(call, D3DERR_INVALIDCALL, "SetLight of an unknown light type");
  // A directional light's range is not looked at. For the others the negated comparison refuses
  // NaN along with negative values.
  if (l->Type != D3DLIGHT_DIRECTIONAL && !(l->Range >= 0.0f))
    return Fail(call, D3DERR_INVALIDCALL, "SetLight with a negative range");
  // A light set for the first time is stored switched off. Setting it again replaces the
  // description and keeps the switch, so SetLight and LightEnable may come in either order.
  auto it = state_.lights.find(index);
  if (it == state_.lights.end())
    state_.lights[index] = {*l, false};
  else
    it->second.light = *l;
  ++state_.lightsVersion;
  Log(call);
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* l) {
  auto call = [&] { return std::string("GetLight(" + std::to_string(index) + ")"); };
  // No range check is needed, because SetLight and LightEnable store only indices below kMaxLights
  // and a larger one is simply not found. A light that only LightEnable has touched is found, with
  // its default description.
  auto it = state_.lights.find(index);
  if (!l || it == state_.lights.end()) return Fail(call(), D3DERR_INVALIDCALL, "GetLight of a light never set");
  *l = it->second.light;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  auto call = [&] {
    return std::string("LightEnable(" + std::to_string(index) + ", " + std::to_string(enable ? 1 : 0) + ")");
  };
  if (index >= kMaxLights) return Fail(call(), D3DERR_INVALIDCALL, "LightEnable beyond the index range");
  auto it = state_.lights.find(index);
  // Switching a light that was never set creates it from DefaultLight(), even when the call
  // switches it off, so GetLight succeeds for that index afterwards.
  if (it == state_.lights.end()) it = state_.lights.emplace(index, LightSlot{DefaultLight(), false}).first;
  // Any non-zero BOOL counts as on; the slot keeps a bool, and GetLightEnable answers with plain
  // TRUE or FALSE.
  it->second.enabled = enable != 0;
  ++state_.lightsVersion;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  auto call = [&] { return std::string("GetLightEnable(" + std::to_string(index) + ")"); };
  auto it = state_.lights.find(index);
  if (!enable || it == state_.lights.end()) return Fail(call(), D3DERR_INVALIDCALL, "GetLightEnable of a light never set");
  *enable = it->second.enabled ? TRUE : FALSE;
  if (log_) Log(call());
  return D3D_OK;
}

// ---- Render and stage states ----------------------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE s, DWORD value) {
  auto call = [&] {
    return std::string("SetRenderState(" + RenderStateName(s) + ", " + RenderStateValueText(s, value) + ")");
  };
  // s is used as an array index below, so this test has to come before the write. The value is
  // stored as it comes, without a check of its own.
  if (!IsRenderState(s)) return Fail(call(), D3DERR_INVALIDCALL, "SetRenderState of an unknown state");
  state_.renderStates[s] = value;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE s, DWORD* value) {
  auto call = [&] { return std::string("GetRenderState(" + RenderStateName(s) + ")"); };
  if (!value || !IsRenderState(s)) return Fail(call(), D3DERR_INVALIDCALL, "GetRenderState of an unknown state");
  *value = state_.renderStates[s];
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  auto call = [&] {
    return std::string("SetTextureStageState(" + std::to_string(stage) + ", " + StageStateName(type) + ", " +
                       StageStateValueText(type, value) + ")");
  };
  // Types 0 and 12 are refused along with those from kStageStateCount up, so this call never
  // writes their table slots. GetTextureStageState repeats the condition, and the two must stay
  // alike.
  if (stage >= kMaxTextureStages || type == 0 || type == 12 || type >= kStageStateCount)
    return Fail(call(), D3DERR_INVALIDCALL, "SetTextureStageState of an unknown stage or state");
  state_.stageStates[stage][type] = value;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  auto call = [&] {
    return std::string("GetTextureStageState(" + std::to_string(stage) + ", " + StageStateName(type) + ")");
  };
  if (!value || stage >= kMaxTextureStages || type == 0 || type == 12 || type >= kStageStateCount)
    return Fail(call(), D3DERR_INVALIDCALL, "GetTextureStageState of an unknown stage or state");
  *value = state_.stageStates[stage][type];
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  TextureObject* t = AsObject<TextureObject>(texture);
  auto call = [&] { return std::string("SetTexture(" + std::to_string(stage) + ", " + Obj(t) + ")"); };
  if (stage >= kMaxTextureStages) return Fail(call(), D3DERR_INVALIDCALL, "SetTexture beyond the stages");
  if (texture && !t) return Fail(call(), D3DERR_INVALIDCALL, "SetTexture of a foreign object");
  // The new texture gains its reference before the old one loses its own. If the texture already
  // bound is set again, the other order could bring its count to zero and destroy it in between.
  // SetStreamSource and SetIndices keep the same order.
  if (t) t->AddInternal();
  if (TextureObject* old = state_.textures[stage]) old->ReleaseInternal();
  state_.textures[stage] = t;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  auto call = [&] { return std::string("GetTexture(" + std::to_string(stage) + ")"); };
  if (!texture || stage >= kMaxTextureStages) return Fail(call(), D3DERR_INVALIDCALL, "GetTexture beyond the stages");
  // An empty stage is not a failure: the call succeeds and gives null. A bound texture gets one
  // more reference, which the caller has to release.
  TextureObject* t = state_.textures[stage];
  if (log_) Log(call() + " -> " + Obj(t));
  if (t) t->AddRef();
  *texture = t;
  return D3D_OK;
}

// ---- Resources ------------------------------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  auto call = [&] {
    return std::string("CreateTexture(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
                       std::to_string(levels) + ", " + UsageText(usage) + ", " + FormatName(format) + ", " +
                       PoolName(pool) + ")");
  };
  // Counts each attempt, including those refused below, and fails the one whose number the log
  // asks for: with failCreateTextureAt = 3 the third call reports D3DERR_OUTOFVIDEOMEMORY. Without
  // a log nothing is counted.
  if (log_ && ++log_->createTextureCalls == log_->failCreateTextureAt)
    return Fail(call(), D3DERR_OUTOFVIDEOMEMORY, "texture creation failed as scripted");
  if (!texture) return Fail(call(), D3DERR_INVALIDCALL, "CreateTexture without a result");
  // The size limits come from the same FillCaps that answers GetDeviceCaps, so the program is held
  // to the numbers it was given.
  D3DCAPS8 caps;
  FillCaps(&caps, D3DDEVTYPE_HAL);
  if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
    return Fail(call(), D3DERR_INVALIDCALL, "texture size " + std::to_string(width) + "x" + std::to_string(height));
  if (!IsTextureFormat(format)) return Fail(call(), D3DERR_INVALIDCALL, "texture format " + FormatName(format));
  if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC))
    return Fail(call(), D3DERR_INVALIDCALL, "texture usage " + UsageText(usage));
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
    return Fail(call(), D3DERR_INVALIDCALL, "texture pool " + PoolName(pool));
  // A render-target texture has three more conditions: the DEFAULT pool, one of two 32-bit
  // formats, and a backend that can draw into textures. The last one answers D3DERR_NOTAVAILABLE,
  // so the program can tell a missing ability from a wrong request.
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
    return Fail(call(), D3DERR_INVALIDCALL, "render-target textures live in the DEFAULT pool");
  if ((usage & D3DUSAGE_RENDERTARGET) && format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8)
    return Fail(call(), D3DERR_INVALIDCALL, "render-target textures are X8R8G8B8 or A8R8G8B8");
  if ((usage & D3DUSAGE_RENDERTARGET) && !backend_->SupportsRenderTargets())
    return Fail(call(), D3DERR_NOTAVAILABLE, "this backend has no render-target textures");
  auto* t = new TextureObject(this, width, height, levels, usage, format, pool);
  // Only DEFAULT-pool textures can hold up a Reset, so managed and system-memory ones are not
  // registered. The size in the text lets the refusal say which texture is still alive.
  if (pool == D3DPOOL_DEFAULT)
    RegisterDefaultResource(t, std::string("a DEFAULT-pool ") + (usage & D3DUSAGE_RENDERTARGET ? "render-target " : "") +
                                   "texture " + std::to_string(width) + "x" + std::to_string(height));
  if (log_) Log(call() + " -> " + t->Name());
  *texture = t;
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer) {
  auto call = [&] {
    return std::string("CreateVertexBuffer(" + std::to_string(length) + ", " + UsageText(usage) + ", " + HexText(fvf) +
                       ", " + PoolName(pool) + ")");
  };
  // Scripted failure as in CreateTexture, but with a counter of its own, so texture calls do not
  // shift the number at which this one fails.
  if (log_ && ++log_->createVertexBufferCalls == log_->failCreateVertexBufferAt)
    return Fail(call(), D3DERR_OUTOFVIDEOMEMORY, "vertex buffer creation failed as scripted");
  // An empty buffer is refused; the largest length accepted is 256 MiB, 268,435,456 bytes.
  if (!buffer || length == 0 || length > (256u << 20))
    return Fail(call(), D3DERR_INVALIDCALL, "vertex buffer length " + std::to_string(length));
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
    return Fail(call(), D3DERR_INVALIDCALL, "vertex buffer pool " + PoolName(pool));
  auto* b = new VertexBufferObject(this, length, usage, fvf, pool);
  if (pool == D3DPOOL_DEFAULT) RegisterDefaultResource(b, "a DEFAULT-pool vertex buffer of " + std::to_string(length) + " bytes");
  if (log_) Log(call() + " -> " + b->Name());
  *buffer = b;
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer8** buffer) {
  auto call = [&] {
    return std::string("CreateIndexBuffer(" + std::to_string(length) + ", " + UsageText(usage) + ", " +
                       FormatName(format) + ", " + PoolName(pool) + ")");
  };
  if (log_ && ++log_->createIndexBufferCalls == log_->failCreateIndexBufferAt)
    return Fail(call(), D3DERR_OUTOFVIDEOMEMORY, "index buffer creation failed as scripted");
  if (!buffer || length == 0 || length > (256u << 20))
    return Fail(call(), D3DERR_INVALIDCALL, "index buffer length " + std::to_string(length));
  // DrawIndexedPrimitive takes 4 bytes per index for INDEX32 and 2 for anything else, which is
  // right only because no third format gets past this check.
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
    return Fail(call(), D3DERR_INVALIDCALL, "index format " + FormatName(format));
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
    return Fail(call(), D3DERR_INVALIDCALL, "index buffer pool " + PoolName(pool));
  auto* b = new IndexBufferObject(this, length, usage, format, pool);
  if (pool == D3DPOOL_DEFAULT) RegisterDefaultResource(b, "a DEFAULT-pool index buffer of " + std::to_string(length) + " bytes");
  if (log_) Log(call() + " -> " + b->Name());
  *buffer = b;
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          IDirect3DSurface8** surface) {
  auto call = [&] {
    return std::string("CreateDepthStencilSurface(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
                       FormatName(format) + ")");
  };
  if (!surface || width == 0 || height == 0 || width > 4096 || height > 4096 || !IsDepthFormat(format) ||
      multiSample != D3DMULTISAMPLE_NONE)
    return Fail(call(), D3DERR_INVALIDCALL, "depth surface " + std::to_string(width) + "x" + std::to_string(height) +
                                              " " + FormatName(format));
  // Checked after the arguments, so a malformed request gives D3DERR_INVALIDCALL on any backend
  // and only a well-formed one can give D3DERR_NOTAVAILABLE.
  if (!backend_->SupportsRenderTargets())
    return Fail(call(), D3DERR_NOTAVAILABLE, "this backend has no separate depth surfaces");
  auto* s = new SurfaceObject(this, SurfaceObject::Kind::DepthStencil, nullptr, 0, width, height, format,
                              D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, false);
  // These surfaces are made in the DEFAULT pool without exception, so they are registered without
  // a test. depthSurface_ stays the device's own; a surface made here becomes a target only
  // through SetRenderTarget.
  RegisterDefaultResource(s, "a depth surface " + std::to_string(width) + "x" + std::to_string(height));
  if (log_) Log(call() + " -> " + s->Name());
  *surface = s;
  return D3D_OK;
}

// The checks are complete before the first reference moves, so a refused call changes nothing.
// Then the colour target is exchanged, the depth surface after it, and the backend hears of both
// at once. A null colour keeps the current colour target.
HRESULT Device::SetRenderTarget(IDirect3DSurface8* colour, IDirect3DSurface8* depth) {
  SurfaceObject* c = AsObject<SurfaceObject>(colour);
  SurfaceObject* d = AsObject<SurfaceObject>(depth);
  auto call = [&] { return std::string("SetRenderTarget(" + Obj(c) + ", " + Obj(d) + ")"); };
  if ((colour && !c) || (depth && !d)) return Fail(call(), D3DERR_INVALIDCALL, "SetRenderTarget of a foreign object");
  // A colour target is either the back buffer or a level of a texture created with
  // D3DUSAGE_RENDERTARGET. The texture's usage is what decides, since the level belongs to it.
  if (c && !(c == backBuffer_ || (c->texture() && (c->texture()->usage() & D3DUSAGE_RENDERTARGET))))
    return Fail(call(), D3DERR_INVALIDCALL, "SetRenderTarget of a surface that is no render target");
  if (d && d->kind() != SurfaceObject::Kind::DepthStencil)
    return Fail(call(), D3DERR_INVALIDCALL, "SetRenderTarget with a depth surface that is no depth surface");
  // The depth surface is measured against the target that will be in force after this call, which
  // is the current one if colour is null. It may be larger: 1024x1024 serves a 512x512 target, but
  // not the other way round.
  SurfaceObject* target = c ? c : (renderTarget_ ? renderTarget_ : backBuffer_);
  if (d && (d->width() < target->width() || d->height() < target->height()))
    return Fail(call(), D3DERR_INVALIDCALL, "the depth surface is smaller than the render target");
  // Even a backend without render targets accepts the back buffer, the device's own depth surface
  // or no depth surface, so a program can still restore its usual targets there.
  if (!backend_->SupportsRenderTargets() && ((c && c != backBuffer_) || (d && d != depthSurface_)))
    return Fail(call(), D3DERR_NOTAVAILABLE, "this backend draws into the back buffer only");
  if (c) {
    // The back buffer is stored as null and not held, as the device owns it. Any other target is
    // held before the old one is dropped, which matters when both are the same surface or levels
    // of one texture.
    if (c != backBuffer_) HoldTarget(c);
    if (renderTarget_) DropTarget(renderTarget_);
    renderTarget_ = c == backBuffer_ ? nullptr : c;
  }
  // A null depth surface leaves the device without one, as Direct3D's does.
  if (d != depthTarget_) {
    // Held before dropped, as with the colour target. The device's own depth surface is left out
    // on both sides, so its count stays in balance.
    if (d && d != depthSurface_) HoldTarget(d);
    if (depthTarget_ && depthTarget_ != depthSurface_) DropTarget(depthTarget_);
    depthTarget_ = d;
  }
  SendTargets();
  SurfaceObject* now = renderTarget_ ? renderTarget_ : backBuffer_;
  // Each successful call sets the viewport to the whole target, even when only the depth surface
  // was given. A program that wants a smaller viewport has to set it after this call.
  state_.viewport = {0, 0, now->width(), now->height(), 0.0f, 1.0f};
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** surface) {
  if (!surface) return Fail("GetRenderTarget()", D3DERR_INVALIDCALL, "GetRenderTarget without a result");
  // The caller gets the real surface even when the back buffer is the target, never the null that
  // stands for it in renderTarget_.
  SurfaceObject* s = renderTarget_ ? renderTarget_ : backBuffer_;
  Log("GetRenderTarget() -> " + s->Name());
  s->AddRef();
  *surface = s;
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** surface) {
  if (!surface) return Fail("GetDepthStencilSurface()", D3DERR_INVALIDCALL, "GetDepthStencilSurface without a result");
  SurfaceObject* s = depthTarget_;
  // Here a missing surface is a failure, unlike an empty texture stage in GetTexture, and *surface
  // is left unwritten.
  if (!s) return Fail("GetDepthStencilSurface()", D3DERR_NOTFOUND, "the device has no depth surface");
  Log("GetDepthStencilSurface() -> " + s->Name());
  s->AddRef();
  *surface = s;
  return D3D_OK;
}

// ---- Streams and shaders --------------------------------------------------------------------------

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  VertexBufferObject* b = AsObject<VertexBufferObject>(buffer);
  auto call = [&] {
    return std::string("SetStreamSource(" + std::to_string(stream) + ", " + Obj(b) + ", " + std::to_string(stride) +
                       ")");
  };
  // The stride only gets an upper bound here. Whether it is long enough depends on the vertex
  // layout in use at the draw, so PrepareStreams tests that later.
  if (stream >= kMaxStreams || (buffer && !b) || stride > 1024)
    return Fail(call(), D3DERR_INVALIDCALL, "SetStreamSource beyond the streams or with a bad stride");
  if (b) b->AddInternal();
  if (VertexBufferObject* old = state_.streams[stream].buffer) old->ReleaseInternal();
  state_.streams[stream] = {b, stride};
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  auto call = [&] { return std::string("GetStreamSource(" + std::to_string(stream) + ")"); };
  if (stream >= kMaxStreams || !buffer || !stride) return Fail(call(), D3DERR_INVALIDCALL, "GetStreamSource beyond the streams");
  VertexBufferObject* b = state_.streams[stream].buffer;
  if (log_) Log(call() + " -> " + Obj(b));
  // Null for an empty stream, which is still a success; otherwise the caller has one reference to
  // release.
  if (b) b->AddRef();
  *buffer = b;
  *stride = state_.streams[stream].stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  IndexBufferObject* b = AsObject<IndexBufferObject>(buffer);
  auto call = [&] { return std::string("SetIndices(" + Obj(b) + ", " + std::to_string(baseVertexIndex) + ")"); };
  if (buffer && !b) return Fail(call(), D3DERR_INVALIDCALL, "SetIndices of a foreign object");
  if (b) b->AddInternal();
  if (IndexBufferObject* old = state_.indices) old->ReleaseInternal();
  state_.indices = b;
  // The base takes effect at the draw: DrawIndexedPrimitive gives it to PrepareStreams as the
  // first vertex, so with a base of 100 index 0 means vertex 100.
  state_.baseVertexIndex = baseVertexIndex;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
  if (!buffer || !baseVertexIndex) return Fail("GetIndices()", D3DERR_INVALIDCALL, "GetIndices without a result");
  IndexBufferObject* b = state_.indices;
  Log("GetIndices() -> " + Obj(b));
  if (b) b->AddRef();
  *buffer = b;
  *baseVertexIndex = state_.baseVertexIndex;
  return D3D_OK;
}

// Builds the record completely before a handle exists. Until it is moved into the map it belongs
// to this function alone, so an early return frees it and leaves the device unchanged.
HRESULT Device::CreateVertexShader(const DWORD* declaration, const char* vs11Source, DWORD* handle, DWORD usage) {
  auto call = [&] {
    return std::string(std::string("CreateVertexShader(") + (vs11Source ? "program" : "declaration only") + ")");
  };
  if (!handle) return Fail(call(), D3DERR_INVALIDCALL, "CreateVertexShader without a result");
  auto record = std::make_unique<VertexShaderRecord>();
  std::string error;
  if (!LayoutFromDeclaration(declaration, &record->layout, &record->constants, &error))
    return Fail(call(), D3DERR_INVALIDCALL, "vertex shader declaration: " + error);
  // Without a source the record holds just the layout and the constants from the declaration.
  if (vs11Source) {
    record->hasProgram = true;
    record->vs11Source = vs11Source;
    // The program is translated once with each texture coordinate mapped to itself, so that one
    // which cannot be translated is refused here and not at its first draw.
    TexcoordMapping identity = {0, 1, 2, 3, 4, 5, 6, 7};
    const ProgramText& p = record->ProgramFor(identity);
    if (!p.ok) return Fail(call(), D3DERR_INVALIDCALL, "vertex shader: " + p.error);
  }
  // Vertex and pixel shaders take their numbers from one counter: with the counter at 5, a vertex
  // shader gets 0x50001 and a pixel shader created next gets 0x60001. A number is used up only
  // after the shader has passed its checks.
  DWORD h = (nextShaderNumber_++ << 16) | kShaderHandleBit;
  record->handle = h;
  if (log_) Log(call() + " -> " + HexText(h));
  vertexShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

// Takes a finished ARB program and stores it as given, without the trial translation
// CreateVertexShader makes. The declaration is still parsed, because the draws need its layout.
HRESULT Device::CreateVertexShaderFromArb(const DWORD* declaration, const std::string& arbText, DWORD* handle) {
  auto call = [&] { return std::string("CreateVertexShader(ARB program)"); };
  if (!handle || arbText.empty()) return Fail(call(), D3DERR_INVALIDCALL, "CreateVertexShader without a program");
  auto record = std::make_unique<VertexShaderRecord>();
  std::string error;
  if (!LayoutFromDeclaration(declaration, &record->layout, &record->constants, &error))
    return Fail(call(), D3DERR_INVALIDCALL, "vertex shader declaration: " + error);
  record->hasProgram = true;
  record->arbText = arbText;
  DWORD h = (nextShaderNumber_++ << 16) | kShaderHandleBit;
  record->handle = h;
  if (log_) Log(call() + " -> " + HexText(h));
  vertexShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD v) {
  auto call = [&] { return std::string("SetVertexShader(" + HexText(v) + ")"); };
  if (v & kShaderHandleBit) {
    auto it = vertexShaders_.find(v);
    if (it == vertexShaders_.end()) return Fail(call(), D3DERR_INVALIDCALL, "SetVertexShader of an unknown handle");
    // Constants in the declaration load when the shader is set.
    for (const DeclaredConstant& k : it->second->constants) std::memcpy(state_.vertexConstants[k.reg], k.value, 16);
  } else {
    // This layout is thrown away; parsing it only tests the code, so that a bad FVF is refused
    // here and the previous shader stays selected. SelectLayout parses the code again for the draw
    // and keeps that result.
    VertexLayout layout;
    if (!LayoutFromFvf(v, &layout)) return Fail(call(), D3DERR_INVALIDCALL, "SetVertexShader of an FVF without position");
  }
  state_.vertexShader = v;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* v) {
  if (!v) return Fail("GetVertexShader()", D3DERR_INVALIDCALL, "GetVertexShader without a result");
  *v = state_.vertexShader;
  Log("GetVertexShader()");
  return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  auto call = [&] { return std::string("DeleteVertexShader(" + HexText(handle) + ")"); };
  auto it = vertexShaders_.find(handle);
  if (it == vertexShaders_.end()) return Fail(call(), D3DERR_INVALIDCALL, "DeleteVertexShader of an unknown handle");
  // The backend gets the record's address, so it has to be told before erase destroys the record.
  backend_->ForgetVertexShader(it->second.get());
  vertexShaders_.erase(it);
  // A deleted shader must not stay selected, because SelectLayout uses the handle without testing
  // whether it is still in the map. Zero has the handle bit clear, so the next draw looks for an
  // FVF layout.
  if (state_.vertexShader == handle) state_.vertexShader = 0;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD first, const void* data, DWORD count) {
  auto call = [&] {
    return std::string("SetVertexShaderConstant(" + std::to_string(first) + ", " + std::to_string(count) + ")");
  };
  // The sum is formed in 64 bits so that a huge first cannot wrap round and pass. With c95 as the
  // last register, first = 92 and count = 4 is accepted and count = 5 is not.
  if (!data || uint64_t(first) + count > kVertexShaderConstantCount)
    return Fail(call(), D3DERR_INVALIDCALL, "vertex shader constants beyond c95");
  // A register is four 32-bit values, 16 bytes, so a matrix of four registers copies 64 bytes. The
  // state keeps its own copy, and the log gets the data as well as the call.
  std::memcpy(state_.vertexConstants[first], data, size_t(count) * 16);
  if (log_) LogData(call(), data, size_t(count) * 16);
  return D3D_OK;
}

HRESULT Device::GetVertexShaderConstant(DWORD first, void* data, DWORD count) {
  auto call = [&] {
    return std::string("GetVertexShaderConstant(" + std::to_string(first) + ", " + std::to_string(count) + ")");
  };
  if (!data || uint64_t(first) + count > kVertexShaderConstantCount)
    return Fail(call(), D3DERR_INVALIDCALL, "vertex shader constants beyond c95");
  std::memcpy(data, state_.vertexConstants[first], size_t(count) * 16);
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::CreatePixelShader(const char* ps14Source, DWORD* handle) {
  auto call = [&] { return std::string("CreatePixelShader()"); };
  if (!handle || !ps14Source) return Fail(call(), D3DERR_INVALIDCALL, "CreatePixelShader without a program");
  auto record = std::make_unique<PixelShaderRecord>();
  record->ps14Source = ps14Source;
  // Translated at once and kept in the record, so a program that cannot be translated is refused
  // before it has a handle.
  record->program = TranslatePixelProgram(record->ps14Source);
  if (!record->program.ok) return Fail(call(), D3DERR_INVALIDCALL, "pixel shader: " + record->program.error);
  DWORD h = (nextShaderNumber_++ << 16) | kShaderHandleBit;
  record->handle = h;
  if (log_) Log(call() + " -> " + HexText(h));
  pixelShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

HRESULT Device::CreatePixelShaderFromArb(const std::string& arbText, DWORD* handle) {
  auto call = [&] { return std::string("CreatePixelShader(ARB program)"); };
  if (!handle || arbText.empty()) return Fail(call(), D3DERR_INVALIDCALL, "CreatePixelShader without a program");
  auto record = std::make_unique<PixelShaderRecord>();
  // The text is taken as already translated, so it is marked good by hand; ps14Source stays empty
  // for such a record.
  record->program.ok = true;
  record->program.text = arbText;
  DWORD h = (nextShaderNumber_++ << 16) | kShaderHandleBit;
  record->handle = h;
  if (log_) Log(call() + " -> " + HexText(h));
  pixelShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  auto call = [&] { return std::string("SetPixelShader(" + HexText(handle) + ")"); };
  // Zero turns the pixel shader off and needs no lookup. Any other handle must be in the map,
  // since Draw later uses it without a test.
  if (handle != 0 && !pixelShaders_.count(handle)) return Fail(call(), D3DERR_INVALIDCALL, "SetPixelShader of an unknown handle");
  state_.pixelShader = handle;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::GetPixelShader(DWORD* handle) {
  if (!handle) return Fail("GetPixelShader()", D3DERR_INVALIDCALL, "GetPixelShader without a result");
  *handle = state_.pixelShader;
  Log("GetPixelShader()");
  return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  auto call = [&] { return std::string("DeletePixelShader(" + HexText(handle) + ")"); };
  auto it = pixelShaders_.find(handle);
  if (it == pixelShaders_.end()) return Fail(call(), D3DERR_INVALIDCALL, "DeletePixelShader of an unknown handle");
  // The backend lets go of the record before erase frees it.
  backend_->ForgetPixelShader(it->second.get());
  pixelShaders_.erase(it);
  // Keeps Draw from looking up a handle that is gone; later draws run without a pixel shader until
  // another one is set.
  if (state_.pixelShader == handle) state_.pixelShader = 0;
  if (log_) Log(call());
  return D3D_OK;
}

HRESULT Device::SetPixelShaderConstant(DWORD first, const void* data, DWORD count) {
  auto call = [&] {
    return std::string("SetPixelShaderConstant(" + std::to_string(first) + ", " + std::to_string(count) + ")");
  };
  // The same 64-bit test as for vertex constants, with c7 as the last register: first = 6 takes a
  // count of 2 at most.
  if (!data || uint64_t(first) + count > kPixelShaderConstantCount)
    return Fail(call(), D3DERR_INVALIDCALL, "pixel shader constants beyond c7");
  std::memcpy(state_.pixelConstants[first], data, size_t(count) * 16);
  if (log_) LogData(call(), data, size_t(count) * 16);
  return D3D_OK;
}

HRESULT Device::GetPixelShaderConstant(DWORD first, void* data, DWORD count) {
  auto call = [&] {
    return std::string("GetPixelShaderConstant(" + std::to_string(first) + ", " + std::to_string(count) + ")");
  };
  if (!data || uint64_t(first) + count > kPixelShaderConstantCount)
    return Fail(call(), D3DERR_INVALIDCALL, "pixel shader constants beyond c7");
  std::memcpy(data, state_.pixelConstants[first], size_t(count) * 16);
  if (log_) Log(call());
  return D3D_OK;
}

// ---- Draws ----------------------------------------------------------------------------------------

// Points each stream of the current layout at its first vertex and works out how many vertices
// every stream holds from there; false when a stream is missing, locked or too short.
bool Device::PrepareStreams(DrawCall* call, UINT firstVertex, std::string* why) {
  const VertexLayout& layout = *call->layout;
  // Starts at the largest UINT and falls to the count of the shortest stream, which limits the
  // whole draw.
  UINT available = UINT(-1);
  for (UINT s = 0; s < kMaxStreams; ++s) {
    call->streamData[s] = nullptr;
    call->streamStride[s] = 0;
    call->streamBuffer[s] = nullptr;
    // Becomes the number of bytes the layout reads of one vertex in this stream. A 12-byte
    // position at offset 0 and a 4-byte colour at offset 12 give 16. A stream that no element
    // reads is skipped, whatever is bound to it.
    UINT end = 0;
    bool used = false;
    for (const VertexElement& e : layout.elements)
      if (e.stream == s) {
        used = true;
        end = std::max(end, e.offset + VertexTypeSize(e.type));
      }
    if (!used) continue;
    const StreamBinding& b = state_.streams[s];
    if (!b.buffer) {
      *why = "no vertex buffer on stream " + std::to_string(s);
      return false;
    }
    // The program may still be writing to a locked buffer, so its bytes cannot be drawn from yet.
    if (b.buffer->locked()) {
      *why = b.buffer->Name() + " is locked";
      return false;
    }
    // A stride below end would make one vertex's elements run into the next. As end is above zero
    // for a stream with data, this also keeps a zero stride away from the division below.
    if (b.stride < end) {
      *why = "stream " + std::to_string(s) + " stride " + std::to_string(b.stride) + " is shorter than its vertex (" +
             std::to_string(end) + ")";
      return false;
    }
    uint64_t bytes = b.buffer->bytes().size();
    uint64_t start = uint64_t(firstVertex) * b.stride;
    // The last vertex needs only its end bytes, not a full stride. With 88 bytes, stride 32, end
    // 24 and start 0 this gives (88 - 24) / 32 + 1 = 3, the third vertex taking up bytes 64 to 87.
    // When not even one vertex fits, the count is 0, and the test avoids an unsigned subtraction
    // below zero.
    UINT count = bytes >= start + end ? UINT((bytes - start - end) / b.stride + 1) : 0;
    available = std::min(available, count);
    call->streamData[s] = b.buffer->bytes().data() + start;
    call->streamStride[s] = b.stride;
    call->streamBuffer[s] = b.buffer->store();
  }
  call->firstVertex = firstVertex;
  // Counted from firstVertex on, so callers compare vertex counts and indices with it directly,
  // without adding the start again.
  call->verticesAvailable = available;
  return true;
}

// The layout of the current vertex shader: its declaration, or its FVF code's.
bool Device::SelectLayout(DrawCall* call) {
  if (state_.vertexShader & kShaderHandleBit) {
    // The lookup finds its record, because SetVertexShader accepts only known handles and
    // DeleteVertexShader clears the selection.
    call->vertexShader = vertexShaders_[state_.vertexShader].get();
    call->layout = &call->vertexShader->layout;
    return true;
  }
  // The parsed FVF layout is kept from draw to draw and parsed again only when the code changes.
  // The test for an empty layout covers the time before the first parse, when the stored code
  // alone proves nothing.
  if (fvfLayoutCode_ != state_.vertexShader || fvfLayout_.elements.empty()) {
    if (!LayoutFromFvf(state_.vertexShader, &fvfLayout_)) return false;
    fvfLayoutCode_ = state_.vertexShader;
  }
  // Points into the device's cache, which a later draw with another FVF code overwrites, so the
  // pointer is good for this draw only.
  call->layout = &fvfLayout_;
  return true;
}

// The last step the three kinds of draw share. It checks nothing itself: by now the layout, the
// streams and any indices have to be in *call. It adds the pixel shader's record, or null when
// none is selected, and passes the cached state along.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, DrawCall* call) {
  call->type = type;
  call->primitiveCount = primitiveCount;
  call->pixelShader = nullptr;
  if (state_.pixelShader) call->pixelShader = pixelShaders_[state_.pixelShader].get();
  backend_->Draw(state_, *call);
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto text = [&] {
    return std::string("DrawPrimitive(" + PrimitiveName(type) + ", " + std::to_string(startVertex) + ", " +
                       std::to_string(primitiveCount) + ")");
  };
  UINT n = VerticesFor(type, primitiveCount);
  // Stopping at 2^24 primitives keeps n meaningful, since a larger count could have wrapped in the
  // 32-bit multiplication.
  if (n == 0 || primitiveCount > (1u << 24)) return Fail(text(), D3DERR_INVALIDCALL, "draw of no primitives or an unknown type");
  if (!inScene_) return Fail(text(), D3DERR_INVALIDCALL, "draw outside BeginScene/EndScene");
  DrawCall call{};
  // The layout has to be chosen before PrepareStreams, which reads call.layout to learn what each
  // stream must contain.
  if (!SelectLayout(&call)) return Fail(text(), D3DERR_INVALIDCALL, "draw without a vertex format");
  std::string why;
  if (!PrepareStreams(&call, startVertex, &why)) return Fail(text(), D3DERR_INVALIDCALL, why);
  // verticesAvailable already starts at startVertex. With 100 vertices and startVertex 90 there
  // are 10 left: three separate triangles need 9 and pass, four need 12 and are refused.
  if (n > call.verticesAvailable) return Fail(text(), D3DERR_INVALIDCALL, "draw beyond the end of the vertex buffer");
  call.vertexCount = n;
  if (log_) Log(text());
  return Draw(type, primitiveCount, &call);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                     UINT primitiveCount) {
  auto text = [&] {
    return std::string("DrawIndexedPrimitive(" + PrimitiveName(type) + ", " + std::to_string(minIndex) + ", " +
                       std::to_string(vertexCount) + ", " + std::to_string(startIndex) + ", " +
                       std::to_string(primitiveCount) + ")");
  };
  UINT n = VerticesFor(type, primitiveCount);
  if (n == 0 || primitiveCount > (1u << 24)) return Fail(text(), D3DERR_INVALIDCALL, "draw of no primitives or an unknown type");
  if (!inScene_) return Fail(text(), D3DERR_INVALIDCALL, "draw outside BeginScene/EndScene");
  IndexBufferObject* ib = state_.indices;
  if (!ib) return Fail(text(), D3DERR_INVALIDCALL, "indexed draw without an index buffer");
  // The indices are read right here to find their range, so they must not be in the middle of
  // being written.
  if (ib->locked()) return Fail(text(), D3DERR_INVALIDCALL, ib->Name() + " is locked");
  bool i32 = ib->format() == D3DFMT_INDEX32;
  UINT indexSize = i32 ? 4 : 2;
  // Formed in 64 bits so that a large startIndex cannot wrap. Two separate triangles from index 30
  // with 16-bit indices need (30 + 6) · 2 = 72 bytes.
  if ((uint64_t(startIndex) + n) * indexSize > ib->bytes().size())
    return Fail(text(), D3DERR_INVALIDCALL, "indexed draw beyond the end of the index buffer");
  DrawCall call{};
  if (!SelectLayout(&call)) return Fail(text(), D3DERR_INVALIDCALL, "draw without a vertex format");
  std::string why;
  // baseVertexIndex acts as the first vertex, so the stream pointers already include it and the
  // indices are used unchanged.
  if (!PrepareStreams(&call, state_.baseVertexIndex, &why)) return Fail(text(), D3DERR_INVALIDCALL, why);
  const uint8_t* indices = ib->bytes().data() + size_t(startIndex) * indexSize;
  // The range is measured from the indices themselves; minIndex and vertexCount from the program
  // only go into the log text. lowest starts at the largest UINT so that the first index replaces
  // it.
  UINT highest = 0, lowest = UINT(-1);
  if (i32) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(indices);
    for (UINT i = 0; i < n; ++i) highest = std::max(highest, p[i]), lowest = std::min(lowest, p[i]);
  } else {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(indices);
    for (UINT i = 0; i < n; ++i) highest = std::max<UINT>(highest, p[i]), lowest = std::min<UINT>(lowest, p[i]);
  }
  // The index is relative to the base, as is verticesAvailable. A buffer of 150 vertices with base
  // 100 leaves 50, so index 49 passes and 50 is refused.
  if (highest >= call.verticesAvailable)
    return Fail(text(), D3DERR_INVALIDCALL, "index " + std::to_string(highest) + " beyond the vertex buffer");
  // The pointer already has startIndex applied, while firstIndex below counts from the start of
  // indexBuffer. A backend has to use one pair or the other, not add both.
  call.indices = indices;
  call.indices32 = i32;
  call.indexBuffer = ib->store();
  call.firstIndex = startIndex;
  call.lowestIndex = lowest;
  call.highestIndex = highest;
  // For an indexed draw this is the number of indices to read, not of different vertices.
  call.vertexCount = n;
  if (log_) Log(text());
  return Draw(type, primitiveCount, &call);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  auto text = [&] {
    return std::string("DrawPrimitiveUP(" + PrimitiveName(type) + ", " + std::to_string(primitiveCount) + ", " +
                       std::to_string(stride) + ")");
  };
  UINT n = VerticesFor(type, primitiveCount);
  if (n == 0 || primitiveCount > (1u << 20) || !vertices)
    return Fail(text(), D3DERR_INVALIDCALL, "draw of no primitives or an unknown type");
  if (!inScene_) return Fail(text(), D3DERR_INVALIDCALL, "draw outside BeginScene/EndScene");
  DrawCall call{};
  if (!SelectLayout(&call)) return Fail(text(), D3DERR_INVALIDCALL, "draw without a vertex format");
  UINT end = 0;
  // The program gives a single block of memory, so a layout that reads any other stream cannot be
  // served. The same loop finds the length of one vertex, as PrepareStreams does for a buffer.
  for (const VertexElement& e : call.layout->elements) {
    if (e.stream != 0) return Fail(text(), D3DERR_INVALIDCALL, "DrawPrimitiveUP with a layout of several streams");
    end = std::max(end, e.offset + VertexTypeSize(e.type));
  }
  if (stride < end) return Fail(text(), D3DERR_INVALIDCALL, "DrawPrimitiveUP stride shorter than the vertex");
  // Direct3D leaves stream 0 unset after a draw from memory.
  if (VertexBufferObject* old = state_.streams[0].buffer) old->ReleaseInternal();
  // Reached only after the checks, so a refused draw keeps its stream. The slot is cleared right
  // after the release, before the state goes to the backend, so that no pointer to a destroyed
  // buffer is left in it.
  state_.streams[0] = {nullptr, 0};
  // The program's memory is passed on without a copy, and streamBuffer[0] stays null. No length
  // comes with the pointer, so the available count is simply n, and the caller has to provide that
  // many vertices.
  call.streamData[0] = static_cast<const uint8_t*>(vertices);
  call.streamStride[0] = stride;
  call.verticesAvailable = n;
  call.vertexCount = n;
  // The vertices go into the log with the call, as they exist nowhere else afterwards. Two
  // separate triangles with a stride of 20 log 6 · 20 = 120 bytes.
  if (log_) LogData(text(), vertices, size_t(n) * stride);
  return Draw(type, primitiveCount, &call);
}

}  // namespace d3d8
