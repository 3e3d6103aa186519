// The OpenGL entry points the effect layer's GPU tests call directly.
#include "tests/effects/gl_entry_points.h"

#include <EGL/egl.h>

namespace effects_test {

namespace {

// Looks up the GL functions the tests call directly and loads ARB assembly programs with them. The
// table is filled once, on the first call of Gl, and shared from then on; LoadArbProgram goes
// through it. This code makes no context itself, so one must be current before a program is
// loaded.
template <typename T>
void Load(T* fn, const char* name) {
  *fn = reinterpret_cast<T>(eglGetProcAddress(name));
}

GlEntryPoints LoadAll() {
  GlEntryPoints gl;
  Load(&gl.GenPrograms, "glGenProgramsARB");
  Load(&gl.DeletePrograms, "glDeleteProgramsARB");
  Load(&gl.BindProgram, "glBindProgramARB");
  Load(&gl.ProgramString, "glProgramStringARB");
  Load(&gl.ProgramEnvParameter4fv, "glProgramEnvParameter4fvARB");
  Load(&gl.VertexAttribPointer, "glVertexAttribPointer");
  Load(&gl.EnableVertexAttribArray, "glEnableVertexAttribArray");
  Load(&gl.DisableVertexAttribArray, "glDisableVertexAttribArray");
  Load(&gl.GenFramebuffers, "glGenFramebuffers");
  Load(&gl.DeleteFramebuffers, "glDeleteFramebuffers");
  Load(&gl.BindFramebuffer, "glBindFramebuffer");
  Load(&gl.FramebufferTexture2D, "glFramebufferTexture2D");
  Load(&gl.ClampColor, "glClampColor");
  Load(&gl.ActiveTexture, "glActiveTexture");
  return gl;
}

}  // namespace

const GlEntryPoints& Gl() {
  // A function-local static is initialised once, even when several threads make the first call.
  static const GlEntryPoints gl = LoadAll();
  return gl;
}

// Returns an id the caller owns, with the program still bound to target. A refused program is
// deleted and gives 0.
GLuint LoadArbProgram(GLenum target, const std::string& text, std::string* error) {
  const GlEntryPoints& gl = Gl();
  GLuint id = 0;
  gl.GenPrograms(1, &id);
  gl.BindProgram(target, id);
  // Errors from earlier calls would otherwise be taken for a refusal of this program.
  while (glGetError() != GL_NO_ERROR) {
  }
  gl.ProgramString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
  if (glGetError() != GL_NO_ERROR) {
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    const char* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    // The error text is optional; it joins the driver's message, the position and up to 60
    // characters from there.
    if (error) {
      *error = std::string(message ? message : "?") + " at " + std::to_string(position) + ": " +
               text.substr(position < 0 ? 0 : static_cast<size_t>(position), 60);
    }
    gl.DeletePrograms(1, &id);
    return 0;
  }
  return id;
}

}  // namespace effects_test
