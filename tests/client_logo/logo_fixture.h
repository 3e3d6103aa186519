// A logo intro on the recording device: the client renderer on the recording backend, the game
// folder's logo images, and the scene built from the sources a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "client/logo/logo_intro.h"
#include "client/logo/logo_scene.h"
#include "lib3d/render/vertex_buffer.h"
#include "tests/render/recording_renderer.h"

namespace logotest {

inline std::string GameImages() { return std::string(GAME_FOLDER) + "/data/logo/"; }

inline LogoSources GameSources() {
  LogoSources sources = DefaultLogoSources();
  static const std::string folder = GameImages();
  sources.imageFolder = folder.c_str();
  return sources;
}

class LogoOnRecording : public ::testing::Test {
 protected:
  void SetUp() override { recording = std::make_unique<RecordingRenderer>(640, 480); }
  void TearDown() override {
    LogoRelease();
    recording.reset();
  }
  void Start(const LogoSources& sources = GameSources()) {
    LogoInitFrom(recording->renderer.get(), sources);
    recording->Forget();
  }
  LogoScene& Scene() { return *CurrentLogoScene(); }
  // Device calls of the last frame that start with prefix.
  size_t Count(const std::string& prefix) { return recording->log.Lines(prefix).size(); }

  std::unique_ptr<RecordingRenderer> recording;
};

// SDL's event queue on the dummy video driver, for the intro's poll.
class SdlEvents {
 public:
  SdlEvents() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ok = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_SetVideoMode(64, 64, 32, SDL_SWSURFACE) != nullptr;
    SDL_Event e;
    while (ok && SDL_PollEvent(&e)) {
    }
  }
  ~SdlEvents() { SDL_Quit(); }
  void Push(Uint8 type) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYUP || type == SDL_KEYDOWN) e.key.keysym.sym = SDLK_SPACE;
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
  }
  bool ok = false;
};

}  // namespace logotest
