// The client object's dialogs: the stack below the current dialog, the slot of the server's
// question box or score table, and the dialogs closed while an event was routed through them.
#include "client/client.h"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "client/net/reply_wait.h"
#include "client/table/game.h"
#include "client/table/trick_hold.h"
#include "client/text_table.h"
#include "client/ui/dialog.h"
#include "client/ui/game_dialog_box.h"
#include "client/ui/game_menu_dialog.h"
#include "client/ui/lan_wait_dialog.h"
#include "client/ui/main_menu.h"
#include "client/ui/option_dialogs.h"
#include "client/ui/rules_dialog.h"
#include "client/ui/score_dialog_box.h"
#include "client/ui/toolkit.h"

namespace {
void FollowPointer(CDialog* dialog) {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  dialog->FollowPointer(x, y);
}

// A dialog closed from inside its own event routing goes only once the routing has returned.
void Close(CDialog* dialog, std::vector<CDialog*>* later) {
  if (dialog->CloseDuringRouting())
    later->push_back(dialog);
  else
    delete dialog;
}
}  // namespace

// The dialog that becomes current lights the button under the pointer, and only that one: the
// buttons it had lit when it was left have since lost the pointer without a motion.
void CClient::PushDialog(CDialog* dialog) {
  if (currentDialog_) dialogStack_.push_back(currentDialog_);
  currentDialog_ = dialog;
  FollowPointer(currentDialog_);
}

void CClient::PopDialog() {
  CDialog* closing = currentDialog_;
  currentDialog_ = nullptr;
  if (!dialogStack_.empty()) {
    currentDialog_ = dialogStack_.back();
    dialogStack_.pop_back();
    FollowPointer(currentDialog_);
  }
  if (closing) Close(closing, &pendingDeletes_);
}

void CClient::KillAllDialogs() {
  while (!dialogStack_.empty()) {
    CDialog* bottom = dialogStack_.front();
    dialogStack_.erase(dialogStack_.begin());
    Close(bottom, &pendingDeletes_);
  }
  if (currentDialog_) Close(currentDialog_, &pendingDeletes_);
  currentDialog_ = nullptr;
}

void CClient::SetGameDialog(CDialog* dialog, int serial) {
  KillGameDialog();
  gameDialog_ = dialog;
  gameDialogSerial_ = serial;
}

void CClient::KillGameDialog() {
  if (gameDialog_) Close(gameDialog_, &pendingDeletes_);
  gameDialog_ = nullptr;
  gameDialogSerial_ = 0;
}

void CClient::DeleteLater(CDialog* dialog) { pendingDeletes_.push_back(dialog); }

void CClient::DeletePendingDialogs() {
  std::vector<CDialog*> closing;
  closing.swap(pendingDeletes_);
  for (CDialog* dialog : closing) delete dialog;
}

int CClient::GetCurrentDialogId() { return currentDialog_ ? currentDialog_->GetId() : -1; }

bool CClient::EscapeCurrentDialog() {
  // Escape gives up a reply the dialogs wait for before it closes anything.
  if (CancelReplyWait()) {
    pacer_.NoteChange();
    return true;
  }
  if (!currentDialog_) return false;
  currentDialog_->CloseOnEscape();
  return true;
}

// The dialogs the event manager opens.
namespace {
// Window pixels in 800 x 600 units, a unit wider each side for the rounding.
std::vector<ScreenArea> InScreenUnits(const std::vector<PixelBounds>& bounds, float scale) {
  std::vector<ScreenArea> areas;
  if (scale <= 0) return areas;
  for (const PixelBounds& b : bounds)
    areas.push_back({static_cast<int>(std::floor(b.low.x / scale)) - 1, static_cast<int>(std::floor(b.low.y / scale)) - 1,
                     static_cast<int>(std::ceil(b.high.x / scale)) + 1, static_cast<int>(std::ceil(b.high.y / scale)) + 1});
  return areas;
}
}  // namespace

// A question box leaves the table's cards, plates and texts in view where it can.
void CClient::OpenQuestionBox(const DialogBoxContent& box, int serial) {
  const bool shown = game_ && IsGameRunning();
  SetGameDialog(BuildQuestionBox(box, serial, shown ? InScreenUnits(game_->InViewBounds(), ScreenScale())
                                                    : std::vector<ScreenArea>()),
                serial);
}
// A score table stands over the middle of the table, leaving its texts in view where it can.
void CClient::OpenScoreBox(const ScoreTable& table, int serial) {
  CTrickHold::SeenInFull();  // the trick under the table is read with the scores
  const bool shown = game_ && IsGameRunning();
  SetGameDialog(BuildScoreBox(table, serial, shown ? InScreenUnits(game_->TextBounds(), ScreenScale())
                                                   : std::vector<ScreenArea>()),
                serial);
}
void CClient::PushMainMenu() { PushDialog(new CMaindialog(GetText(0))); }
void CClient::PushGameMenu() { PushDialog(new CGameMenuDialog(GetText(24))); }
void CClient::PushGameOptions() { PushDialog(new COptionMenuDialogGame(GetText(6))); }
void CClient::PushLeaveGame() { PushLeaveGameBox(); }
void CClient::PushRules() { PushDialog(new CRulesDialog(GetText(17), GetGameName())); }

void CClient::ClearWaitingRoom() {
  if (auto* room = dynamic_cast<CLANWaitDialog*>(currentDialog_)) room->ClearPlayers();
}
void CClient::AddWaitingRoomLine(const char* line) {
  if (auto* room = dynamic_cast<CLANWaitDialog*>(currentDialog_)) room->AddPlayer(line);
}
