// The narrow interface between the device front end and what draws: back-buffer set-up, the render
// target, clears, draws from the buffers (or memory) under a state snapshot, presentation and
// back-buffer read-back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/state_cache.h"
#include "platform/gfx/vertex_layout.h"

namespace d3d8 {

class TextureObject;
class SurfaceObject;
struct BufferStore;
struct VertexShaderRecord;
struct PixelShaderRecord;

struct DrawCall {
  D3DPRIMITIVETYPE type;
  UINT primitiveCount;
  UINT vertexCount;  // vertices drawn (non-indexed) or index count (indexed)
  const VertexLayout* layout;
  const uint8_t* streamData[kMaxStreams];  // already offset to the first vertex (or base vertex)
  UINT streamStride[kMaxStreams];
  // The buffers behind the streams (null: streamData is the program's memory, DrawPrimitiveUP),
  // and the vertex streamData[0] starts at within them.
  BufferStore* streamBuffer[kMaxStreams];
  UINT firstVertex;
  const void* indices;  // null: non-indexed
  bool indices32;
  BufferStore* indexBuffer;  // the index buffer behind indices
  UINT firstIndex;           // where indices start in it
  UINT verticesAvailable;  // every index is below this (checked by the front end)
  UINT lowestIndex, highestIndex;  // of an indexed draw
  VertexShaderRecord* vertexShader;  // null: fixed function
  PixelShaderRecord* pixelShader;    // null: texture stages
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // (Re)creates the back buffer and depth buffer; false when that is not possible.
  virtual bool Open(UINT width, UINT height, bool stencil, std::string* error) = 0;
  virtual bool SupportsRenderTargets() const = 0;
  // Where clears and draws go from now on: colour is the back buffer's surface or a level of a
  // render-target texture, depth the depth surface (null: none), backBufferDepth whether that is
  // the device's own depth buffer. Open makes the back buffer and its depth buffer the target.
  virtual void SetRenderTarget(SurfaceObject* colour, SurfaceObject* depth, bool backBufferDepth) = 0;
  // rects null: the whole viewport.
  virtual void Clear(const DeviceState& state, DWORD flags, D3DCOLOR colour, float z, DWORD stencil,
                     const D3DRECT* rects, DWORD rectCount) = 0;
  virtual void Draw(const DeviceState& state, const DrawCall& call) = 0;
  virtual void Present() = 0;
  // The back buffer in Direct3D's layout: top row first, B, G, R, A bytes, pitch bytes per row.
  virtual void ReadBackBuffer(uint8_t* bgra, UINT pitch) = 0;
  // Resources tell the backend when they go, so it can drop what it made for them.
  virtual void ForgetTexture(TextureObject* texture) = 0;
  virtual void ForgetSurface(SurfaceObject* surface) = 0;
  virtual void ForgetBuffer(BufferStore* buffer) = 0;
  virtual void ForgetVertexShader(VertexShaderRecord* shader) = 0;
  virtual void ForgetPixelShader(PixelShaderRecord* shader) = 0;
};

}  // namespace d3d8
