// The new-game dialog and its two exchanges with the server.
#include "client/ui/create_dialog.h"

#include <memory>

#include "client/ui/dialog_host.h"
#include "client/net/event_manager.h"
#include "client/net/network.h"
#include "client/sound_manager.h"
#include "client/table/game.h"
#include "client/text_table.h"
#include "client/ui/lan_wait_dialog.h"
#include "client/ui/menu_actions.h"
#include "client/ui/rules_dialog.h"
#include "client/ui/toolkit.h"
#include "common/message.h"
#include "common/protocol.h"

namespace {
constexpr int kScriptListId = 4;
constexpr int kGameMusic = 1;

void SendEmpty(int type) { CNetwork::Send(new Message(type, 0)); }

// The create exchange failed: the server is told, the connection closed, the dialog closed and
// the refusal shown over the main menu.
void Refuse(CDialogHost* client) {
  SendEmpty(EXIT);
  CNetwork::Disconnect();
  client->PopDialog();
  PushMessageBox(GetText(15), GetText(16));
}
// The script selected in the button's dialog; null, with the box that asks for one pushed, when
// none is.
const char* SelectedOrWarn(const CComponent* button) {
  auto* dialog = dynamic_cast<CCreateDialog*>(button->GetOwner());
  const char* script = dialog ? dialog->SelectedScript() : nullptr;
  if (!script) PushMessageBox(GetText(12), GetText(13));
  return script;
}
}  // namespace

void StartGameOnServer(CGame* game) {
  SendEmpty(START_REQUEST);
  Message* parameter = new Message();
  parameter->SetType(START_PARAM);
  parameter->AddInt(game ? game->GetStartParameter() : 1000);
  CNetwork::Send(parameter);
}

std::vector<std::string> RequestScriptList() {
  std::vector<std::string> scripts;
  SendEmpty(SCRIPT_REQUEST);
  delete CNetwork::Receive();  // the list's opening, whatever it is
  for (int n = 0; n < kMostScripts; ++n) {
    std::unique_ptr<Message> reply(CNetwork::Receive());
    if (!reply || reply->GetType() == SCRIPT_REPLY_END) break;
    const char* name = reply->GetString(0);
    scripts.emplace_back(name ? name : "");
  }
  return scripts;
}

CCreateListbox::CCreateListbox(const std::vector<std::string>& scripts)
    : CListbox(kScriptListId, "", 0, 20, 40, 360, 10) {
  for (const std::string& name : scripts) AddItem(name.c_str());
  selected = 0;
}

CCreateDialog::CCreateDialog(const char* title, const std::vector<std::string>& scripts)
    : CDialog(1, title, DIALOG_MENU, 0, 0, 400, 300) {
  AddComponent(new CCreateLaunchButton(GetText(10)));
  AddComponent(new CCreateRulesButton(GetText(11)));
  AddComponent(new CCreateBackButton(GetText(3)));
  AddComponent(new CCreateListbox(scripts));
}

const char* CCreateDialog::SelectedScript() const {
  auto* list = dynamic_cast<CListbox*>(FindComponent(kScriptListId));
  if (!list || list->GetCount() == 0 || list->GetSelected() < 0 || list->GetSelected() >= list->GetCount())
    return nullptr;
  return list->GetSelectedText().c_str();
}

void CCreateLaunchButton::OnClick() {
  PlayClickSound();
  CDialogHost* client = GetDialogClient();
  const char* script = SelectedOrWarn(this);
  if (!client || !script) return;
  client->SetGameName(script);
  client->SetPlayerName(GetText(14));
  SetCurrentPlayer(0);

  Message* create = new Message();
  create->SetType(CREATE_REQUEST);
  create->AddString(client->GetGameName().c_str());
  create->AddString(client->GetPlayerName().c_str());
  CNetwork::Send(create);
  std::unique_ptr<Message> reply(CNetwork::Receive());
  if (!reply || reply->GetInt(0) == 0) {
    Refuse(client);
    return;
  }
  CGame* game = client->GetGame();
  if (game) {
    const char* id = reply->GetString(1);
    game->SetGameId(id ? id : "");
    game->SetRunning(1);
  }
  SoundManager::Get()->StopMusic();
  SoundManager::Get()->PlayMusic(kGameMusic);
  if (client->GetLobbyMode()) {
    CNetwork::StartThread();
    client->PushDialog(new CLANWaitDialog(GetText(35)));
    return;
  }
  StartGameOnServer(game);
  CNetwork::StartThread();
  client->KillAllDialogs();
}

void CCreateRulesButton::OnClick() {
  CDialogHost* client = GetDialogClient();
  const char* script = SelectedOrWarn(this);
  if (!client || !script) return;
  client->PushDialog(new CRulesDialog(GetText(17), script));
}

void CCreateBackButton::OnClick() {
  CNetwork::Disconnect();
  PopWithClick();
}
