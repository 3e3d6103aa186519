// What the widget and dialog tests share: the game folder as working folder (widgets open their
// font and textures by relative paths), SDL_ttf started, a recording renderer at a chosen size
// as the toolkit's renderer with its textures loaded, hand-made SDL events, and the quads drawn
// read back from the device log with the name of the texture each was drawn with.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/ui/component.h"
#include "client/text/font.h"
#include "client/ui/toolkit.h"
#include "lib3d/render/data_folder.h"
#include "lib3d/render/quad_vertex.h"
#include "platform/gfx/object_base.h"
#include "tests/render/recording_renderer.h"

struct InGameFolder {
  InGameFolder() {
    if (!getcwd(previous, sizeof previous)) previous[0] = 0;
    EXPECT_EQ(chdir(GAME_FOLDER), 0);
  }
  ~InGameFolder() { EXPECT_EQ(chdir(previous), 0); }
  char previous[4096];
};

struct TrueTypeRunning {
  TrueTypeRunning() {
    SDL_Init(SDL_INIT_TIMER);
    InitTrueType();
  }
  ~TrueTypeRunning() { QuitTrueType(); }
};

// The recording renderer as the toolkit's, textures loaded; released in the right order.
struct ToolkitOnRecorder {
  explicit ToolkitOnRecorder(int width, int height) : recording(width, height) {
    SetWidgetRenderer(recording.renderer.get());
    SetDataFolder("data\\textures\\");
    LoadDialogTextures();
    recording.renderer->device->BeginScene();
    recording.Forget();
  }
  ~ToolkitOnRecorder() {
    ReleaseDialogTextures();
    SetWidgetRenderer(nullptr);
  }
  CRender& r() { return *recording.renderer; }
  // The recording log's name of a texture ("tex#3"); "null" for none.
  std::string TextureName(TextureId id) {
    d3d8::IDirect3DTexture8* t = recording.renderer->GetDeviceTexture(id);
    const d3d8::ObjectBase* o = dynamic_cast<const d3d8::ObjectBase*>(t);
    return o ? o->Name() : "null";
  }
  RecordingRenderer recording;
};

struct DrawnQuad {
  std::string texture;   // the stage-0 texture's log name when drawn
  float x0, y0, x1, y1;  // screen corners in pixels
  uint32_t colour;
};

// The quads drawn since the log was last cleared.
inline std::vector<DrawnQuad> DrawnQuads(RecordingRenderer& recording) {
  std::vector<DrawnQuad> quads;
  std::string texture = "null";
  for (const d3d8::RecordedCall& call : recording.log.calls) {
    if (call.text.rfind("SetTexture(0, ", 0) == 0) {
      texture = call.text.substr(14, call.text.size() - 15);
      continue;
    }
    if (call.text.rfind("DrawPrimitiveUP(TRIANGLEFAN", 0) != 0) continue;
    CQuadVertex v[4];
    std::memcpy(v, call.data.data(), sizeof v);
    quads.push_back({texture, v[0].x, v[0].y, v[2].x, v[2].y, v[0].colour});
  }
  recording.Forget();
  return quads;
}

inline SDL_Event Motion(int x, int y, Uint8 state = 0, Sint16 dx = 0, Sint16 dy = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = static_cast<Uint16>(x);
  e.motion.y = static_cast<Uint16>(y);
  e.motion.state = state;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

inline SDL_Event Button(bool down, int button, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = static_cast<Uint16>(x);
  e.button.y = static_cast<Uint16>(y);
  return e;
}

inline SDL_Event Key(bool down, int code, Uint16 character = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  // Stored as raw bytes: a code outside SDL's key list is what a foreign event may carry.
  static_assert(sizeof e.key.keysym.sym == sizeof code, "SDL key codes are ints");
  std::memcpy(&e.key.keysym.sym, &code, sizeof code);
  e.key.keysym.unicode = character;
  return e;
}

// A widget over the whole screen that counts the events routed to it (in `seen`, which outlives
// it, or in its own count) and answers `result`.
struct Spy : CComponent {
  explicit Spy(int result, int* seen = nullptr) : CComponent(99, 0, 0, 800, 600), result_(result), seen_(seen) {}
  int HandleEvent(SDL_Event*) override {
    ++events;
    if (seen_) ++*seen_;
    return result_;
  }
  int events = 0;
  int result_;
  int* seen_;
};
