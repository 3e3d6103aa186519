// The client object's dialogs: the stack below the current dialog, the slot of the server's
// question box or score table, and the dialogs closed while an event was routed through them.
#include "client/client.h"
#include "client/ui/dialog.h"

namespace {
// A dialog closed from inside its own event routing goes only once the routing has returned.
void Close(CDialog* dialog, std::vector<CDialog*>* later) {
  if (dialog->CloseDuringRouting())
    later->push_back(dialog);
  else
    delete dialog;
}
}  // namespace

void CClient::PushDialog(CDialog* dialog) {
  if (currentDialog_) dialogStack_.push_back(currentDialog_);
  currentDialog_ = dialog;
}

void CClient::PopDialog() {
  CDialog* closing = currentDialog_;
  currentDialog_ = nullptr;
  if (!dialogStack_.empty()) {
    currentDialog_ = dialogStack_.back();
    dialogStack_.pop_back();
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

// The dialogs the event manager opens are the menus' and boxes' own; until they join the client,
// these requests open nothing.
void CClient::OpenQuestionBox(const DialogBoxContent&, int) {}
void CClient::OpenScoreBox(const ScoreTable&, int) {}
void CClient::PushMainMenu() {}
void CClient::PushGameMenu() {}
void CClient::PushGameOptions() {}
void CClient::PushRules() {}
void CClient::ClearWaitingRoom() {}
void CClient::AddWaitingRoomLine(const char*) {}
