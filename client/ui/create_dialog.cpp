// The new-game dialog and its two exchanges with the server.
#include "client/ui/create_dialog.h"

#include <memory>

#include "client/local_server.h"
#include "client/ui/dialog_host.h"
#include "client/net/event_manager.h"
#include "client/net/network.h"
#include "client/net/reply_wait.h"
#include "client/sound_manager.h"
#include "client/table/game.h"
#include "client/text_table.h"
#include "client/ui/lan_wait_dialog.h"
#include "client/ui/main_menu.h"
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
// The script list brought no name: the connection closed and the box that says why.
void Refuse(CDialogHost* client, NewGameRefusalLine why) {
  CNetwork::Disconnect();
  client->PushDialog(new CNewGameRefusal(why));
}
}  // namespace

void StartGameOnServer(CGame* game) {
  SendEmpty(START_REQUEST);
  Message* parameter = new Message();
  parameter->SetType(START_PARAM);
  parameter->AddInt(game ? game->GetStartParameter() : 1000);
  CNetwork::Send(parameter);
}

namespace {
// SCRIPT_REPLY_BEGIN, whatever it is, one SCRIPT_REPLY a name, SCRIPT_REPLY_END.
class ScriptListWait : public CReplyWait {
 public:
  bool Take(std::unique_ptr<Message> reply) override {
    if (!opened_) return opened_ = true, false;
    if (reply->GetType() == SCRIPT_REPLY_END) return true;
    const char* name = reply->GetString(0);
    scripts_.emplace_back(name ? name : "");
    return scripts_.size() >= static_cast<size_t>(kMostScripts);
  }
  // What came is offered, even cut short; with nothing, the box says why.
  void End(bool whole) override {
    CDialogHost* client = GetDialogClient();
    if (!client) return;
    if (scripts_.empty()) {
      Refuse(client, whole ? kListEmptyLine : kListTimedOutLine);
      return;
    }
    client->PushDialog(new CCreateDialog(GetText(9), scripts_));
  }
  void Cancel() override { CNetwork::Disconnect(); }

 private:
  bool opened_ = false;
  std::vector<std::string> scripts_;
};

// The one CREATE_REPLY; then the game starts, or the creation is refused.
class CreateReplyWait : public CReplyWait {
 public:
  bool Take(std::unique_ptr<Message> reply) override {
    reply_ = std::move(reply);
    return true;
  }
  void End(bool whole) override;
  // As Back: the connection closes (the server leaves a game it may still create) and the main
  // menu is current again.
  void Cancel() override {
    CNetwork::Disconnect();
    if (CDialogHost* client = GetDialogClient()) client->PopDialog();
  }

 private:
  std::unique_ptr<Message> reply_;
};

void CreateReplyWait::End(bool whole) {
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  if (!whole || reply_->GetInt(0) == 0) {
    Refuse(client);
    return;
  }
  CGame* game = client->GetGame();
  if (game) {
    const char* id = reply_->GetString(1);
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
}  // namespace

void OpenNewGame() {
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  // Until then the game port is the old server's: a frozen one would take the request and never
  // answer it.
  if (LocalServerStartWaits()) {
    client->PushDialog(new CNewGameRefusal(kServerStillStartingLine));
    return;
  }
  if (!CNetwork::Connect("")) {
    client->PushDialog(new CNewGameRefusal(kNoConnectionLine));
    return;
  }
  SendEmpty(SCRIPT_REQUEST);
  AwaitReply(std::make_unique<ScriptListWait>());
}

CNewGameRefusal::CNewGameRefusal(NewGameRefusalLine firstLine)
    : CDialog(1, GetText(16), DIALOG_MENU, 0, 0, 300, 200) {
  const std::string lines = std::string(GetText(firstLine)) + "\n" + GetText(firstLine + 1);
  AddComponent(new CMsglabel(lines.c_str(), 300));
  AddComponent(new CNewGameRetryButton(GetText(94)));
  AddComponent(new CNewGameBackButton(GetText(3)));
}

bool CNewGameRefusal::CloseOnEscape() { return PopCurrentDialog(); }

void CNewGameRetryButton::OnClick() {
  PlayClickSound();
  if (PopCurrentDialog()) OpenNewGame();
}

void CNewGameBackButton::OnClick() { PopWithClick(); }

CCreateListbox::CCreateListbox(const std::vector<std::string>& scripts, const std::string& language)
    : CListbox(kScriptListId, "", 0, 20, 40, 360, 10), scripts_(scripts) {
  for (const std::string& script : scripts_) AddItem(GameTitle(language, script).c_str());
  selected = 0;
}

CCreateDialog::CCreateDialog(const char* title, const std::vector<std::string>& scripts)
    : CDialog(1, title, DIALOG_MENU, 0, 0, 400, 300) {
  AddComponent(new CCreateLaunchButton(GetText(10)));
  AddComponent(new CCreateRulesButton(GetText(11)));
  AddComponent(back_ = new CCreateBackButton(GetText(3)));
  CDialogHost* client = GetDialogClient();
  AddComponent(new CCreateListbox(scripts, client ? client->GetLanguage() : std::string("fr")));
}

bool CCreateDialog::CloseOnEscape() {
  back_->OnClick();
  return true;
}

const char* CCreateDialog::SelectedScript() const {
  auto* list = dynamic_cast<CCreateListbox*>(FindComponent(kScriptListId));
  if (!list || list->GetSelected() < 0 || list->GetSelected() >= static_cast<int>(list->Scripts().size()))
    return nullptr;
  return list->Scripts()[list->GetSelected()].c_str();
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
  AwaitReply(std::make_unique<CreateReplyWait>());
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
