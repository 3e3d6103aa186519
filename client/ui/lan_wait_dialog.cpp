// The waiting room.
#include "client/ui/lan_wait_dialog.h"

#include <string>

#include "client/ui/dialog_host.h"
#include "client/net/event_manager.h"
#include "client/net/network.h"
#include "client/table/game.h"
#include "client/text_table.h"
#include "client/ui/create_dialog.h"
#include "client/ui/label.h"
#include "client/ui/toolkit.h"
#include "common/message.h"
#include "common/protocol.h"

CLANPlayerListbox::CLANPlayerListbox() : CListbox(5, "", 0, 20, 80, 230, 10) {
  Clear();
  CDialogHost* client = GetDialogClient();
  Message* status = new Message();
  status->SetType(JOIN_REQUEST_STATUS);
  status->AddString(client && client->GetGame() ? client->GetGame()->GetGameId() : "");
  CNetwork::Send(status);
}

void CLANPlayButton::OnClick() {
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  StartGameOnServer(client->GetGame());
  client->KillAllDialogs();
}

void CLANCancelButton::OnClick() {
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  client->KillAllDialogs();
  CEventManager::Post(new Message(END_GAME, 0));
}

CLANWaitDialog::CLANWaitDialog(const char* title) : CDialog(kId, title, DIALOG_MENU, 0, 0, 400, 300) {
  char address[256];
  CNetwork::GetLocalAddress(address);
  AddComponent(new CLANPlayButton(GetText(10)));
  AddComponent(new CLANCancelButton(GetText(3)));
  players_ = new CLANPlayerListbox();
  AddComponent(players_);
  AddComponent(new CLabel(100, (std::string(GetText(36)) + " " + address).c_str(), 0, 20, 30, 300, 20));
}

CLANWaitDialog::~CLANWaitDialog() { players_->Clear(); }

void CLANWaitDialog::ClearPlayers() { players_->Clear(); }
void CLANWaitDialog::AddPlayer(const char* line) { players_->AddItem(line); }
