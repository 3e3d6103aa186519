// The surfaceless EGL context.
#include "platform/gfx/headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace gfx {
namespace {

// The outcome of the first attempt is kept for the life of the process: a failed creation is not
// tried again.
int g_state = 0;  // 0 not tried, 1 made, -1 failed
// Keeps the reason for a failed creation, so later calls can report it too.
std::string g_why;
EGLDisplay g_display = EGL_NO_DISPLAY;
EGLContext g_context = EGL_NO_CONTEXT;

bool Create() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    g_why = "EGL has no eglGetPlatformDisplayEXT";
    return false;
  }
  g_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (g_display == EGL_NO_DISPLAY || !eglInitialize(g_display, nullptr, nullptr)) {
    g_why = "no surfaceless EGL display";
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) {
    g_why = "EGL offers no desktop OpenGL";
    return false;
  }
  // No config is needed because the context never draws to an EGL surface; rendering goes to
  // framebuffer objects.
  g_context = eglCreateContext(g_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
  if (g_context == EGL_NO_CONTEXT) {
    g_why = "eglCreateContext failed";
    return false;
  }
  return true;
}

}  // namespace

// The context is made current on the calling thread at every call. A failure of that step leaves
// g_state at 1, so the next call tries it again. why may be null.
bool MakeHeadlessGlContextCurrent(std::string* why) {
  if (g_state == 0) g_state = Create() ? 1 : -1;
  if (g_state > 0 && !eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, g_context)) {
    if (why) *why = "eglMakeCurrent failed";
    return false;
  }
  if (g_state < 0 && why) *why = g_why;
  return g_state > 0;
}

}  // namespace gfx
