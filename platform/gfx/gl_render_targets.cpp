// Framebuffers of render-target texture levels and renderbuffers of depth surfaces (see
// gl_render_targets.h).
#include "platform/gfx/gl_render_targets.h"

#include <cstdio>

#include "platform/gfx/resources.h"

namespace d3d8 {
namespace {

GLenum DepthStorage(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D24S8: return GL_DEPTH24_STENCIL8;
    case D3DFMT_D32: return GL_DEPTH_COMPONENT32;
    case D3DFMT_D16: return GL_DEPTH_COMPONENT16;
    default: return GL_DEPTH_COMPONENT24;
  }
}

GLuint DepthRenderbuffer(SurfaceObject* depth) {
  if (!depth->backendName) {
    glGenRenderbuffers(1, &depth->backendName);
    glBindRenderbuffer(GL_RENDERBUFFER, depth->backendName);
    glRenderbufferStorage(GL_RENDERBUFFER, DepthStorage(depth->format()), GLsizei(depth->width()),
                          GLsizei(depth->height()));
  }
  return depth->backendName;
}

}  // namespace

void GLRenderTargets::UseBackBuffer(GLuint framebuffer, GLuint depth, bool depthHasStencil) {
  backBuffer_ = framebuffer;
  backBufferDepth_ = depth;
  backBufferStencil_ = depthHasStencil;
  current_ = framebuffer;
}

void GLRenderTargets::Select(SurfaceObject* colour, GLuint colourTexture, SurfaceObject* depth,
                             bool backBufferDepth) {
  GLuint framebuffer = backBuffer_;
  if (colour->kind() == SurfaceObject::Kind::TextureLevel) {
    if (!colour->backendName) {
      glGenFramebuffers(1, &colour->backendName);
      glBindFramebuffer(GL_FRAMEBUFFER, colour->backendName);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture,
                             GLint(colour->level()));
    }
    framebuffer = colour->backendName;
  }
  GLuint renderbuffer = 0;
  bool stencil = false;
  if (backBufferDepth) {
    renderbuffer = backBufferDepth_;
    stencil = backBufferStencil_;
  } else if (depth) {
    renderbuffer = DepthRenderbuffer(depth);
    stencil = depth->format() == D3DFMT_D24S8;
  }
  // A colour surface pairs with any depth surface at least its size, so the depth attachment is
  // made again at every selection (a few calls, once per switch, never per draw); a framebuffer
  // is as large as the smaller of its attachments, which is the colour surface.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (renderbuffer)
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, renderbuffer);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    std::fprintf(stderr, "gfx: the render target's framebuffer is incomplete (0x%x)\n", status);
  current_ = framebuffer;
}

void GLRenderTargets::Forget(SurfaceObject* surface) {
  if (!surface->backendName) return;
  if (surface->kind() == SurfaceObject::Kind::TextureLevel) {
    if (current_ == surface->backendName) current_ = backBuffer_;
    glDeleteFramebuffers(1, &surface->backendName);
  } else {
    glDeleteRenderbuffers(1, &surface->backendName);
  }
  surface->backendName = 0;
}

}  // namespace d3d8
