// CRender: the client's renderer. A CRenderer with one orbit camera, the start of the SDL video
// with the window caption, a frame begin that sets camera, projection and the default light, a
// frame end that presents, and texture loading from the engine data folder.
#pragma once

#include "lib3d/render/camera.h"
#include "lib3d/render/renderer.h"

// The requested video size of the last CRender::InitVideo, which the client reads.
extern int g_videoWidth;
extern int g_videoHeight;

// The client's TrueType start and stop (its font code fills them in before it makes its CRender):
// construction calls the start and ignores its result, destruction calls the stop. Unset hooks
// are skipped.
struct TrueTypeHooks {
  int (*start)() = nullptr;
  void (*stop)() = nullptr;
};
extern TrueTypeHooks g_trueTypeHooks;

class CRender : public CRenderer {
 public:
  CRender();
  ~CRender();

  // 1, or -1 when SDL cannot be started or the window or its device cannot be made (SDL_GetError
  // may tell why).
  int InitVideo(int width, int height, int fullScreen);
  // 1 when the frame may be drawn; 0 while the device is lost or in the frame of a reset (the
  // caller then draws nothing and does not call EndFrame).
  int BeginFrame();
  void EndFrame();
  CCamera* GetCamera() { return camera; }
  // Gives the window the icon in the PNG file at path (relative to the working folder). 0, the
  // window keeping the icon it has, when the file cannot be read or there is no video.
  int SetWindowIcon(const char* path);
  // The PNG file of that name in the engine data folder as a texture with alpha. A missing or
  // unreadable file gives a 32 x 32 black placeholder; a non-square image is resampled to the
  // square of its width.
  TextureId LoadTexture(const char* name);

  CCamera* camera = nullptr;
};
