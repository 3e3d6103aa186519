// Direct3D's conventions on OpenGL (see gl_conventions.h).
#include "platform/gfx/gl_conventions.h"

namespace d3d8 {

void ApplyClipConventions() { glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE); }

void ApplyViewport(const D3DVIEWPORT8& v) {
  glViewport(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
  glDepthRange(v.MinZ, v.MaxZ);
}

void ApplyCullMode(DWORD cullMode) {
  if (cullMode == D3DCULL_NONE) {
    glDisable(GL_CULL_FACE);
    return;
  }
  // Under UPPER_LEFT clip control GL judges the winding as it appears in the presented picture,
  // so GL's counter-clockwise front faces are the ones that look counter-clockwise on screen.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glCullFace(cullMode == D3DCULL_CCW ? GL_FRONT : GL_BACK);
}

void ScreenToClip(const D3DVIEWPORT8& v, const float p[4], float clip[4]) {
  float w = p[3] > 0.0f ? 1.0f / p[3] : 1.0f;
  float nx = (p[0] - float(v.X)) / float(v.Width) * 2.0f - 1.0f;
  float ny = 1.0f - (p[1] - float(v.Y)) / float(v.Height) * 2.0f;
  // The vertex z is the depth value itself; undo the viewport's depth range mapping.
  float range = v.MaxZ - v.MinZ;
  float nz = range > 0.0f ? (p[2] - v.MinZ) / range : p[2];
  clip[0] = nx * w;
  clip[1] = ny * w;
  clip[2] = nz * w;
  clip[3] = w;
}

bool TextureUploadFormat(D3DFORMAT format, GLint* internal, GLenum* pixelFormat, GLenum* type) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      *internal = GL_RGBA8, *pixelFormat = GL_BGRA, *type = GL_UNSIGNED_BYTE;
      return true;
    case D3DFMT_X8R8G8B8:  // GL_RGB8: the unused byte never reaches alpha, which reads 1
      *internal = GL_RGB8, *pixelFormat = GL_BGRA, *type = GL_UNSIGNED_BYTE;
      return true;
    case D3DFMT_R5G6B5:
      *internal = GL_RGB5, *pixelFormat = GL_RGB, *type = GL_UNSIGNED_SHORT_5_6_5;
      return true;
    case D3DFMT_X1R5G5B5:
      *internal = GL_RGB5, *pixelFormat = GL_BGRA, *type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
      return true;
    case D3DFMT_A1R5G5B5:
      *internal = GL_RGB5_A1, *pixelFormat = GL_BGRA, *type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
      return true;
    case D3DFMT_A4R4G4B4:
      *internal = GL_RGBA4, *pixelFormat = GL_BGRA, *type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
      return true;
    case D3DFMT_X4R4G4B4:
      *internal = GL_RGB4, *pixelFormat = GL_BGRA, *type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
      return true;
    case D3DFMT_L8:
      *internal = GL_LUMINANCE8, *pixelFormat = GL_LUMINANCE, *type = GL_UNSIGNED_BYTE;
      return true;
    case D3DFMT_A8:
      *internal = GL_ALPHA8, *pixelFormat = GL_ALPHA, *type = GL_UNSIGNED_BYTE;
      return true;
    default:
      return false;
  }
}

void BlitToWindow(GLuint fbo, int width, int height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void ReadBackBufferRows(GLuint fbo, int width, int height, uint8_t* bgra, UINT pitch) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / 4));
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

}  // namespace d3d8
