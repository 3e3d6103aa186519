// Headless OpenGL context for the effect layer's GPU tests (EGL surfaceless, Mesa llvmpipe) and
// the few entry points of ARB programs and framebuffer objects the tests call directly.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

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
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus;
  PFNGLCLAMPCOLORPROC ClampColor;
  PFNGLCLIPCONTROLPROC ClipControl;
  PFNGLACTIVETEXTUREPROC ActiveTexture;
};

// Makes the process's test context current (created on first use). False when no context can be
// made; *why then says what failed.
bool MakeTestGlContext(std::string* why);
const GlEntryPoints& Gl();

// Loads an ARB program of the given target; 0 with *error set when GL refuses it.
GLuint LoadArbProgram(GLenum target, const std::string& text, std::string* error);

}  // namespace effects_test

// Skips the test when no GL context exists, but fails it when CI is set, so that CI cannot pass
// with every pixel test skipped.
#define REQUIRE_TEST_GL()                                                         \
  do {                                                                            \
    std::string why_;                                                             \
    if (!effects_test::MakeTestGlContext(&why_)) {                                \
      if (std::getenv("CI")) FAIL() << "no GL context under CI: " << why_;        \
      GTEST_SKIP() << "no GL context: " << why_;                                  \
    }                                                                             \
  } while (0)
