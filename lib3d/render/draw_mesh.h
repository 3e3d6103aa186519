// The mesh drawing's own header: one draw of one buffer through its path (CRenderer::DrawMesh),
// shared by the files of the paths (draw_mesh.cpp, draw_mesh_shadow.cpp, draw_mesh_lightmap.cpp).
#pragma once

#include "lib3d/render/renderer.h"
#include "lib3d/render/vertex_buffer.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/d3dx8_effect.h"

namespace mesh_draw {

using namespace d3d8;

constexpr DWORD kFvfXyzDiffuseTex1 = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFvfXyzNormalTex1 = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// What one draw call of a path covers: the whole buffer, or one draw range.
struct DrawSpan {
  UINT minIndex, vertexCount, startIndex, primitives;
};

inline DrawSpan WholeBuffer(const CVertexBuffer& b) {
  return {0, static_cast<UINT>(b.drawVertexCount), 0, static_cast<UINT>(b.drawIndexCount / 3)};
}

inline DrawSpan RangeSpan(const DrawRange& r) {
  return {r.lowestVertex, r.vertexEnd - r.lowestVertex, r.firstIndex, (r.endIndex - r.firstIndex) / 3};
}

// The device's view, world and projection, and view × projection.
struct DeviceTransforms {
  D3DXMATRIX view, world, projection, viewProjection;
  explicit DeviceTransforms(IDirect3DDevice8& dev);
  // The camera: the translation row of the view's inverse.
  CVector3 Camera() const;
};

class MeshDraw {
 public:
  MeshDraw(CRenderer& r, CVertexBuffer& b)
      : r_(r), b_(b), dev_(*r.device), replaceAtEnd_(r.GetOption("Stencil : Replace at End") != 0) {}

  void Run();

 private:
  void SetUpVertices();
  void SetMaterialOf(TextureId texture);
  void DrawSpanCall(const DrawSpan& span) {
    dev_.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, span.minIndex, span.vertexCount, span.startIndex, span.primitives);
  }
  // One fixed-function draw counts as the last pass of the stencil rule.
  void FixedFunctionPass(const DrawSpan& span) {
    if (replaceAtEnd_) dev_.SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    DrawSpanCall(span);
  }
  void EffectPasses(ID3DXEffect* effect, const DrawSpan& span);
  bool CreateSlot(int slot, bool chooseTechnique);
  // The alpha kinds that option "d" draws, as the half-open range [*first, *end).
  void AlphaKinds(int* first, int* end);
  bool Blend(const DrawSpan& span, DWORD coord0, DWORD coord1);
  bool Environment(const DrawSpan& span);
  bool OwnEffect();
  bool Ranges();
  bool ShadowVolumes();
  bool Lightmapped();
  void EndStates();

  CRenderer& r_;
  CVertexBuffer& b_;
  IDirect3DDevice8& dev_;
  const bool replaceAtEnd_;
};

}  // namespace mesh_draw
