// The in-game menu.
#include "client/ui/game_menu_dialog.h"

#include "client/ui/dialog_host.h"
#include "client/net/event_manager.h"
#include "client/text_table.h"
#include "client/ui/main_menu.h"
#include "client/ui/menu_actions.h"
#include "client/ui/option_dialogs.h"
#include "client/ui/rules_dialog.h"
#include "client/ui/toolkit.h"
#include "common/message.h"
#include "common/protocol.h"

void CContinueButton::OnClick() {
  if (CDialogHost* client = GetDialogClient()) client->KillAllDialogs();
}

void COptionButton::OnClick() {
  if (CDialogHost* client = GetDialogClient()) client->PushDialog(new COptionMenuDialogGame(GetText(6)));
}

void CAideButton::OnClick() {
  if (CDialogHost* client = GetDialogClient()) client->PushDialog(new CRulesDialog(GetText(17), client->GetGameName()));
}

void CEndGameButton::OnClick() { PushLeaveGameBox(); }

void PushLeaveGameBox() {
  if (CDialogHost* client = GetDialogClient()) client->PushDialog(new CLeaveGameDialog(GetText(5)));
}

void CLeaveYesButton::OnClick() {
  PlayClickSound();
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  client->KillAllDialogs();
  CEventManager::Post(new Message(END_GAME, 0));
}

CLeaveGameDialog::CLeaveGameDialog(const char* title) : CDialog(1, title, DIALOG_MENU, 0, 0, 300, 150) {
  AddComponent(new CLeaveYesButton(GetText(21)));
  AddComponent(new CNobutton(GetText(22)));
  AddComponent(new CTextlabel(GetText(26)));
}

bool CLeaveGameDialog::CloseOnEscape() { return PopCurrentDialog(); }

bool CGameMenuDialog::CloseOnEscape() {
  CDialogHost* client = GetDialogClient();
  if (client) client->KillAllDialogs();
  return client != nullptr;
}

CGameMenuDialog::CGameMenuDialog(const char* title) : CDialog(1, title, DIALOG_MENU, 0, 0, 200, 320) {
  AddComponent(new CContinueButton(GetText(25)));
  AddComponent(new COptionButton(GetText(6)));
  AddComponent(new CAideButton(GetText(7)));
  AddComponent(new CEndGameButton(GetText(5)));
}
