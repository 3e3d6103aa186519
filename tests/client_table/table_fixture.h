// A card table on the recording device: the client renderer at 800 x 600 (or the size a test
// names) with the client's projection, its camera's view in force (so that PickRay works), the
// marker and seat-plate resources, the move manager and the event queue, and a recorder of what the table sends out.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "client/net/event_manager.h"
#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/game.h"
#include "client/table/move_manager.h"
#include "common/user_folder.h"
#include "tests/client_table/table_outlets_recorder.h"
#include "tests/render/recording_renderer.h"
#include "tests/sys/temp_folder.h"

class TableOnRecorder : public ::testing::Test {
 protected:
  TableOnRecorder() : TableOnRecorder(800, 600) {}
  TableOnRecorder(int width, int height) : recording(width, height), r(*recording.renderer) {
    SetUpVector(0, 1, 0);
    r.focal = static_cast<float>(width);
    r.nearPlane = 100;
    r.farPlane = 10000;
    r.InitViewport();
    CCard::SetCardSize(55, 85);
    CContainer::SetRenderer(&r);
    CContainer::InitTextures();
    CPlayer::SetPlateRenderer(&r);
    CPlayer::InitTextures("fr");
    CCard::InitTextures(&r);
    CMoveManager::Init();
    CMoveManager::RestartTiming();
    CEventManager::Init(nullptr);
    std::snprintf(savedGamePath, sizeof savedGamePath, "%s", GamePath);
    std::snprintf(GamePath, sizeof GamePath, "%s/", user.Path().c_str());  // config.ini goes there
    game = std::make_unique<CGame>(&r);
    BeginFrame();
  }
  ~TableOnRecorder() override {
    CCard::FreeList();
    game.reset();
    CMoveManager::Release();
    CEventManager::Release();
    CCard::FreeTextures();
    CPlayer::FreeTextures();
    CContainer::FreeTextures();
    std::snprintf(GamePath, sizeof GamePath, "%s", savedGamePath);
  }

  // The camera's view and the projection in force, as at the start of a frame.
  void BeginFrame() {
    r.BeginFrame();
    r.EndScene();
  }
  // Runs every pending move to its end.
  void Settle() {
    out.now += 5000;
    CMoveManager::Update();
  }

  TempFolder user;
  char savedGamePath[sizeof GamePath];
  OutletsRecorder out;
  RecordingRenderer recording;
  CRender& r;
  std::unique_ptr<CGame> game;
};
