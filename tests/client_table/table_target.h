// The card table under the event manager, as the client object puts it there: the table
// messages go to a CGame, the camera messages to its renderer's camera; a question box is
// kept until the test answers it. Dialogs, console and sound do nothing here.
#pragma once

#include <set>

#include "client/net/dispatch_target.h"
#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/game.h"
#include "common/box_messages.h"
#include "lib3d/render/render.h"

class TableTarget : public CDispatchTarget {
 public:
  explicit TableTarget(CGame& game) : game(game) {}

  CGame& game;
  int boxSerial = 0;
  DialogBoxContent lastBox;
  int scoreBoxes = 0;      // score tables opened
  int scoreSerial = 0;     // the serial of the last one
  int moveCards = 0;       // MOVE_CARD messages handed to the table
  std::set<int> chains;    // the chains they came in

  bool IsGameRunning() override { return game.IsRunning() != 0; }
  bool HasCardTable() override { return true; }
  int GetGameId() override { return 0; }
  int GetContainerCount() override { return game.GetContainerCount(); }
  void CreateContainer(int type, int player, int x, int y, int z, int ax, int ay, int az, int visible) override {
    game.CreateContainer(type, player, x, y, z, ax, ay, az, visible);
  }
  void CreateCard(int container, int id, int group, int value, const char* face, const char* set,
                  int visible) override {
    game.CreateCard(container, id, group, value, face, set, visible);
  }
  void SetCardSize(int w, int h) override { CCard::SetCardSize(w, h); }
  int MoveCard(int card, int container, int position, int duration, int visible, int chain) override {
    ++moveCards;
    chains.insert(chain);
    return game.MoveCard(card, container, position, duration, visible, chain);
  }
  void PointCard(int card) override { game.PointCard(card); }
  void SetPlayableCards(const std::vector<int>& cards) override { game.SetPlayableCards(cards); }
  void FlipSelectedCard(int container, int card) override { game.FlipSelectedCard(container, card); }
  void SetContainerPosition(int c, float x, float y, float z) override {
    if (CContainer* container = game.GetContainer(c)) container->SetPosition(x, y, z);
  }
  void SetContainerRotation(int c, float x, float y, float z) override {
    if (CContainer* container = game.GetContainer(c)) container->SetRotation(x, y, z);
  }
  void RelayoutContainers() override { game.RelayoutContainers(); }
  void AddTableText(int id, int x, int y, const char* text) override { game.AddText(id, x, y, text); }
  void SetTableText(int id, const char* text) override { game.SetText(id, text); }
  void ClearTableTexts() override { game.ClearTexts(); }
  void ResetTable() override { game.Reset(); }

  CCamera& Camera() { return *game.GetRenderer()->GetCamera(); }
  void AddCameraYaw(float radians) override { Camera().AddYaw(radians); }
  void AddCameraPitch(float radians) override { Camera().AddPitch(radians); }
  void AddCameraDistance(float distance) override { Camera().AddDistance(distance); }
  void SetCameraPosition(float x, float y, float z) override {
    Camera().SetPosition(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
  }
  void SetCameraTarget(float x, float y, float z) override {
    Camera().SetTarget(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
  }
  void SetTopView(int) override {}
  void ToggleLastTrick() override { game.ToggleLastTrick(); }
  void Screenshot(const char*) override {}

  int GetCurrentDialogId() override { return -1; }
  bool EscapeCurrentDialog() override { return false; }
  int GetGameDialogSerial() override { return boxSerial; }
  void OpenQuestionBox(const DialogBoxContent& box, int serial) override {
    lastBox = box;
    boxSerial = serial;
  }
  void OpenScoreBox(const ScoreTable&, int serial) override {
    boxSerial = scoreSerial = serial;
    ++scoreBoxes;
  }
  void KillGameDialog() override { boxSerial = 0; }
  void KillAllDialogs() override {}
  void PushMainMenu() override {}
  void PushGameMenu() override {}
  void PushGameOptions() override {}
  void PushRules() override {}
  void PushLeaveGame() override {}
  void ClearWaitingRoom() override {}
  void AddWaitingRoomLine(const char*) override {}
  bool IsLobbyRefreshOn() override { return false; }
  void AddConsoleMessage(const char*) override {}
  void PlaySound(int) override {}
};
