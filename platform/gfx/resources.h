// Textures, surfaces and vertex and index buffers: each keeps a CPU copy of its contents (the
// backend uploads from it when the version moved or, for buffers, the bytes an unlock wrote),
// pairs its locks, and names itself in the log.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/object_base.h"

namespace d3d8 {

class Device;
class TextureObject;

// Bytes per texel of the colour formats textures accept; 0 for any other format.
UINT FormatBytesPerPixel(D3DFORMAT format);

// The contents of a vertex or index buffer: the CPU copy (what Reset and a new GL context restore
// from), its lock, and the bytes written since the backend last took them.
struct BufferStore {
  std::vector<uint8_t> bytes;
  bool locked = false;
  UINT lockBegin = 0, lockEnd = 0;    // the range the current lock may write (empty: read-only)
  UINT dirtyBegin = 0, dirtyEnd = 0;  // written since the last upload (empty when equal)
  // What the backend made for the buffer (its GL buffer object); 0 until it is first drawn.
  unsigned backendName = 0;
  // How often a draw found the buffer written since the draw before it.
  unsigned rewrites = 0;

  bool Dirty() const { return dirtyEnd > dirtyBegin; }
  void MarkUploaded() { dirtyBegin = dirtyEnd = 0; }
};

class SurfaceObject final : public IDirect3DSurface8, public ObjectBase {
 public:
  enum class Kind { TextureLevel, BackBuffer, DepthStencil };
  // container: the texture for a texture level, null for device surfaces. owned: the container
  // (texture or device) holds the surface and deletes it; a created depth surface is not owned.
  SurfaceObject(Device* device, Kind kind, TextureObject* texture, UINT level, UINT width, UINT height,
                D3DFORMAT format, D3DPOOL pool, DWORD usage, bool owned);

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  Kind kind() const { return kind_; }
  TextureObject* texture() const { return texture_; }
  UINT level() const { return level_; }
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  D3DFORMAT format() const { return format_; }
  D3DPOOL pool() const { return pool_; }
  // The device's own surfaces follow the back buffer's size across Reset.
  void Resize(UINT width, UINT height, D3DFORMAT format);
  // Owned surfaces die with their container.
  void DestroyOwned();

  // What the backend made for the surface: the framebuffer of a render-target level, the
  // renderbuffer of a created depth surface; 0 until it is first drawn into.
  unsigned backendName = 0;

 protected:
  void OnLastExternalRelease() override;

 private:
  ~SurfaceObject() override;
  Device* device_;
  Kind kind_;
  TextureObject* texture_;
  UINT level_;
  UINT width_, height_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  DWORD usage_;
  bool owned_;
  bool locked_ = false;
  std::vector<uint8_t> readBack_;
};

class TextureObject final : public IDirect3DTexture8, public ObjectBase {
 public:
  struct Level {
    UINT width, height, pitch;
    std::vector<uint8_t> bytes;
    bool locked;
  };

  TextureObject(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override;
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT* rect) override;

  // The references its level surfaces hand out (not logged as the texture's).
  ULONG AddRefQuietly();
  ULONG ReleaseQuietly();
  D3DFORMAT format() const { return format_; }
  D3DPOOL pool() const { return pool_; }
  DWORD usage() const { return usage_; }
  const std::vector<Level>& levels() const { return levels_; }
  // Bumped by every unlock that may have written: the backend re-uploads when it differs.
  unsigned version() const { return version_; }

  // What the backend keeps for this texture (its GL name, the version it uploaded, the sampler
  // state last applied to it).
  struct BackendSlot {
    unsigned name = 0;
    unsigned uploadedVersion = 0;
    DWORD sampler[6] = {0, 0, 0, 0, 0, 0};
    bool samplerValid = false;
  } backend;

 private:
  ~TextureObject() override;
  Device* device_;
  UINT width_, height_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<Level> levels_;
  std::vector<SurfaceObject*> surfaces_;
  unsigned version_ = 1;
};

class VertexBufferObject final : public IDirect3DVertexBuffer8, public ObjectBase {
 public:
  VertexBufferObject(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const std::vector<uint8_t>& bytes() const { return store_.bytes; }
  BufferStore* store() { return &store_; }
  D3DPOOL pool() const { return pool_; }
  bool locked() const { return store_.locked; }

 private:
  ~VertexBufferObject() override;
  Device* device_;
  DWORD usage_, fvf_;
  D3DPOOL pool_;
  BufferStore store_;
};

class IndexBufferObject final : public IDirect3DIndexBuffer8, public ObjectBase {
 public:
  IndexBufferObject(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  const std::vector<uint8_t>& bytes() const { return store_.bytes; }
  BufferStore* store() { return &store_; }
  D3DFORMAT format() const { return format_; }
  D3DPOOL pool() const { return pool_; }
  bool locked() const { return store_.locked; }

 private:
  ~IndexBufferObject() override;
  Device* device_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  BufferStore store_;
};

}  // namespace d3d8
