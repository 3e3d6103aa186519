// A card table drawn on a real GL context (llvmpipe), set up as the client sets it up: the
// renderer on the OpenGL backend with the client's scene defaults, the shared card, marker and
// seat-plate textures, the move manager and the event queue (without a target until the test
// gives it one) on a clock the test drives. The
// client's data paths are relative, so the table works in the folder the test names.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "client/client.h"
#include "client/net/event_manager.h"
#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/game.h"
#include "client/table/move_manager.h"
#include "client/table/table_outlets.h"
#include "common/user_folder.h"
#include "lib3d/render/render.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/render/recording_renderer.h"
#include "tests/sys/temp_folder.h"

struct ScreenPoint {
  int x, y;
};

class TableOnGl : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1024, kHeight = 768;

  static uint32_t& Now() {
    static uint32_t now = 0;
    return now;
  }

  // The table working in `folder`, which holds the client's data/ tree.
  void SetUpIn(const char* folder) {
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder), 0);
    std::snprintf(GamePath, sizeof GamePath, "%s/", user.Path().c_str());
    d3d8::UseOpenGLBackend();
    renderer = std::make_unique<CRender>();
    ASSERT_TRUE(AttachNewDevice(*renderer, kWidth, kHeight)) << d3d8::LastRefusal();
    CRender& r = *renderer;
    r.SetState(RS_TEXTURE_CREATION, RV_CLAMP_ON);
    SetClientSceneDefaults(&r);
    TableOutlets& o = Outlets();
    o.playSound = [](int) {};
    o.playMusic = [](int) {};
    o.stopMusic = [] {};
    o.ticks = [] { return Now(); };
    o.mouseState = [](int* x, int* y) { *x = kWidth / 2, *y = kHeight / 2; };

    CCard::SetCardSize(55, 85);
    game = std::make_unique<CGame>(&r);
    CCard::SetFaceFolders("francais", "default");
    game->SetBackCardName("BackCard.png");
    game->LoadCardTextures();
    CMoveManager::Init();
    CMoveManager::RestartTiming();
    CEventManager::Init(nullptr);
    CEventManager::SetClock([] { return Now(); });
    CPlayer::SetPlateRenderer(&r);
    CPlayer::InitTextures("fr");
    CCard::InitTextures(&r);
    CContainer::SetRenderer(&r);
    CContainer::InitTextures();
  }
  void TearDown() override {
    if (!renderer) return;
    CEventManager::Release();
    game->Reset();
    game.reset();
    CMoveManager::Release();
    CContainer::FreeTextures();
    CCard::FreeTextures();
    CPlayer::FreeTextures();
    ResetOutlets();
    renderer->FreeVideo();
    renderer.reset();
    ASSERT_EQ(chdir(previous), 0);
  }

  // Runs every pending move to its end, 20 ms of the client's time a frame.
  void SettleMoves() {
    for (int frame = 0; frame < 1000 && CMoveManager::IsBusy(); ++frame) {
      Now() += 20;
      CMoveManager::Update();
    }
  }

  // One frame of the table as the main loop draws it, read back and written beside the test
  // program as `name`.png. The frame's view stays in force for picking.
  gfxtest::Frame Screenshot(const std::string& name) {
    CRender& r = *renderer;
    EXPECT_EQ(r.BeginFrame(), 1);
    game->Draw();
    r.EndScene();
    gfxtest::Frame frame = gfxtest::ReadBackBuffer(r.device);
    gfxtest::WritePng(frame, std::string(previous) + "/" + name + ".png");
    r.Present();
    return frame;
  }

  // A world point through the device's view and projection of the last frame, in pixels.
  ScreenPoint Project(const CVector3& p) {
    CMatrix view, projection;
    renderer->device->GetTransform(d3d8::D3DTS_VIEW, reinterpret_cast<d3d8::D3DMATRIX*>(&view));
    renderer->device->GetTransform(d3d8::D3DTS_PROJECTION, reinterpret_cast<d3d8::D3DMATRIX*>(&projection));
    const float world[4] = {p.x, p.y, p.z, 1};
    float eye[4], clip[4];
    Transform(world, view, eye);
    Transform(eye, projection, clip);
    return ScreenPoint{static_cast<int>(std::lround((clip[0] / clip[3] + 1) * 0.5f * kWidth)),
                       static_cast<int>(std::lround((1 - clip[1] / clip[3]) * 0.5f * kHeight))};
  }
  // A row vector times a matrix, as the device applies its transforms.
  static void Transform(const float in[4], const CMatrix& m, float out[4]) {
    for (int j = 0; j < 4; ++j) out[j] = in[0] * m.m[j] + in[1] * m.m[4 + j] + in[2] * m.m[8 + j] + in[3] * m.m[12 + j];
  }

  char previous[PATH_MAX];
  TempFolder user;
  std::unique_ptr<CRender> renderer;
  std::unique_ptr<CGame> game;
};
