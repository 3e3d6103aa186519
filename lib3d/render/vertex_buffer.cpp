// CVertexBuffer: vertex formats, creation in the pool the vertex processing asks for, the
// setters, the fills from a mesh, the edge buffer, release, and the device-loss list.
#include "lib3d/render/vertex_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "lib3d/model/object3d.h"
#include "lib3d/render/device_calls.h"
#include "lib3d/render/renderer.h"
#include "platform/gfx/d3d8.h"

using namespace d3d8;

namespace {

// Largest vertex count that 16-bit indices address.
constexpr int32_t kMaxIndexedVertices = 65536;

constexpr VertexLayout kLayouts[] = {
    // fvf, stride, normal, colour, uv0..uv3, blend
    {0x142, 24, -1, 12, {16, -1, -1, -1}, -1},   // 0, 1, 3
    {0x42, 16, -1, 12, {-1, -1, -1, -1}, -1},    // 2
    {0x242, 32, -1, 12, {16, 24, -1, -1}, -1},   // 4, 6
    {0x112, 32, 12, -1, {24, -1, -1, -1}, -1},   // 5
    {0x342, 40, -1, 12, {16, 24, 32, -1}, -1},   // 7
    {0x252, 44, 12, 24, {28, 36, -1, -1}, -1},   // 8
    {0x452, 60, 12, 24, {28, 36, 44, 52}, -1},   // 9
    {0x114E, 44, -1, 32, {36, -1, -1, -1}, 12},  // 32, 33, 35
    {0x104E, 36, -1, 32, {-1, -1, -1, -1}, 12},  // 34
    {0x124E, 52, -1, 32, {36, 44, -1, -1}, 12},  // 36, 38
    {0x111E, 52, 32, -1, {44, -1, -1, -1}, 12},  // 37
    {0x134E, 60, -1, 32, {36, 44, 52, -1}, 12},  // 39
    {0x125E, 64, 32, 44, {48, 56, -1, -1}, 12},  // 40
    {0x145E, 80, 32, 44, {48, 56, 64, 72}, 12},  // 41
};

// Layout index of each format code 0..41, -1 for codes without a layout.
constexpr int8_t kLayoutOfCode[42] = {0,  0,  1,  0,  2,  3,  2,  4,  5,  6,  -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, 7,  7,  8,  7,  9,  10, 9,  11, 12, 13};

int32_t g_liveBuffers = 0;
std::vector<CVertexBuffer*> g_gpuBuffers;

D3DPOOL BufferPool() { return g_hardwareVertexProcessing ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED; }

// Key of an undirected edge.
uint64_t EdgeKey(uint32_t a, uint32_t b) {
  return a < b ? static_cast<uint64_t>(a) << 32 | b : static_cast<uint64_t>(b) << 32 | a;
}

uint64_t DirectedKey(uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; }

}  // namespace

int32_t FormatFromFlags(uint32_t flags) {
  int32_t format = 0;
  if (flags & MeshFlags::kColour) format = 2;
  if (flags & MeshFlags::kTexCoords) format += 1;
  if (flags & MeshFlags::kTwoTexCoords) format = 4;
  if (flags & MeshFlags::kNormals) format = 5;
  if (flags & MeshFlags::kLightmap) format = 6;
  if (flags & MeshFlags::kLightmap2)
    format = (flags & MeshFlags::kNormals) && (flags & MeshFlags::kTangentSign) ? 9 : 7;
  if (flags & MeshFlags::kSkinned) format += 32;
  return format;
}

const VertexLayout* LayoutOfFormat(int32_t format) {
  if (format < 0 || format >= static_cast<int32_t>(sizeof kLayoutOfCode)) return nullptr;
  const int index = kLayoutOfCode[format];
  return index < 0 ? nullptr : &kLayouts[index];
}

int32_t LiveVertexBufferCount() { return g_liveBuffers; }

void DeleteVertexBuffer(CVertexBuffer*& buffer) {
  if (!buffer) return;
  buffer->Release();
  delete buffer;
  buffer = nullptr;
}

uint32_t PackVertexColour(float r, float g, float b, float a) {
  using render_detail::PackChannel;
  return PackChannel(a) << 24 | PackChannel(r) << 16 | PackChannel(g) << 8 | PackChannel(b);
}

CVertexBuffer::CVertexBuffer()
    : flags(0), vertexCount(0), indexCount(0), stride(-1), prepared(0), drawVertexCount(0), drawIndexCount(0),
      format(0), vertexMap(nullptr), program(nullptr), renderer(nullptr), lightIndices{0, 0, 0}, dynamic(1),
      effect(nullptr), technique{nullptr, 0, 0}, effectTextureCount(0), effectTextures{}, lockedVertices(nullptr),
      lockedIndices(nullptr), vertexCopy(nullptr), indexCopy(nullptr), vertexBuffer(nullptr), morphBuffers(nullptr),
      morphFrameCount(0), indexBuffer(nullptr), device(nullptr), shadowCompanion(nullptr), shadowLight(-1),
      shadowLength(0), objectPosition{0, 0, 0}, environmentAxis{0, 0, 0}, tweenFactor(0), slots{},
      counted_(false) {}

void CVertexBuffer::SetRenderer(CRenderer* r) {
  renderer = r;
  device = r ? r->device : nullptr;
}

void CVertexBuffer::ResetSlots() { std::memset(slots, 0, sizeof slots); }

void CVertexBuffer::CreateDeviceBuffers() {
  const VertexLayout* layout = LayoutOfFormat(format);
  const D3DPOOL pool = BufferPool();
  const DWORD usage = D3DUSAGE_WRITEONLY | (g_hardwareVertexProcessing && dynamic ? D3DUSAGE_DYNAMIC : 0);
  if (layout) device->CreateVertexBuffer(layout->stride * vertexCount, usage, layout->fvf, pool, &vertexBuffer);
  if ((flags & MeshFlags::kMorphFrames) && morphFrameCount > 0 && layout) {
    if (!morphBuffers) morphBuffers = static_cast<IDirect3DVertexBuffer8**>(
        std::calloc(morphFrameCount, sizeof(IDirect3DVertexBuffer8*)));
    if (morphBuffers)
      for (int32_t k = 0; k < morphFrameCount; ++k)
        device->CreateVertexBuffer(layout->stride * vertexCount, usage, layout->fvf, pool, &morphBuffers[k]);
  }
}

int32_t CVertexBuffer::CreateBuffers(int32_t vertices, int32_t indices, int32_t frames) {
  if (!renderer) SetRenderer(g_sharedRenderer);
  if (!device) device = renderer && renderer->device ? renderer->device : g_sharedDevice;
  if (vertices < 0 || indices < 0 || frames < 0 || vertices > kMaxIndexedVertices || !device)
    return D3DERR_INVALIDCALL;
  // A buffer made again lets go of what it held first, so nothing leaks.
  ReleaseDeviceObjects();
  std::free(vertexCopy);
  std::free(indexCopy);
  vertexCopy = nullptr;
  indexCopy = nullptr;
  if (!counted_) ++g_liveBuffers;
  counted_ = true;
  dynamic = (flags & MeshFlags::kStatic) ? 0 : 1;
  vertexCount = drawVertexCount = vertices;
  indexCount = drawIndexCount = indices;
  morphFrameCount = (flags & MeshFlags::kMorphFrames) ? frames : 0;
  lockedVertices = nullptr;
  lockedIndices = nullptr;
  prepared = 0;
  format = FormatFromFlags(flags);
  const VertexLayout* layout = LayoutOfFormat(format);
  stride = layout ? layout->stride : -1;
  if (g_hardwareVertexProcessing) {
    if (layout) vertexCopy = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * vertices + 1, 1));
    indexCopy = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(indices) + 1, 2));
  }
  GpuBufferList::Add(this);
  CreateDeviceBuffers();
  return device->CreateIndexBuffer(2 * indices, 0, D3DFMT_INDEX16, BufferPool(), &indexBuffer);
}

int32_t CVertexBuffer::LockVertices() {
  if (!vertexBuffer) return D3DERR_INVALIDCALL;
  BYTE* p = nullptr;
  const HRESULT hr = vertexBuffer->Lock(0, stride * vertexCount, &p, 0);
  lockedVertices = SUCCEEDED(hr) ? p : nullptr;
  return hr;
}

int32_t CVertexBuffer::UnlockVertices() {
  if (!vertexBuffer) return D3DERR_INVALIDCALL;
  lockedVertices = nullptr;
  return vertexBuffer->Unlock();
}

int32_t CVertexBuffer::LockIndices() {
  if (!indexBuffer) return D3DERR_INVALIDCALL;
  BYTE* p = nullptr;
  const HRESULT hr = indexBuffer->Lock(0, 2 * indexCount, &p, D3DLOCK_NOSYSLOCK);
  lockedIndices = SUCCEEDED(hr) ? reinterpret_cast<uint16_t*>(p) : nullptr;
  return hr;
}

int32_t CVertexBuffer::UnlockIndices() {
  if (!indexBuffer) return D3DERR_INVALIDCALL;
  lockedIndices = nullptr;
  return indexBuffer->Unlock();
}

void CVertexBuffer::WriteVertex(int32_t i, int32_t offset, const void* bytes, size_t n) {
  if (offset < 0 || i < 0 || i >= vertexCount || stride <= 0) return;
  const size_t at = static_cast<size_t>(i) * stride + offset;
  if (lockedVertices) std::memcpy(lockedVertices + at, bytes, n);
  if (vertexCopy) std::memcpy(vertexCopy + at, bytes, n);
}

void CVertexBuffer::SetPosition(int32_t i, float x, float y, float z) {
  const float p[3] = {x, y, z};
  WriteVertex(i, LayoutOfFormat(format) ? 0 : -1, p, sizeof p);
}

void CVertexBuffer::SetNormal(int32_t i, float x, float y, float z) {
  const VertexLayout* layout = LayoutOfFormat(format);
  const float n[3] = {x, y, z};
  if (layout) WriteVertex(i, layout->normal, n, sizeof n);
}

void CVertexBuffer::SetColor(int32_t i, float r, float g, float b, float a) {
  const VertexLayout* layout = LayoutOfFormat(format);
  const uint32_t c = PackVertexColour(r, g, b, a);
  if (layout) WriteVertex(i, layout->colour, &c, sizeof c);
}

void CVertexBuffer::SetUV(int set, int32_t i, float u, float v) {
  const VertexLayout* layout = LayoutOfFormat(format);
  const float uv[2] = {u, v};
  if (layout) WriteVertex(i, layout->uv[set], uv, sizeof uv);
}

void CVertexBuffer::SetBlendWeight(int32_t i, int32_t k, float w) {
  const VertexLayout* layout = LayoutOfFormat(format);
  if (layout && layout->blend >= 0 && k >= 0 && k < 4) WriteVertex(i, layout->blend + 4 * k, &w, sizeof w);
}

void CVertexBuffer::SetBoneIndex(int32_t i, int32_t k, uint8_t index) {
  const VertexLayout* layout = LayoutOfFormat(format);
  if (layout && layout->blend >= 0 && k >= 0 && k < 4) WriteVertex(i, layout->blend + 16 + k, &index, 1);
}

void CVertexBuffer::SetTriangle(int32_t t, uint16_t a, uint16_t b, uint16_t c) {
  if (t < 0 || 3ll * t + 2 >= indexCount) return;
  const uint16_t tri[3] = {a, b, c};
  if (lockedIndices) std::memcpy(lockedIndices + 3 * t, tri, sizeof tri);
  if (indexCopy) std::memcpy(indexCopy + 3 * t, tri, sizeof tri);
}

int32_t CVertexBuffer::FillFromMesh(const CObject3D* mesh, uint32_t meshFlags) {
  if (!mesh || !mesh->IndicesValid() || mesh->vertexCount > kMaxIndexedVertices) return D3DERR_INVALIDCALL;
  flags = meshFlags;
  prepared = 0;
  const bool morph = (flags & MeshFlags::kMorphFrames) && (flags & MeshFlags::kNormals);
  const HRESULT created = morph ? CreateBuffers(mesh->vertexCount, 3 * mesh->faceCount, 1)
                                : Create(mesh->vertexCount, 3 * mesh->faceCount);
  if (FAILED(created)) return created;
  LockVertices();
  LockIndices();
  const bool transformed = flags & MeshFlags::kTransformed;
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    const CVertex3D& v = mesh->vertices[i];
    const CVector3& p = transformed ? v.transformedPosition : v.position;
    SetPosition(i, p.x, p.y, p.z);
    if (flags & MeshFlags::kVertexUV) {
      SetUV0(i, v.uv0.u, v.uv0.v);
      if (flags & MeshFlags::kTwoTexCoords) SetUV1(i, v.uv1.u, v.uv1.v);
    }
    if (flags & MeshFlags::kNormals) {
      const CVector3& n = transformed ? v.transformedNormal : v.normal;
      SetNormal(i, n.x, n.y, n.z);
    }
    if (flags & MeshFlags::kColour) SetColor(i, v.colour.x, v.colour.y, v.colour.z, v.colour.w);
    if (flags & MeshFlags::kSkinned)
      for (int k = 0; k < 4; ++k) {
        SetBlendWeight(i, k, v.blendWeights[k]);
        SetBoneIndex(i, k, v.boneIndices[k]);
      }
  }
  const bool cornerUV = (flags & MeshFlags::kTexCoords) && !(flags & MeshFlags::kVertexUV);
  for (int32_t t = 0; t < mesh->faceCount; ++t) {
    const CFace3D& f = mesh->faces[t];
    SetTriangle(t, static_cast<uint16_t>(f.indices[0]), static_cast<uint16_t>(f.indices[1]),
                static_cast<uint16_t>(f.indices[2]));
    if (cornerUV)
      for (int k = 0; k < 3; ++k) SetUV0(static_cast<int32_t>(f.indices[k]), f.cornerUV[k].u, f.cornerUV[k].v);
  }
  UnlockVertices();
  return UnlockIndices();
}

void CVertexBuffer::BuildEdgeBuffer(const CObject3D* mesh, uint32_t meshFlags) {
  if (!mesh || !mesh->IndicesValid()) return;
  // The distinct edges in face order, and the first face of each directed edge.
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  std::unordered_map<uint64_t, uint32_t> edgeIndex;
  std::unordered_map<uint64_t, int32_t> faceOfDirected;
  for (int32_t f = 0; f < mesh->faceCount; ++f) {
    const uint32_t* idx = mesh->faces[f].indices;
    for (int k = 0; k < 3; ++k) {
      const uint32_t a = idx[k], b = idx[(k + 1) % 3];
      faceOfDirected.emplace(DirectedKey(a, b), f);
      if (edgeIndex.emplace(EdgeKey(a, b), static_cast<uint32_t>(edges.size())).second) edges.emplace_back(a, b);
    }
  }
  // Four vertices an edge: beyond what 16-bit indices address the buffer is refused.
  if (4 * edges.size() > static_cast<size_t>(kMaxIndexedVertices)) return;
  flags = meshFlags;
  const int32_t e = static_cast<int32_t>(edges.size());
  if (FAILED(Create(4 * e, 6 * e))) return;
  prepared = 0;
  LockVertices();
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int32_t i = 0; i < e; ++i) {
    const uint32_t a = edges[i].first, b = edges[i].second;
    const int32_t f1 = faceOfDirected.at(DirectedKey(a, b));
    const auto back = faceOfDirected.find(DirectedKey(b, a));
    // An open edge has no second face: both halves take the first face's normal.
    const int32_t f2 = back == faceOfDirected.end() ? f1 : back->second;
    const uint32_t corner[4] = {a, b, b, a};
    const int32_t face[4] = {f1, f1, f2, f2};
    for (int k = 0; k < 4; ++k) {
      const CVector3& p = mesh->vertices[corner[k]].position;
      const CVector3& n = mesh->faces[face[k]].normal;
      SetPosition(4 * i + k, p.x, p.y, p.z);
      SetNormal(4 * i + k, n.x, n.y, n.z);
      SetUV0(4 * i + k, uv[k][0], uv[k][1]);
    }
  }
  UnlockVertices();
  LockIndices();
  for (int32_t i = 0; i < e; ++i) {
    const uint16_t base = static_cast<uint16_t>(4 * i);
    SetTriangle(2 * i, base, base + 1, base + 2);
    SetTriangle(2 * i + 1, base, base + 2, base + 3);
  }
  UnlockIndices();
}

void CVertexBuffer::ReleaseDeviceObjects() {
  if (lockedVertices && vertexBuffer) vertexBuffer->Unlock();
  if (lockedIndices && indexBuffer) indexBuffer->Unlock();
  lockedVertices = nullptr;
  lockedIndices = nullptr;
  render_detail::ReleaseAndClear(vertexBuffer);
  render_detail::ReleaseAndClear(indexBuffer);
  if (morphBuffers)
    for (int32_t k = 0; k < morphFrameCount; ++k) render_detail::ReleaseAndClear(morphBuffers[k]);
}

void CVertexBuffer::Release() {
  if (counted_) --g_liveBuffers;
  counted_ = false;
  ReleaseEffect();
  ReleaseDeviceObjects();
  std::free(morphBuffers);
  morphBuffers = nullptr;
  morphFrameCount = 0;
  GpuBufferList::Remove(this);
  std::free(vertexCopy);
  std::free(indexCopy);
  vertexCopy = nullptr;
  indexCopy = nullptr;
  drawRanges.clear();
  std::free(vertexMap);
  vertexMap = nullptr;
  prepared = 0;
  ResetSlots();
  environmentAxis.Set(0, 0, 0);
  CVertexBuffer* companion = shadowCompanion;
  shadowCompanion = nullptr;
  if (companion && companion != this) companion->Release();
}

// ---- GpuBufferList -------------------------------------------------------------------------------

void GpuBufferList::Add(CVertexBuffer* buffer) {
  if (std::find(g_gpuBuffers.begin(), g_gpuBuffers.end(), buffer) == g_gpuBuffers.end())
    g_gpuBuffers.push_back(buffer);
}

void GpuBufferList::Remove(CVertexBuffer* buffer) {
  const auto at = std::find(g_gpuBuffers.begin(), g_gpuBuffers.end(), buffer);
  if (at != g_gpuBuffers.end()) g_gpuBuffers.erase(at);
}

void GpuBufferList::RemoveByDevice(IDirect3DDevice8* device) {
  const auto at = std::find_if(g_gpuBuffers.begin(), g_gpuBuffers.end(),
                               [device](const CVertexBuffer* b) { return b->device == device; });
  if (at != g_gpuBuffers.end()) g_gpuBuffers.erase(at);
}

int32_t GpuBufferList::Count() { return static_cast<int32_t>(g_gpuBuffers.size()); }

std::vector<CVertexBuffer*>& GpuBufferList::Buffers() { return g_gpuBuffers; }

void GpuBufferList::ReleaseDeviceBuffers(IDirect3DDevice8* device) {
  for (CVertexBuffer* b : g_gpuBuffers)
    if (b->device == device) b->ReleaseDeviceObjects();
}

// Default-pool buffers come back from their main-memory copies; morph-frame buffers come back
// empty, as nothing keeps their contents.
void GpuBufferList::RestoreDeviceBuffers(IDirect3DDevice8* device) {
  for (CVertexBuffer* b : g_gpuBuffers) {
    if (b->device != device) continue;
    b->ReleaseDeviceObjects();
    b->CreateDeviceBuffers();
    device->CreateIndexBuffer(2 * b->indexCount, 0, D3DFMT_INDEX16, BufferPool(), &b->indexBuffer);
    if (b->vertexCopy && SUCCEEDED(b->LockVertices())) {
      std::memcpy(b->lockedVertices, b->vertexCopy, static_cast<size_t>(b->stride) * b->vertexCount);
      b->UnlockVertices();
    }
    if (b->indexCopy && SUCCEEDED(b->LockIndices())) {
      std::memcpy(b->lockedIndices, b->indexCopy, 2 * static_cast<size_t>(b->indexCount));
      b->UnlockIndices();
    }
  }
}
