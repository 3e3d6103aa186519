// The present parameters of the small windowed devices that tests, benchmarks and fuzzers make
// directly on a backend.
#pragma once

#include <cstring>

#include "platform/gfx/d3d8.h"

namespace gfxtest {

// A width × height X8R8G8B8 back buffer that can be locked, with a D24X8 (or D24S8) depth buffer.
inline d3d8::D3DPRESENT_PARAMETERS WindowedParameters(unsigned width, unsigned height, bool stencil = false) {
  d3d8::D3DPRESENT_PARAMETERS p;
  std::memset(&p, 0, sizeof p);
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = d3d8::D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = d3d8::D3DSWAPEFFECT_FLIP;
  p.Windowed = d3d8::TRUE;
  p.EnableAutoDepthStencil = d3d8::TRUE;
  p.AutoDepthStencilFormat = stencil ? d3d8::D3DFMT_D24S8 : d3d8::D3DFMT_D24X8;
  p.Flags = d3d8::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  return p;
}

}  // namespace gfxtest
