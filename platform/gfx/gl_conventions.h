// Every convention where Direct3D 8 and OpenGL differ, settled in one place:
// - depth: clip-space z in [0, w] (glClipControl ZERO_TO_ONE), depth range [MinZ, MaxZ];
// - rows: with glClipControl UPPER_LEFT, NDC y = +1 lands in framebuffer row 0, so the back-buffer
//   FBO, textures (texel row 0 = v 0) and read-back all keep Direct3D's top-down row order; only
//   Present flips, into the window whose row 0 is at the bottom;
// - viewport: Direct3D's X, Y (from the top) are glViewport's x, y in that top-down framebuffer;
// - culling: Direct3D culls by the winding seen on screen; CULL_CCW removes counter-clockwise
//   triangles, CULL_CW clockwise ones;
// - pixel centres: both rasterise the same pixels for integer edges; texture coordinates of
//   pre-transformed vertices follow GL's +0.5 centre (no half-texel shift is applied);
// - colours: D3DCOLOR and 32-bit texels are B, G, R, A bytes, given to GL as GL_BGRA.
#pragma once

#include "platform/gfx/d3d8.h"
#include "platform/gfx/gl_api.h"

namespace d3d8 {

// Switches the context to Direct3D's clip space and row order.
void ApplyClipConventions();

// glViewport and glDepthRange for a Direct3D viewport.
void ApplyViewport(const D3DVIEWPORT8& viewport);

// glFrontFace/glCullFace/GL_CULL_FACE for a D3DCULL value.
void ApplyCullMode(DWORD cullMode);

// A pre-transformed (XYZRHW) vertex in clip coordinates for the viewport, drawn with identity
// transforms: x, y in pixels, z the depth value in 0..1, rhw = 1/w.
void ScreenToClip(const D3DVIEWPORT8& viewport, const float xyzrhw[4], float clip[4]);

// glTexImage2D's internal format, format and type for a texture format; false if none.
bool TextureUploadFormat(D3DFORMAT format, GLint* internalFormat, GLenum* pixelFormat, GLenum* pixelType);

// Blits the back-buffer FBO into the window's back buffer, turning the rows the window's way.
void BlitToWindow(GLuint backBufferFbo, int width, int height);

// Reads the back-buffer FBO into bgra (top row first, Direct3D's layout).
void ReadBackBufferRows(GLuint backBufferFbo, int width, int height, uint8_t* bgra, UINT pitch);

}  // namespace d3d8
