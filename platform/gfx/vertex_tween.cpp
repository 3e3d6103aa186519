// Tweening on the CPU: the blend Direct3D's fixed-function pipeline makes ahead of lighting.
#include "platform/gfx/vertex_tween.h"

#include <cstring>

namespace d3d8 {

namespace {

// A FLOAT3 element of the draw's n-th vertex (counted from the stream's first vertex).
void Read3(const DrawCall& call, const VertexElement& e, UINT n, float* out) {
  std::memcpy(out, call.streamData[e.stream] + size_t(n) * call.streamStride[e.stream] + e.offset, 12);
}

float TweenFactor(const DeviceState& state) {
  float factor;
  std::memcpy(&factor, &state.renderStates[D3DRS_TWEENFACTOR], 4);
  return factor;
}

}  // namespace

bool DrawTweens(const DeviceState& state, const DrawCall& call) {
  const VertexLayout& layout = *call.layout;
  const VertexElement* p1 = layout.Find(D3DVSDE_POSITION);
  const VertexElement* p2 = layout.Find(D3DVSDE_POSITION2);
  return state.renderStates[D3DRS_VERTEXBLEND] == D3DVBF_TWEENING && !layout.pretransformed && p1 && p2 &&
         p1->type == D3DVSDT_FLOAT3 && p2->type == D3DVSDT_FLOAT3;
}

void TweenVertices(const DeviceState& state, const DrawCall& call, int first, std::vector<float>* out) {
  const VertexLayout& layout = *call.layout;
  const VertexElement* p1 = layout.Find(D3DVSDE_POSITION);
  const VertexElement* p2 = layout.Find(D3DVSDE_POSITION2);
  const VertexElement* n1 = layout.Find(D3DVSDE_NORMAL);
  const VertexElement* n2 = layout.Find(D3DVSDE_NORMAL2);
  if (n1 && n1->type != D3DVSDT_FLOAT3) n1 = nullptr;
  if (n2 && n2->type != D3DVSDT_FLOAT3) n2 = nullptr;
  const float t = TweenFactor(state);
  // The vertices the draw reads, counted from the stream's first vertex.
  const UINT lowest = call.indices ? call.lowestIndex : 0;
  const UINT highest = call.indices ? call.highestIndex : call.vertexCount - 1;
  out->clear();
  if (call.vertexCount == 0) return;
  out->assign(size_t(first + highest + 1) * 6, 0.0f);
  for (UINT n = lowest; n <= highest; ++n) {
    float* v = out->data() + size_t(first + n) * 6;
    float a[3], b[3];
    Read3(call, *p1, n, a);
    Read3(call, *p2, n, b);
    for (int k = 0; k < 3; ++k) v[k] = a[k] * (1.0f - t) + b[k] * t;
    if (!n1) continue;
    Read3(call, *n1, n, a);
    if (n2) Read3(call, *n2, n, b);
    for (int k = 0; k < 3; ++k) v[3 + k] = n2 ? a[k] * (1.0f - t) + b[k] * t : a[k];
  }
}

}  // namespace d3d8
