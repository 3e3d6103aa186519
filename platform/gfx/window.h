// The SDL 1.2 window the engine draws into: video start, the full-screen mode list, an OpenGL
// window (windowed or full screen), caption, cursor and buffer swap. The OpenGL backend draws on
// whatever GL context is current, so the window's context serves it once the window is open.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/d3d8.h"

union SDL_Event;

namespace gfx {

struct VideoSize {
  int width, height;
};

// Starts SDL's video part once (an inherited SDL_VIDEODRIVER is kept; none is ever set here).
bool StartVideo();
// Closes the window and SDL's video part.
void StopVideo();
bool VideoStarted();

// The full-screen sizes SDL lists for OpenGL (SDL_ListModes with SDL_FULLSCREEN|SDL_OPENGL),
// largest first. anySize (optional) is set when SDL accepts every size; the list is then empty.
std::vector<VideoSize> ListFullscreenModes(bool* anySize = nullptr);
// The desktop size SDL reported when video started.
bool DesktopSize(int* width, int* height);

// Sets the GL attributes (double buffer, 8-bit colour channels, depth 24, stencil 8 when asked)
// and opens or changes the window with SDL_OPENGL (and SDL_FULLSCREEN). bitsPerPixel is passed to
// SDL as is (0: the desktop's). false with SDL's error text in error when SDL refuses.
bool OpenWindow(int width, int height, int bitsPerPixel, bool fullscreen, bool stencil, const char** error = nullptr);
bool WindowOpen();
bool WindowSize(int* width, int* height);
bool WindowFullscreen();
void SetCaption(const char* caption);
// Gives the window an icon: width × height RGBA pixels, rows top to bottom, transparent where
// alpha is below half. false when SDL cannot take the picture.
bool SetIcon(const uint8_t* rgba, int width, int height);
void ShowCursor(bool show);
// Shows the frame the backend blitted into the window's back buffer.
void SwapWindow();

// Feed every SDL event here: when the full-screen window loses the input focus or is iconified,
// device (if not null) is lost until it regains it (TestCooperativeLevel says DEVICELOST, then
// DEVICENOTRESET).
void NoteEvent(const SDL_Event& event, d3d8::IDirect3DDevice8* device);

}  // namespace gfx
