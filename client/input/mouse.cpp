// The mouse handler.
#include "client/input/mouse.h"

#include <SDL.h>

#include "client/input/input_host.h"
#include "client/net/event_manager.h"
#include "client/net/local_events.h"
#include "client/net/network.h"
#include "client/net/reply_wait.h"
#include "client/sound_manager.h"
#include "client/table/card.h"
#include "client/table/game.h"
#include "client/table/move_manager.h"
#include "client/table/trick_hold.h"
#include "client/ui/console.h"
#include "client/ui/dialog.h"
#include "common/message.h"
#include "lib3d/engine.h"
#include "common/protocol.h"

namespace {
constexpr int kClickSound = 9;
constexpr int kLeftClick = 2, kRightClick = 4;
// The events of the corner rows: the box that asks before leaving the game, the settings, the
// rules, the last trick.
const int kCornerEvents[CornerButtons::kRows] = {OPEN_LEAVE_GAME, OPEN_OPTIONS, OPEN_RULES, LAST_TRICK};
}  // namespace

CMouse::CMouse(CInputHost* client, CEngine* renderer) : client_(client), renderer_(renderer) {}

void CMouse::LoadPointer() { pointerTexture = renderer_ ? renderer_->LoadTexture("pointeur.png") : -1; }

void CMouse::DrawPointer() {
  if (!renderer_) return;
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  renderer_->SetDrawMode(DrawMode::kOverlay2D);
  renderer_->BindTexture(pointerTexture);
  renderer_->DrawQuad2D(static_cast<float>(x), static_cast<float>(y), 32, 32, 0, 0, 1, 1, 1, 1, 1);
}

bool CMouse::IsInRect(int x, int y, int width, int height) {
  SDL_GetMouseState(&pointerX, &pointerY);
  return x <= pointerX && pointerX < x + width && y <= pointerY && pointerY < y + height;
}

void CMouse::HandleEvent(SDL_Event* event) {
  if (!client_) return;
  // While a dialog's exchange awaits the server, its buttons take nothing (a second New game or
  // Launch would start another); the pointer still moves.
  if (ReplyAwaited() && event->type != SDL_MOUSEMOTION) return;
  if (CDialog* dialog = client_->GetCurrentDialog()) {
    dialog->HandleEvent(event);
    return;
  }
  if (CDialog* box = client_->GetGameDialog()) {
    // The score table may open over a trick that waits for its click: the click that answers
    // the box lets the trick go too.
    if (event->type == SDL_MOUSEBUTTONUP && event->button.button == SDL_BUTTON_LEFT) CTrickHold::Click();
    box->HandleEvent(event);
    return;
  }
  if (CConsole* console = client_->GetConsole()) console->HandleKey(event);
  CGame* game = client_->GetGame();
  CEngine* render = game ? game->GetRenderer() : renderer_;
  CCamera* camera = render ? render->GetCamera() : nullptr;
  switch (event->type) {
    case SDL_MOUSEMOTION: Motion(event); break;
    case SDL_MOUSEBUTTONDOWN:
      if (!camera) break;
      if (event->button.button == SDL_BUTTON_WHEELUP && camera->GetDistance() - kWheelStep > kNearest)
        camera->AddDistance(-kWheelStep);
      if (event->button.button == SDL_BUTTON_WHEELDOWN && camera->GetDistance() + kWheelStep < kFarthest)
        camera->AddDistance(kWheelStep);
      break;
    case SDL_MOUSEBUTTONUP:
      if (game && game->IsRunning()) Release(event);
      break;
    default: break;
  }
}

void CMouse::PickAfterMoves() {
  const bool moving = CMoveManager::IsBusy() != 0;
  const bool ended = movesRan_ && !moving;
  movesRan_ = moving;
  if (!ended || !client_ || client_->GetCurrentDialog() || client_->GetGameDialog()) return;
  CGame* game = client_->GetGame();
  if (!game || !game->IsRunning()) return;
  SDL_GetMouseState(&pointerX, &pointerY);
  game->PickCard(pointerX, pointerY);
  game->PickContainer(pointerX, pointerY);
}

void CMouse::Motion(SDL_Event* event) {
  CGame* game = client_->GetGame();
  const int x = event->motion.x, y = event->motion.y;
  if (!CMoveManager::IsBusy()) {
    pointerX = x;
    pointerY = y;
    if (game && game->IsRunning()) {
      game->PickCard(x, y);
      game->PickContainer(x, y);
    }
  }
  CEngine* render = game ? game->GetRenderer() : renderer_;
  if (CCamera* camera = render ? render->GetCamera() : nullptr) {
    if (event->motion.state == SDL_BUTTON_MMASK) {
      camera->AddDistance(event->motion.yrel);
    } else if (event->motion.state == SDL_BUTTON_RMASK) {
      camera->AddPitch(-event->motion.yrel / 500.0f);
      if (camera->GetPitch() < kMinPitch) camera->SetPitch(kMinPitch);
      if (camera->GetPitch() > kMaxPitch) camera->SetPitch(kMaxPitch);
    }
  }
  if (game) game->SetMousePosition(x, y);
}

void CMouse::Release(SDL_Event* event) {
  CGame* game = client_->GetGame();
  const CEngine* render = game ? game->GetRenderer() : renderer_;
  const int corner = CornerButtons::Left(render ? static_cast<int>(render->ScreenWidth()) : 0);
  const bool noDialog = !client_->GetCurrentDialog() && !client_->GetGameDialog();
  const int x = event->button.x, y = event->button.y;
  if (event->button.button == SDL_BUTTON_LEFT) {
    if (noDialog && IsInRect(corner, 0, CornerButtons::kWidth, CornerButtons::kRowHeight * CornerButtons::kRows)) {
      for (int row = 0; row < CornerButtons::kRows; ++row) {
        if (!IsInRect(corner, CornerButtons::kRowHeight * row, CornerButtons::kWidth, CornerButtons::kRowHeight))
          continue;
        SoundManager::Get()->PlaySound(kClickSound);
        CEventManager::Post(new Message(kCornerEvents[row], 0));
      }
      return;
    }
    if (noDialog && CTrickHold::Click()) return;
    if (!CMoveManager::IsBusy()) TableClick(kLeftClick, x, y);
  } else if (event->button.button == SDL_BUTTON_RIGHT) {
    if (noDialog && IsInRect(corner, 0, CornerButtons::kWidth, CornerButtons::kRowHeight)) return;
    if (!CMoveManager::IsBusy()) TableClick(kRightClick, x, y);
  }
}

void CMouse::TableClick(int kind, int x, int y) {
  CGame* game = client_->GetGame();
  if (!game) return;
  const int card = game->PickCardAsDrawn(x, y);
  CCard* picked = card != -1 ? game->GetCardById(card) : nullptr;
  const int container = picked ? picked->GetContainerIndex() : game->PickContainer(x, y);
  CCard::SetHovered(nullptr);
  Message* action = new Message();
  action->SetType(ACTION);
  action->AddInt(kind);
  action->AddInt(container);
  action->AddInt(card);
  CNetwork::Send(action);
}
