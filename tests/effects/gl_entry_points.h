// The OpenGL entry points of ARB programs and framebuffer objects that the effect layer's GPU
// tests call directly, on the shared headless test context (tests/gfx/gl_test_context.h).
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "tests/gfx/gl_test_context.h"

namespace effects_test {

struct GlEntryPoints {
  PFNGLGENPROGRAMSARBPROC GenPrograms;
  PFNGLDELETEPROGRAMSARBPROC DeletePrograms;
  PFNGLBINDPROGRAMARBPROC BindProgram;
  PFNGLPROGRAMSTRINGARBPROC ProgramString;
  PFNGLPROGRAMENVPARAMETER4FVARBPROC ProgramEnvParameter4fv;
  PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
  PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
  PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D;
  PFNGLCLAMPCOLORPROC ClampColor;
  PFNGLACTIVETEXTUREPROC ActiveTexture;
};

// The entry points on the current context (loaded on first use).
const GlEntryPoints& Gl();

// Loads an ARB program of the given target; 0 with *error set when GL refuses it.
GLuint LoadArbProgram(GLenum target, const std::string& text, std::string* error);

}  // namespace effects_test
