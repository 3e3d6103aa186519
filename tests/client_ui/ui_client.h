// A client object made without its start-up, for the dialog and input tests: a renderer over a
// recording device at a chosen size, a card table and a console, the toolkit bound to it with
// its textures, the language's texts, the event manager on a clock the test moves, and the
// user-data folder in a fresh temporary folder (config.ini is written there).
#pragma once

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "client/client.h"
#include "client/net/event_manager.h"
#include "client/net/network.h"
#include "client/table/card.h"
#include "client/table/game.h"
#include "client/text_table.h"
#include "client/ui/console.h"
#include "client/ui/dialog.h"
#include "common/user_folder.h"
#include "lib3d/render/data_folder.h"
#include "tests/client/client_fixture.h"
#include "tests/client_ui/ui_fixture.h"
#include "tests/sys/temp_folder.h"

struct UserFolder {
  UserFolder() : path(temp.Path() + "/") { std::strncpy(GamePath, path.c_str(), sizeof GamePath - 1); }
  ~UserFolder() { GamePath[0] = 0; }
  // The config.ini key's value as written; "" when absent.
  std::string Config(const std::string& key) const {
    std::ifstream in(path + "config.ini");
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
  }
  TempFolder temp;
  std::string path;
};

class UiClientTest : public ::testing::Test {
 protected:
  explicit UiClientTest(int width = 800, int height = 600, const char* language = "fr") {
    CNetwork::ClearMustQuit();
    ExchangeTimeoutMs = 400;
    FakeNow() = 100000;
    CEventManager::SetClock(FakeClock);
    LoadTexts(language);
    d3d8::UseRecordingBackend(&log);
    CRender* render = new CRender();
    AttachNewDevice(*render, width, height);
    render->device->BeginScene();
    game = new CGame(render);
    client.AdoptForTest(render, game, new CConsole(render, 8));
    CEventManager::Init(&client);
    SetDialogClient(&client, render);
    SetDataFolder("data\\textures\\");
    LoadDialogTextures();
    log.Clear();
  }
  ~UiClientTest() override {
    CNetwork::Disconnect();
    CCard::FreeList();  // the cards a test put on the table
    UseGamePort(1);  // the teardown's quit request finds no server
    CEventManager::SetClock(nullptr);
  }
  // One frame's event step after ms milliseconds, then the dialogs closed meanwhile go.
  int Step(uint32_t ms = 20) {
    FakeNow() += ms;
    const int result = CEventManager::Process();
    client.DeletePendingDialogs();
    return result;
  }
  // An event routed as the mouse handler routes it to a dialog, then the deferred deletions.
  void Route(CDialog* dialog, SDL_Event e) {
    dialog->HandleEvent(&e);
    client.DeletePendingDialogs();
  }
  // A left click (press and release) at the middle of a widget.
  void Click(CDialog* dialog, const CComponent* widget, int button = SDL_BUTTON_LEFT) {
    const float s = ScreenScale();
    const int x = static_cast<int>((widget->GetAbsX() + widget->width / 2) * s);
    const int y = static_cast<int>((widget->GetAbsY() + widget->height / 2) * s);
    Route(dialog, Button(true, button, x, y));
    Route(dialog, Button(false, button, x, y));
  }
  CEngine& render() { return *client.GetRender(); }

  InGameFolder folder;
  TrueTypeRunning trueType;
  UserFolder user;
  d3d8::RecordingLog log;
  CGame* game = nullptr;
  CClient client;
};
