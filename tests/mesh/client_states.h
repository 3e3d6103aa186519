// The state the client's video start leaves the renderer in (its projection values, up vector,
// depth, culling, stage, blend, lighting and mipmap settings), for drawing as the client draws
// on a device made by a test or benchmark.
#pragma once

#include "lib3d/render/render.h"

inline void SetClientStates(CRender& render, d3d8::IDirect3DDevice8* device, unsigned width, unsigned height) {
  render.device = device;
  render.currentTarget = kTargetScreen;
  render.Width = static_cast<int32_t>(width);
  render.Height = static_cast<int32_t>(height);
  render.InitViewport();
  render.focal = static_cast<float>(width);
  SetUpVector(0, 1, 0);
  render.nearPlane = 100;
  render.farPlane = 10000;
  render.SetState(RS_DEPTH, 1);
  render.SetState(RS_CULL, RV_CULL_CCW);
  render.SetState(RS_TEXTURE0, 1);
  render.SetState(RS_BLEND, 1);
  render.SetState(RS_LIGHTING, 1);
  render.SetState(RS_SPECULAR, 1);
  render.SetState(RS_TEXTURE_CREATION, 15);
}
