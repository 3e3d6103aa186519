// Textures, surfaces and buffers with CPU copies and paired locks.
#include "platform/gfx/resources.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/call_text.h"
#include "platform/gfx/device.h"

namespace d3d8 {

// Holds the CPU copies behind Direct3D textures, vertex buffers, index buffers and surfaces, and
// checks and logs the locks that expose them. A lock hands out a pointer into the object's own
// bytes; texture locks advance a version number, while buffer unlocks widen a dirty range.
// Textures, buffers and unowned surfaces hold the device from construction to destruction, and
// their destructors tell the backend before letting it go. Surfaces of texture levels pass their
// references and locks on to the texture. Formats not listed in the size function count as 0 bytes
// per pixel.
UINT FormatBytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      return 2;
    case D3DFMT_L8:
    case D3DFMT_A8:
      return 1;
    default:
      return 0;
  }
}

namespace {

// A lock rectangle inside a width × height surface; null means the whole surface.
bool LockRectValid(const RECT* r, UINT width, UINT height) {
  if (!r) return true;
  // Right and bottom are exclusive: (0 0 64 64) covers a 64 × 64 surface, and (10 10 10 20) is
  // empty and refused. The sign and order tests come first, so the casts to UINT see only positive
  // values.
  return r->left >= 0 && r->top >= 0 && r->left < r->right && r->top < r->bottom &&
         UINT(r->right) <= width && UINT(r->bottom) <= height;
}

std::string RectText(const RECT* r) {
  if (!r) return "null";
  return "(" + std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) +
         " " + std::to_string(r->bottom) + ")";
}

HRESULT HandOutDevice(Device* device, IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and has to release it.
  device->AddRef();
  *out = device;
  return D3D_OK;
}

}  // namespace

// ---- Surfaces -----------------------------------------------------------------------------------

SurfaceObject::SurfaceObject(Device* device, Kind kind, TextureObject* texture, UINT level, UINT width,
                             UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage, bool owned)
    : ObjectBase('s'),
      device_(device),
      kind_(kind),
      texture_(texture),
      level_(level),
      width_(width),
      height_(height),
      format_(format),
      pool_(pool),
      usage_(usage),
      owned_(owned) {
  // An owned surface starts with no external reference and one internal hold for its container,
  // and leaves the device alone until the program takes a reference. An unowned one starts with
  // the program's reference and holds the device at once.
  if (owned_) {
    StartWithoutReference();
    AddInternal();  // the container's hold
  } else {
    device_->AddInternal();
  }
}

SurfaceObject::~SurfaceObject() {
  // The backend is reached through the device, so this comes before the device's hold is dropped;
  // that drop must stay last, as it may be the device's final one.
  device_->backend()->ForgetSurface(this);
  if (!owned_) {
    device_->UnregisterDefaultResource(this);
    device_->ReleaseInternal();
  }
}

// Drops the container's hold. The surface dies now if the program holds no reference, otherwise at
// the program's last release.
void SurfaceObject::DestroyOwned() { ReleaseInternal(); }

void SurfaceObject::Resize(UINT width, UINT height, D3DFORMAT format) {
  width_ = width;
  height_ = height;
  format_ = format;
}

// A texture level counts its references with its texture, as Direct3D does; the device's own
// surfaces count theirs and keep the device alive while held.
ULONG SurfaceObject::AddRef() {
  if (texture_) {
    // The surface's own external count stays 0 here; the returned count is the texture's.
    ULONG n = texture_->AddRefQuietly();
    device_->Log(Name() + ".AddRef() -> " + std::to_string(n));
    return n;
  }
  // The step from 0 to 1 takes the device hold that OnLastExternalRelease gives back.
  if (owned_ && ExternalRefs() == 0) device_->AddInternal();
  return LoggedAddRef(device_->log());
}

ULONG SurfaceObject::Release() {
  if (texture_) {
    // The texture's last release can destroy it and, through DestroyOwned, this surface, so the
    // name and device pointer are copied before it.
    Device* device = device_;
    std::string name = Name();
    ULONG n = texture_->ReleaseQuietly();
    device->Log(name + ".Release() -> " + std::to_string(n));
    return n;
  }
  return LoggedRelease(device_->log());
}

void SurfaceObject::OnLastExternalRelease() {
  if (owned_) device_->ReleaseInternal();
}

HRESULT SurfaceObject::GetDevice(IDirect3DDevice8** device) { return HandOutDevice(device_, device); }

HRESULT SurfaceObject::GetDesc(D3DSURFACE_DESC* desc) {
  device_->Log(Name() + ".GetDesc()");
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  UINT bpp = FormatBytesPerPixel(format_);
  // A format without a known pixel size is counted at 4 bytes: 640 × 480 gives 1228800.
  desc->Size = width_ * height_ * (bpp ? bpp : 4);
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = width_;
  desc->Height = height_;
  return D3D_OK;
}

HRESULT SurfaceObject::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  std::string call = Name() + ".LockRect(" + RectText(rect) + ", " + LockFlagsText(flags) + ")";
  auto refuse = [&](const std::string& why) {
    device_->Log(call + " -> D3DERR_INVALIDCALL");
    SetRefusal(why);
    return D3DERR_INVALIDCALL;
  };
  if (!locked) return refuse("LockRect without a result");
  // The texture does its own checks and keeps the lock state per level, so locked_ plays no part
  // for level surfaces. The call is logged under the surface's name and then again under the
  // texture's.
  if (kind_ == Kind::TextureLevel) {
    device_->Log(call);
    return texture_->LockRect(level_, locked, rect, flags);
  }
  if (kind_ == Kind::DepthStencil) return refuse(Name() + ": depth surfaces cannot be locked");
  if (!(flags & D3DLOCK_READONLY)) return refuse(Name() + ": the back buffer locks read-only");
  if (locked_) return refuse(Name() + " locked twice");
  if (!LockRectValid(rect, width_, height_)) return refuse(Name() + ": lock rectangle outside the surface");
  UINT pitch = 0;
  device_->ReadBackBuffer(&readBack_, &pitch);
  locked_ = true;
  locked->Pitch = INT(pitch);
  // Read-back pixels take 4 bytes: with a pitch of 2560, left 10 and top 2 give 2 * 2560 + 10 * 4
  // = 5160.
  size_t offset = rect ? size_t(rect->top) * pitch + size_t(rect->left) * 4 : 0;
  locked->pBits = readBack_.data() + offset;
  device_->Log(call);
  return D3D_OK;
}

HRESULT SurfaceObject::UnlockRect() {
  if (kind_ == Kind::TextureLevel) {
    device_->Log(Name() + ".UnlockRect()");
    return texture_->UnlockRect(level_);
  }
  if (!locked_) {
    device_->Log(Name() + ".UnlockRect() -> D3DERR_INVALIDCALL");
    SetRefusal(Name() + " unlocked without a lock");
    return D3DERR_INVALIDCALL;
  }
  // Nothing is copied back, since only read-only locks get this far.
  locked_ = false;
  device_->Log(Name() + ".UnlockRect()");
  return D3D_OK;
}

// ---- Textures -----------------------------------------------------------------------------------

TextureObject::TextureObject(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
    : ObjectBase('t'), device_(device), width_(width), height_(height), usage_(usage), format_(format), pool_(pool) {
  device_->AddInternal();
  UINT bpp = FormatBytesPerPixel(format);
  UINT w = width, h = height;
  // Level count 0: the whole chain down to 1×1.
  for (UINT i = 0; levels == 0 || i < levels; ++i) {
    Level l;
    l.width = w;
    l.height = h;
    l.pitch = w * bpp;
    l.bytes.assign(size_t(l.pitch) * h, 0);
    l.locked = false;
    levels_.push_back(std::move(l));
    // Each side halves and stops at 1, so 8 × 2 is followed by 4 × 1, 2 × 1 and 1 × 1, four levels
    // in all. The break also ends the chain when more levels were asked for than the size allows.
    if (w == 1 && h == 1) break;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  // One empty slot per level; GetSurfaceLevel fills a slot at the first request.
  surfaces_.assign(levels_.size(), nullptr);
}

TextureObject::~TextureObject() {
  // Level surfaces pass references to the texture, so their own external count is 0 and the
  // container's hold is the last thing that keeps them.
  for (SurfaceObject* s : surfaces_)
    if (s) s->DestroyOwned();
  device_->backend()->ForgetTexture(this);
  device_->UnregisterDefaultResource(this);
  device_->ReleaseInternal();
}

ULONG TextureObject::AddRef() { return LoggedAddRef(device_->log()); }

ULONG TextureObject::Release() { return LoggedRelease(device_->log()); }

ULONG TextureObject::AddRefQuietly() { return AddExternal(); }

ULONG TextureObject::ReleaseQuietly() { return ExternalRefs() == 0 ? 0 : ReleaseExternal(); }

HRESULT TextureObject::GetDevice(IDirect3DDevice8** device) { return HandOutDevice(device_, device); }

DWORD TextureObject::GetLevelCount() { return DWORD(levels_.size()); }

HRESULT TextureObject::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = UINT(levels_[level].bytes.size());
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = levels_[level].width;
  desc->Height = levels_[level].height;
  return D3D_OK;
}

HRESULT TextureObject::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  std::string call = Name() + ".GetSurfaceLevel(" + std::to_string(level) + ")";
  if (!surface || level >= levels_.size()) {
    device_->Log(call + " -> D3DERR_INVALIDCALL");
    SetRefusal(Name() + ": no level " + std::to_string(level));
    return D3DERR_INVALIDCALL;
  }
  // Created once and kept, so repeated calls for a level give the same surface.
  if (!surfaces_[level])
    surfaces_[level] = new SurfaceObject(device_, SurfaceObject::Kind::TextureLevel, this, level,
                                         levels_[level].width, levels_[level].height, format_, pool_, usage_, true);
  device_->Log(call + " -> " + surfaces_[level]->Name());
  // This reference lands on the texture, so a held level keeps the whole texture alive.
  surfaces_[level]->AddRef();
  *surface = surfaces_[level];
  return D3D_OK;
}

HRESULT TextureObject::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  std::string call = Name() + ".LockRect(" + std::to_string(level) + ", " + RectText(rect) + ", " +
                     LockFlagsText(flags) + ")";
  auto refuse = [&](const std::string& why) {
    device_->Log(call + " -> D3DERR_INVALIDCALL");
    SetRefusal(why);
    return D3DERR_INVALIDCALL;
  };
  if (!locked) return refuse("LockRect without a result");
  if (level >= levels_.size()) return refuse(Name() + ": no level " + std::to_string(level));
  Level& l = levels_[level];
  if (l.locked) return refuse(Name() + " level " + std::to_string(level) + " locked twice");
  if (!LockRectValid(rect, l.width, l.height)) return refuse(Name() + ": lock rectangle outside the level");
  if (pool_ == D3DPOOL_DEFAULT && !(usage_ & D3DUSAGE_DYNAMIC))
    return refuse(Name() + ": a DEFAULT-pool texture without DYNAMIC cannot be locked");
  l.locked = true;
  locked->Pitch = INT(l.pitch);
  UINT bpp = FormatBytesPerPixel(format_);
  // In a 64-wide R5G6B5 level the pitch is 128, so top 3 and left 5 start at 3 * 128 + 5 * 2 =
  // 394.
  size_t offset = rect ? size_t(rect->top) * l.pitch + size_t(rect->left) * bpp : 0;
  locked->pBits = l.bytes.data() + offset;
  if (!(flags & D3DLOCK_READONLY)) ++version_;
  device_->Log(call);
  return D3D_OK;
}

HRESULT TextureObject::UnlockRect(UINT level) {
  std::string call = Name() + ".UnlockRect(" + std::to_string(level) + ")";
  if (level >= levels_.size() || !levels_[level].locked) {
    device_->Log(call + " -> D3DERR_INVALIDCALL");
    SetRefusal(Name() + " level " + std::to_string(level) + " unlocked without a lock");
    return D3DERR_INVALIDCALL;
  }
  levels_[level].locked = false;
  // The version also moves at unlock, whatever the lock flags, so bytes written while the lock was
  // open get a newer number than one read during the lock.
  ++version_;
  device_->Log(call);
  return D3D_OK;
}

HRESULT TextureObject::AddDirtyRect(const RECT* rect) {
  device_->Log(Name() + ".AddDirtyRect(" + RectText(rect) + ")");
  // The rectangle is only logged; the version covers the texture as a whole.
  ++version_;
  return D3D_OK;
}

// ---- Buffers ------------------------------------------------------------------------------------

namespace {

// Shared lock logic of vertex and index buffers.
HRESULT LockBuffer(Device* device, const std::string& name, BufferStore* store, UINT offset, UINT size, BYTE** data,
                   DWORD flags) {
  std::string call = name + ".Lock(" + std::to_string(offset) + ", " + std::to_string(size) + ", " +
                     LockFlagsText(flags) + ")";
  auto refuse = [&](const std::string& why) {
    device->Log(call + " -> D3DERR_INVALIDCALL");
    SetRefusal(why);
    return D3DERR_INVALIDCALL;
  };
  std::vector<uint8_t>& bytes = store->bytes;
  if (!data) return refuse("Lock without a result");
  if (store->locked) return refuse(name + " locked twice");
  if (size == 0 && offset == 0) size = UINT(bytes.size());
  // The sum is taken in 64 bits so that a huge offset plus size cannot wrap to a small value and
  // pass. Size 0 at or past the end is refused, which also covers an empty buffer.
  if (uint64_t(offset) + size > bytes.size() || (size == 0 && offset >= bytes.size()))
    return refuse(name + ": lock range outside the buffer");
  // A lock of size 0 at an offset reaches to the end.
  UINT end = size == 0 ? UINT(bytes.size()) : offset + size;
  store->locked = true;
  store->lockBegin = offset;
  // A read-only lock records an empty range, which tells the unlock to leave the dirty range
  // alone. A writing lock with offset 64 and size 0 in a 256-byte buffer records 64 to 256.
  store->lockEnd = (flags & D3DLOCK_READONLY) ? offset : end;
  *data = bytes.data() + offset;
  device->Log(call);
  return D3D_OK;
}

HRESULT UnlockBuffer(Device* device, const std::string& name, BufferStore* store) {
  if (!store->locked) {
    device->Log(name + ".Unlock() -> D3DERR_INVALIDCALL");
    SetRefusal(name + " unlocked without a lock");
    return D3DERR_INVALIDCALL;
  }
  store->locked = false;
  if (store->lockEnd > store->lockBegin) {
    if (!store->Dirty()) {
      store->dirtyBegin = store->lockBegin;
      store->dirtyEnd = store->lockEnd;
    } else {
      // One range covers all pending writes, including the gap between them: 0 to 16 and 64 to 80
      // merge into 0 to 80.
      store->dirtyBegin = std::min(store->dirtyBegin, store->lockBegin);
      store->dirtyEnd = std::max(store->dirtyEnd, store->lockEnd);
    }
  }
  device->Log(name + ".Unlock()");
  return D3D_OK;
}

}  // namespace

VertexBufferObject::VertexBufferObject(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : ObjectBase('v'), device_(device), usage_(usage), fvf_(fvf), pool_(pool) {
  store_.bytes.assign(length, 0);
  device_->AddInternal();
}

VertexBufferObject::~VertexBufferObject() {
  // The backend is given the address of store_, so it is told while the store still exists.
  device_->backend()->ForgetBuffer(&store_);
  device_->UnregisterDefaultResource(this);
  device_->ReleaseInternal();
}

ULONG VertexBufferObject::AddRef() { return LoggedAddRef(device_->log()); }

ULONG VertexBufferObject::Release() { return LoggedRelease(device_->log()); }

HRESULT VertexBufferObject::GetDevice(IDirect3DDevice8** device) { return HandOutDevice(device_, device); }

HRESULT VertexBufferObject::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  // The shared function works on store_ alone, so vertex and index buffers follow the same range
  // and dirty rules.
  return LockBuffer(device_, Name(), &store_, offset, size, data, flags);
}

HRESULT VertexBufferObject::Unlock() { return UnlockBuffer(device_, Name(), &store_); }

HRESULT VertexBufferObject::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_UNKNOWN;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = UINT(store_.bytes.size());
  desc->FVF = fvf_;
  return D3D_OK;
}

IndexBufferObject::IndexBufferObject(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : ObjectBase('i'), device_(device), usage_(usage), format_(format), pool_(pool) {
  store_.bytes.assign(length, 0);
  device_->AddInternal();
}

IndexBufferObject::~IndexBufferObject() {
  // As with vertex buffers, the backend is told first and the device is released last, because
  // that hold may be the device's final one.
  device_->backend()->ForgetBuffer(&store_);
  device_->UnregisterDefaultResource(this);
  device_->ReleaseInternal();
}

ULONG IndexBufferObject::AddRef() { return LoggedAddRef(device_->log()); }

ULONG IndexBufferObject::Release() { return LoggedRelease(device_->log()); }

HRESULT IndexBufferObject::GetDevice(IDirect3DDevice8** device) { return HandOutDevice(device_, device); }

HRESULT IndexBufferObject::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  return LockBuffer(device_, Name(), &store_, offset, size, data, flags);
}

HRESULT IndexBufferObject::Unlock() { return UnlockBuffer(device_, Name(), &store_); }

HRESULT IndexBufferObject::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = UINT(store_.bytes.size());
  return D3D_OK;
}

}  // namespace d3d8
