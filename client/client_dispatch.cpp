// What the event manager asks of the client object: the card table, the camera, the dialogs,
// the console and the sound, each forwarded to the part that owns it.
#include <cstdlib>
#include <string>

#include "client/client.h"
#include "client/sound_manager.h"
#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/game.h"
#include "client/text/notice.h"
#include "client/text_table.h"
#include "client/ui/console.h"
#include "common/user_folder.h"
#include "lib3d/engine.h"

namespace {
// The console's line when F10 could not write its capture, before the folder's name.
constexpr int kCaptureFailedText = 63;
}  // namespace

bool CClient::IsGameRunning() { return game_ && game_->IsRunning(); }
bool CClient::HasCardTable() { return game_ != nullptr; }
int CClient::GetGameId() { return game_ ? std::atoi(game_->GetGameId()) : 0; }
int CClient::GetContainerCount() { return game_ ? game_->GetContainerCount() : 0; }

void CClient::CreateContainer(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ,
                              int visible) {
  if (game_) game_->CreateContainer(type, player, x, y, z, angleX, angleY, angleZ, visible);
}

void CClient::CreateCard(int container, int id, int group, int value, const char* faceFile,
                         const char* textureSet, int visible) {
  if (game_) game_->CreateCard(container, id, group, value, faceFile, textureSet, visible);
}

void CClient::SetCardSize(int width, int height) { CCard::SetCardSize(width, height); }

int CClient::MoveCard(int card, int container, int position, int duration, int visible, int chain) {
  return game_ ? game_->MoveCard(card, container, position, duration, visible, chain) : -1;
}

void CClient::PointCard(int card) {
  if (game_) game_->PointCard(card);
}

void CClient::FlipSelectedCard(int container, int card) {
  if (game_) game_->FlipSelectedCard(container, card);
}

void CClient::SetContainerPosition(int container, float x, float y, float z) {
  if (CContainer* c = game_ ? game_->GetContainer(container) : nullptr) c->SetPosition(x, y, z);
}

void CClient::SetContainerRotation(int container, float angleX, float angleY, float angleZ) {
  if (CContainer* c = game_ ? game_->GetContainer(container) : nullptr) c->SetRotation(angleX, angleY, angleZ);
}

void CClient::RelayoutContainers() {
  if (game_) game_->RelayoutContainers();
}

void CClient::AddTableText(int id, int x, int y, const char* text) {
  if (game_) game_->AddText(id, x, y, text);
}

void CClient::SetTableText(int id, const char* text) {
  if (game_) game_->SetText(id, text);
}

void CClient::ClearTableTexts() {
  if (game_) game_->ClearTexts();
}

void CClient::ResetTable() {
  if (game_) game_->Reset();
}

void CClient::AddCameraYaw(float radians) { render_->GetCamera()->AddYaw(radians); }
void CClient::AddCameraPitch(float radians) { render_->GetCamera()->AddPitch(radians); }
void CClient::AddCameraDistance(float distance) { render_->GetCamera()->AddDistance(distance); }

void CClient::SetCameraPosition(float x, float y, float z) {
  render_->GetCamera()->SetPosition(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
}

void CClient::SetCameraTarget(float x, float y, float z) {
  render_->GetCamera()->SetTarget(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
}

void CClient::SetTopView(int on) {
  CCamera* camera = render_->GetCamera();
  if (on) {
    const CVector3 position = camera->GetPosition(), target = camera->GetTarget();
    savedCameraPosition_[0] = position.x;
    savedCameraPosition_[1] = position.y;
    savedCameraPosition_[2] = position.z;
    savedCameraTarget_[0] = target.x;
    savedCameraTarget_[1] = target.y;
    savedCameraTarget_[2] = target.z;
    camera->SetPosition(0, 500, 2000);
    camera->SetTarget(0, 0, 0);
    topView_ = 1;
  } else {
    camera->SetPosition(static_cast<int>(savedCameraPosition_[0]), static_cast<int>(savedCameraPosition_[1]),
                        static_cast<int>(savedCameraPosition_[2]));
    camera->SetTarget(static_cast<int>(savedCameraTarget_[0]), static_cast<int>(savedCameraTarget_[1]),
                      static_cast<int>(savedCameraTarget_[2]));
    topView_ = 0;
  }
}

void CClient::SetPlayableCards(const std::vector<int>& cards) {
  if (game_) game_->SetPlayableCards(cards);
}

void CClient::ToggleLastTrick() {
  if (game_) game_->ToggleLastTrick();
}

void CClient::Screenshot(const char* prefix) {
  // The folder made at start may have gone since.
  MakeDirectories((std::string(GamePath) + "captures/").c_str());
  if (render_->Screenshot(prefix)) return;
  const std::string notice = std::string(GetText(kCaptureFailedText)) + " " + GamePath + "captures/";
  Notice(notice.c_str());
}

void CClient::AddConsoleMessage(const char* line) {
  if (console_) console_->AddMessage(line);
}

void CClient::PlaySound(int id) { SoundManager::Get()->PlaySound(id); }

int CClient::GetGameDialogSerial() { return gameDialog_ ? gameDialogSerial_ : 0; }
bool CClient::IsLobbyRefreshOn() { return lobbyRefresh_ != 0; }
