// Headless OpenGL context for the effect layer's GPU tests.
#include "tests/effects/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

namespace effects_test {

namespace {

// Sets up one windowless desktop OpenGL context through EGL and loads the GL functions that need a
// run-time lookup. MakeTestGlContext runs Create on its first call and stores the outcome in
// g_state, with the reason for a failure in g_why; later calls repeat that answer without a new
// attempt. Gl and LoadArbProgram use the table g_gl, so MakeTestGlContext has to succeed before
// either is useful.
GlEntryPoints g_gl;
int g_state = 0;  // 0 untried, 1 ready, -1 failed
std::string g_why;

// Records the missing name in g_why. The && chain in Create stops at the first failure, so that
// name is the one reported.
template <typename T>
bool Load(T* fn, const char* name) {
  *fn = reinterpret_cast<T>(eglGetProcAddress(name));
  if (!*fn) g_why = std::string("missing ") + name;
  return *fn != nullptr;
}

bool Create() {
  // Few rasterizer threads keep the suite's wall time low on a shared machine.
  setenv("LP_NUM_THREADS", "2", 0);
  // An extension function, so it is looked up at run time and can be absent.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    g_why = "no eglGetPlatformDisplayEXT";
    return false;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    g_why = "no surfaceless EGL display";
    return false;
  }
  // EGL's default API is OpenGL ES, so desktop OpenGL has to be bound before the context is
  // created.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    g_why = "no desktop OpenGL through EGL";
    return false;
  }
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
  // Without a surface there is no default framebuffer to draw to; drawing needs a framebuffer
  // object. The context becomes current on the calling thread only.
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    g_why = "no OpenGL context";
    return false;
  }
  return Load(&g_gl.GenPrograms, "glGenProgramsARB") &&
         Load(&g_gl.DeletePrograms, "glDeleteProgramsARB") &&
         Load(&g_gl.BindProgram, "glBindProgramARB") &&
         Load(&g_gl.ProgramString, "glProgramStringARB") &&
         Load(&g_gl.ProgramEnvParameter4fv, "glProgramEnvParameter4fvARB") &&
         Load(&g_gl.VertexAttribPointer, "glVertexAttribPointer") &&
         Load(&g_gl.EnableVertexAttribArray, "glEnableVertexAttribArray") &&
         Load(&g_gl.DisableVertexAttribArray, "glDisableVertexAttribArray") &&
         Load(&g_gl.GenFramebuffers, "glGenFramebuffers") &&
         Load(&g_gl.DeleteFramebuffers, "glDeleteFramebuffers") &&
         Load(&g_gl.BindFramebuffer, "glBindFramebuffer") &&
         Load(&g_gl.FramebufferTexture2D, "glFramebufferTexture2D") &&
         Load(&g_gl.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
         Load(&g_gl.GenRenderbuffers, "glGenRenderbuffers") &&
         Load(&g_gl.DeleteRenderbuffers, "glDeleteRenderbuffers") &&
         Load(&g_gl.BindRenderbuffer, "glBindRenderbuffer") &&
         Load(&g_gl.RenderbufferStorage, "glRenderbufferStorage") &&
         Load(&g_gl.CheckFramebufferStatus, "glCheckFramebufferStatus") &&
         Load(&g_gl.ClampColor, "glClampColor") &&
         Load(&g_gl.ClipControl, "glClipControl") &&
         Load(&g_gl.ActiveTexture, "glActiveTexture");
}

}  // namespace

bool MakeTestGlContext(std::string* why) {
  if (g_state == 0) g_state = Create() ? 1 : -1;
  // A null why is accepted by callers that need only the result.
  if (g_state < 0 && why) *why = g_why;
  return g_state > 0;
}

const GlEntryPoints& Gl() { return g_gl; }

// On success the program stays bound to target and the caller owns the id.
GLuint LoadArbProgram(GLenum target, const std::string& text, std::string* error) {
  GLuint id = 0;
  g_gl.GenPrograms(1, &id);
  g_gl.BindProgram(target, id);
  // Clears errors left by earlier calls, so that the check after ProgramString sees only this
  // program's.
  while (glGetError() != GL_NO_ERROR) {
  }
  g_gl.ProgramString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
  if (glGetError() != GL_NO_ERROR) {
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    const char* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    // Quotes up to 60 characters of the text from the error position, or from its start when the
    // position is negative.
    if (error) {
      *error = std::string(message ? message : "?") + " at " + std::to_string(position) + ": " +
               text.substr(position < 0 ? 0 : static_cast<size_t>(position), 60);
    }
    g_gl.DeletePrograms(1, &id);
    return 0;
  }
  return id;
}

}  // namespace effects_test
