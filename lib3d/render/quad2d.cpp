// Screen-space textured rectangles: pre-transformed vertices drawn at once as a fan, or appended
// to the optional batch that is drawn as one triangle list when something else needs the device.
#include "lib3d/render/device_calls.h"
#include "lib3d/render/renderer.h"

using namespace d3d8;
using namespace render_detail;

namespace {

uint32_t PackColour(float r, float g, float b, uint32_t alpha) {
  return (alpha << 24) | (PackChannel(r) << 16) | (PackChannel(g) << 8) | PackChannel(b);
}

void DrawQuad(CRenderer& renderer, float x, float y, float w, float h, float s0, float t0, float s1, float t1,
              uint32_t colour) {
  const CQuadVertex topLeft{x, y, kQuadDepth, 0.0f, colour, s0, t0};
  const CQuadVertex topRight{x + w, y, kQuadDepth, 0.0f, colour, s1, t0};
  const CQuadVertex bottomRight{x + w, y + h, kQuadDepth, 0.0f, colour, s1, t1};
  const CQuadVertex bottomLeft{x, y + h, kQuadDepth, 0.0f, colour, s0, t1};

  if (renderer.batch2D) {
    if (renderer.batch2DCount > 511) renderer.Flush2D();
    const float rhw = renderer.nearPlane + 0.1f;
    CQuadVertex* out = renderer.batch2D + renderer.batch2DCount * 3;
    const CQuadVertex corners[6] = {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};
    for (const CQuadVertex& corner : corners) {
      *out = corner;
      out->rhw = rhw;
      ++out;
    }
    renderer.batch2DCount += 2;
    return;
  }
  if (!renderer.device) return;
  CQuadVertex fan[4] = {topLeft, topRight, bottomRight, bottomLeft};
  const float rhw = 2.0f / (renderer.nearPlane + renderer.farPlane);
  for (CQuadVertex& corner : fan) corner.rhw = rhw;
  renderer.device->SetVertexShader(kQuadVertexFormat);
  renderer.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(CQuadVertex));
}

}  // namespace

void CRenderer::DrawQuad2D(float x, float y, float w, float h, float s0, float t0, float s1, float t1, float r,
                           float g, float b) {
  DrawQuad(*this, x, y, w, h, s0, t0, s1, t1, PackColour(r, g, b, 255));
}

void CRenderer::DrawQuad2DAlpha(float x, float y, float w, float h, float s0, float t0, float s1, float t1, float r,
                                float g, float b, float alpha) {
  DrawQuad(*this, x, y, w, h, s0, t0, s1, t1, PackColour(r, g, b, PackChannel(alpha)));
}

void CRenderer::Flush2D() {
  if (batch2DCount <= 0) return;
  if (device) {
    device->SetVertexShader(kQuadVertexFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(batch2DCount), batch2D, sizeof(CQuadVertex));
  }
  batch2DCount = 0;
}
