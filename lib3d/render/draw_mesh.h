// The mesh drawing's own header: one draw of one buffer through its path (CRenderer::DrawMesh),
// shared by the files of the paths (draw_mesh.cpp, draw_mesh_shadow.cpp, draw_mesh_lightmap.cpp).
#pragma once

#include "lib3d/render/renderer.h"
#include "lib3d/render/vertex_buffer.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/d3dx8_effect.h"

namespace mesh_draw {

constexpr d3d8::DWORD kFvfXyzDiffuseTex1 = d3d8::D3DFVF_XYZ | d3d8::D3DFVF_DIFFUSE | d3d8::D3DFVF_TEX1;
constexpr d3d8::DWORD kFvfXyzNormalTex1 = d3d8::D3DFVF_XYZ | d3d8::D3DFVF_NORMAL | d3d8::D3DFVF_TEX1;

// What one draw call of a path covers: the whole buffer, or one draw range.
struct DrawSpan {
  d3d8::UINT minIndex, vertexCount, startIndex, primitives;
};

inline DrawSpan WholeBuffer(const CVertexBuffer& b) {
  return {0, static_cast<d3d8::UINT>(b.drawVertexCount), 0, static_cast<d3d8::UINT>(b.drawIndexCount / 3)};
}

inline DrawSpan RangeSpan(const DrawRange& r) {
  return {r.lowestVertex, r.vertexEnd - r.lowestVertex, r.firstIndex, (r.endIndex - r.firstIndex) / 3};
}

// The device's view, world and projection, and view × projection.
struct DeviceTransforms {
  d3d8::D3DXMATRIX view, world, projection, viewProjection;
  explicit DeviceTransforms(d3d8::IDirect3DDevice8& dev);
  // The camera: the translation row of the view's inverse.
  CVector3 Camera() const;
};

class MeshDraw {
 public:
  MeshDraw(CRenderer& r, CVertexBuffer& b)
      : r_(r), b_(b), dev_(*r.device), replaceAtEnd_(r.GetOption(OptionName::kStencilReplaceAtEnd) != 0) {}

  void Run();

 private:
  void SetUpVertices();
  void SetMaterialOf(TextureId texture);
  void DrawSpanCall(const DrawSpan& span) {
    dev_.DrawIndexedPrimitive(d3d8::D3DPT_TRIANGLELIST, span.minIndex, span.vertexCount, span.startIndex,
                              span.primitives);
  }
  // One fixed-function draw counts as the last pass of the stencil rule.
  void FixedFunctionPass(const DrawSpan& span) {
    if (replaceAtEnd_) dev_.SetRenderState(d3d8::D3DRS_STENCILPASS, d3d8::D3DSTENCILOP_REPLACE);
    DrawSpanCall(span);
  }
  void EffectPasses(d3d8::ID3DXEffect* effect, const DrawSpan& span);
  bool CreateSlot(int slot, bool chooseTechnique);
  // The alpha kinds that the renderer's option draws (AlphaKindsDrawn), as the half-open range
  // [*first, *end).
  void AlphaKinds(int* first, int* end);
  bool Blend(const DrawSpan& span, d3d8::DWORD coord0, d3d8::DWORD coord1);
  bool Environment(const DrawSpan& span);
  bool OwnEffect();
  bool Ranges();
  bool ShadowVolumes();
  bool Lightmapped();
  void EndStates();

  CRenderer& r_;
  CVertexBuffer& b_;
  d3d8::IDirect3DDevice8& dev_;
  const bool replaceAtEnd_;
};

}  // namespace mesh_draw
