// CVertexBuffer: the engine's drawable mesh on the GPU. One vertex buffer in one of the
// VertexFormat layouts chosen by the mesh flags, one 16-bit index buffer, optional morph-frame
// vertex buffers, optional main-memory copies (kept when buffers live in the default pool, so
// that they can be rebuilt after a device loss), draw ranges made by the upload, and optionally
// an effect compiled from one of the engine's shader scripts.
//
// Life: construct → Create / CreateBuffers / FillFromMesh → fill under lock → draw
// (CRenderer::DrawMesh with the buffer) → Release → delete.
// Every buffer holding device objects is in GpuBufferList for the device-loss walkers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib3d/math/math_types.h"

namespace d3d8 {
class IDirect3DDevice8;
class IDirect3DVertexBuffer8;
class IDirect3DIndexBuffer8;
class IDirect3DBaseTexture8;
class ID3DXEffect;
}  // namespace d3d8

class CRenderer;
class CObject3D;
class CShaderCompiler;

// MeshFlags bits.
namespace MeshFlags {
constexpr uint32_t kColour = 0x2;
constexpr uint32_t kTexCoords = 0x4;        // one set; face-corner uvs unless kVertexUV
constexpr uint32_t kNormals = 0x8;
constexpr uint32_t kTwoTexCoords = 0x40;
constexpr uint32_t kVertexUV = 0x80;        // the fill copies each vertex's uv0 (and uv1)
constexpr uint32_t kTransformed = 0x100;    // the fill takes the transformed positions and normals
constexpr uint32_t kLightmap = 0x200;
constexpr uint32_t kLightmap2 = 0x400;
constexpr uint32_t kEnvironment = 0x800;
constexpr uint32_t kEdgeBuffer = 0x1000;
constexpr uint32_t kVertexMap = 0x2000;
constexpr uint32_t kOwnEffect = 0x4000;
constexpr uint32_t kSkinned = 0x8000;
constexpr uint32_t kSecondTexture = 0x10000;
constexpr uint32_t kDrawFlag20000 = 0x20000;
constexpr uint32_t kTangentSign = 0x40000;
constexpr uint32_t kMorphFrames = 0x80000;
constexpr uint32_t kStatic = 0x200000;
}  // namespace MeshFlags

// Where the attributes of one VertexFormat lie in a vertex; -1 for an attribute it lacks.
struct VertexLayout {
  uint32_t fvf;
  int32_t stride;
  int32_t normal, colour, uv[4];
  int32_t blend;  // four weights, then four bone index bytes; -1 unless skinned
};

// The format code the flag word selects, and the layout of a code (null for a code without one).
int32_t FormatFromFlags(uint32_t flags);
const VertexLayout* LayoutOfFormat(int32_t format);

// Texture slots of an effect draw: textures bound to effect parameters since the last draw.
constexpr int kEffectTextureSlots = 6;

// One batch of an uploaded buffer: triangles sharing texture, second texture and alpha.
struct DrawRange {
  uint32_t firstIndex;
  uint32_t endIndex;
  uint32_t lowestVertex;  // smallest vertex index used, minus 1, at least 0
  uint32_t vertexEnd;     // largest vertex index used, plus 1, at most the vertex count
  int32_t texture;
  int32_t secondTexture;
  int32_t lightmap1;
  int32_t lightmap2;
  uint16_t alpha;
  uint16_t material;
};

struct EffectTechnique {
  const char* name;
  uint32_t index;
  uint32_t passes;
};

class CVertexBuffer {
 public:
  CVertexBuffer();
  ~CVertexBuffer() = default;
  CVertexBuffer(const CVertexBuffer&) = delete;
  CVertexBuffer& operator=(const CVertexBuffer&) = delete;

  void SetRenderer(CRenderer* r);
  int32_t Create(int32_t vertices, int32_t indices) { return CreateBuffers(vertices, indices, 0); }
  // Format and stride from the flag word, then the device buffers; the index buffer's result.
  // Counts above what 16-bit indices can address, or negative, are refused.
  int32_t CreateBuffers(int32_t vertices, int32_t indices, int32_t frames);

  int32_t LockVertices();
  int32_t UnlockVertices();
  int32_t LockIndices();
  int32_t UnlockIndices();

  // Setters write vertex i of the locked buffer and, when kept, the main-memory copy; a format
  // without the attribute, an index out of range or an unlocked buffer leaves them unchanged.
  void SetPosition(int32_t i, float x, float y, float z);
  void SetNormal(int32_t i, float x, float y, float z);
  void SetColor(int32_t i, float r, float g, float b, float a);
  void SetColorRGB(int32_t i, float r, float g, float b) { SetColor(i, r, g, b, 1.0f); }
  void SetUV0(int32_t i, float u, float v) { SetUV(0, i, u, v); }
  void SetUV1(int32_t i, float u, float v) { SetUV(1, i, u, v); }
  void SetUV2(int32_t i, float u, float v) { SetUV(2, i, u, v); }
  void SetUV3(int32_t i, float u, float v) { SetUV(3, i, u, v); }
  void SetBlendWeight(int32_t i, int32_t k, float w);
  void SetBoneIndex(int32_t i, int32_t k, uint8_t index);
  void SetTriangle(int32_t t, uint16_t a, uint16_t b, uint16_t c);

  // The buffers made and filled from the mesh; the final index unlock's result. A mesh with an
  // index past its vertices, or more vertices than 16-bit indices address, is refused.
  int32_t FillFromMesh(const CObject3D* mesh, uint32_t flags);
  // One zero-area quad per distinct edge, its halves carrying the normals of the two faces that
  // meet there (both the one face's on an open edge, so it never extrudes).
  void BuildEdgeBuffer(const CObject3D* mesh, uint32_t flags);

  // Compiles the script into the buffer's effect once: null on success (or when compiled
  // already), else "ERROR Compile Script" (the compiler refused a part of it, which the
  // compiler's ErrorText tells), "ERROR Create Effect" or "ERROR effect=NULL", and the buffer
  // has no effect.
  const char* ReadShader(const char* script);
  void SetViewProjParam(const char* name);
  void SetWorldParam(const char* name);
  void SetVectorParam(const char* name, float x, float y, float z);
  void SetScalarParam(const char* name, float v);
  void SetTextureParam(const char* name, int32_t textureId);
  void SetLightmapParam(const char* name, int32_t textureId);

  // Releases everything the buffer holds; the object stays and may be created again.
  void Release();
  // Unlocks and releases the device buffers only; counts, copies and ranges stay.
  void ReleaseDeviceObjects();
  void ResetSlots();

  // Main-memory state.
  uint32_t flags;
  int32_t vertexCount;
  int32_t indexCount;
  int32_t stride;
  uint8_t prepared;  // 1 when the buffer carries draw ranges
  int32_t drawVertexCount;
  int32_t drawIndexCount;
  std::vector<DrawRange> drawRanges;
  int32_t format;
  int32_t* vertexMap;  // buffer vertex → mesh vertex, or null
  CShaderCompiler* program;
  CRenderer* renderer;
  int32_t lightIndices[3];
  int32_t dynamic;
  d3d8::ID3DXEffect* effect;
  EffectTechnique technique;
  int32_t effectTextureCount;
  d3d8::IDirect3DBaseTexture8* effectTextures[kEffectTextureSlots];
  uint8_t* lockedVertices;
  uint16_t* lockedIndices;
  uint8_t* vertexCopy;
  uint16_t* indexCopy;
  d3d8::IDirect3DVertexBuffer8* vertexBuffer;
  d3d8::IDirect3DVertexBuffer8** morphBuffers;
  int32_t morphFrameCount;
  d3d8::IDirect3DIndexBuffer8* indexBuffer;
  d3d8::IDirect3DDevice8* device;

  // Draw-time state of CRenderer::DrawMesh.
  CVertexBuffer* shadowCompanion;
  int32_t shadowLight;
  float shadowLength;
  CVector3 objectPosition;
  CVector3 environmentAxis;
  float tweenFactor;
  int32_t slots[8];

 private:
  friend struct GpuBufferList;
  void SetUV(int set, int32_t i, float u, float v);
  // Writes n bytes at byte offset of vertex i into the locked buffer and the copy.
  void WriteVertex(int32_t i, int32_t offset, const void* bytes, size_t n);
  void CreateDeviceBuffers();
  void ReleaseEffect();
  void TakeStageTexture(const char* name);
  bool counted_;  // counted among the live buffers
};

// The process-wide list of buffers holding device objects, walked around a device loss.
struct GpuBufferList {
  static void Add(CVertexBuffer* buffer);
  static void Remove(CVertexBuffer* buffer);
  static void RemoveByDevice(d3d8::IDirect3DDevice8* device);
  static void LoseEffects(d3d8::IDirect3DDevice8* device);
  static void ResetEffects(d3d8::IDirect3DDevice8* device);
  static void ReleaseDeviceBuffers(d3d8::IDirect3DDevice8* device);
  static void RestoreDeviceBuffers(d3d8::IDirect3DDevice8* device);
  static int32_t Count();
  static std::vector<CVertexBuffer*>& Buffers();
};

// A vertex colour as the buffers store it: alpha, red, green, blue bytes of 0xAARRGGBB, each
// the channel × 255 truncated.
uint32_t PackVertexColour(float r, float g, float b, float a);

// Buffers created and not yet released.
int32_t LiveVertexBufferCount();
