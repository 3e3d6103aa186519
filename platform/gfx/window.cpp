// The SDL 1.2 OpenGL window.
#include "platform/gfx/window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/gfx/backend.h"

namespace gfx {
namespace {

bool g_started = false;
bool g_fullscreen = false;
int g_desktopWidth = 0, g_desktopHeight = 0;
SDL_Surface* g_screen = nullptr;
bool g_focusLost = false;

}  // namespace

bool StartVideo() {
  if (g_started) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
    g_desktopWidth = info->current_w;
    g_desktopHeight = info->current_h;
  }
  g_started = true;
  return true;
}

void StopVideo() {
  if (!g_started) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_started = false;
  g_screen = nullptr;
  g_fullscreen = false;
}

bool VideoStarted() { return g_started; }

std::vector<VideoSize> ListFullscreenModes(bool* anySize) {
  std::vector<VideoSize> out;
  if (anySize) *anySize = false;
  if (!g_started) return out;
  SDL_Rect** modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_OPENGL);
  if (modes == reinterpret_cast<SDL_Rect**>(-1)) {
    if (anySize) *anySize = true;
    return out;
  }
  for (int i = 0; modes && modes[i]; ++i) out.push_back({modes[i]->w, modes[i]->h});
  return out;
}

bool DesktopSize(int* width, int* height) {
  if (!g_started || g_desktopWidth <= 0) return false;
  *width = g_desktopWidth;
  *height = g_desktopHeight;
  return true;
}

bool OpenWindow(int width, int height, int bitsPerPixel, bool fullscreen, bool stencil, const char** error) {
  if (!StartVideo()) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil ? 8 : 0);
  Uint32 flags = SDL_OPENGL | (fullscreen ? SDL_FULLSCREEN : 0);
  SDL_Surface* s = SDL_SetVideoMode(width, height, bitsPerPixel, flags);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  g_screen = s;
  g_fullscreen = fullscreen;
  g_focusLost = false;
  return true;
}

bool WindowOpen() { return g_screen != nullptr; }

bool WindowSize(int* width, int* height) {
  if (!g_screen) return false;
  *width = g_screen->w;
  *height = g_screen->h;
  return true;
}

bool WindowFullscreen() { return g_screen && g_fullscreen; }

void SetCaption(const char* caption) { SDL_WM_SetCaption(caption, caption); }

bool SetIcon(const uint8_t* rgba, int width, int height) {
  if (!g_started || !rgba || width <= 0 || height <= 0) return false;
  // SDL reads the bytes in memory order R, G, B, A whatever the machine's byte order.
  const uint32_t one = 1;
  const bool little = *reinterpret_cast<const uint8_t*>(&one) == 1;
  const Uint32 r = little ? 0x000000ff : 0xff000000, g = little ? 0x0000ff00 : 0x00ff0000;
  const Uint32 b = little ? 0x00ff0000 : 0x0000ff00, a = little ? 0xff000000 : 0x000000ff;
  SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4, r, g, b, a);
  if (!icon) return false;
  // SDL's own mask would count every texel that is not wholly clear as opaque, soft edges and
  // shadows included; one bit a texel, most significant first, rows padded to whole bytes.
  const int rowBytes = (width + 7) / 8;
  std::vector<Uint8> mask(static_cast<size_t>(rowBytes) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] >= 128)
        mask[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<Uint8>(0x80 >> (x % 8));
  // SDL keeps its own copy of the picture.
  SDL_WM_SetIcon(icon, mask.data());
  SDL_FreeSurface(icon);
  return true;
}

void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void SwapWindow() {
  if (g_screen) SDL_GL_SwapBuffers();
}

void NoteEvent(const SDL_Event& event, d3d8::IDirect3DDevice8* device) {
  if (event.type != SDL_ACTIVEEVENT || !WindowFullscreen() || !device) return;
  if (!(event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))) return;
  if (!event.active.gain) {
    // Lost until the focus comes back: a very long loss, ended below.
    d3d8::LoseDevice(device, 1 << 30);
    g_focusLost = true;
  } else if (g_focusLost) {
    d3d8::LoseDevice(device, 0);
    g_focusLost = false;
  }
}

}  // namespace gfx
