// Render targets on OpenGL: a framebuffer object per render-target texture level, with the
// texture's own GL texture as its colour attachment (what is drawn stays on the GPU and is what the
// texture samples afterwards), a renderbuffer per created depth surface, and the framebuffer that
// clears and draws go to. Under the clip conventions of gl_conventions.h a texture drawn this way
// holds its top row in texel row 0 (v = 0), as Direct3D's render targets do.
#pragma once

#include "platform/gfx/gl_api.h"

namespace d3d8 {

class SurfaceObject;

class GLRenderTargets {
 public:
  // The back buffer's framebuffer and depth renderbuffer, made again by every Open; the back
  // buffer with that depth buffer becomes the target.
  void UseBackBuffer(GLuint framebuffer, GLuint depth, bool depthHasStencil);
  // colour: the back buffer's surface, or a render-target texture level whose GL texture is
  // colourTexture; depth: the depth surface (null: none), backBufferDepth: it is the back buffer's.
  void Select(SurfaceObject* colour, GLuint colourTexture, SurfaceObject* depth, bool backBufferDepth);
  // The framebuffer clears and draws go to.
  GLuint Framebuffer() const { return current_; }
  // A surface that goes takes its framebuffer or renderbuffer with it.
  void Forget(SurfaceObject* surface);

 private:
  GLuint backBuffer_ = 0, backBufferDepth_ = 0;
  bool backBufferStencil_ = false;
  GLuint current_ = 0;
};

}  // namespace d3d8
