// The main menu, the exit confirmation and the message box.
#include "client/ui/main_menu.h"

#include "client/ui/dialog_host.h"
#include "client/text_table.h"
#include "client/ui/create_dialog.h"
#include "client/ui/menu_actions.h"
#include "client/ui/option_dialogs.h"
#include "client/ui/toolkit.h"

// The credits' lines in the text table of the player's language.
constexpr int kCreditsFirstText = 95, kCreditsTexts = 5;

std::string CreditsText() {
  const char* t[kCreditsTexts];
  for (int i = 0; i < kCreditsTexts; ++i) t[i] = GetText(kCreditsFirstText + i);
  return std::string("Pelmora v 1.1\n\n") + t[0] + "\n" + t[1] + "\n\n" + t[2] + "\n" + t[3] + "\n\n" + t[4] +
         "\nSDL, SDL_ttf, SDL_mixer\nMesa";
}

// The new-game dialog opens once the script list has come.
void CNewButton::OnClick() {
  PlayClickSound();
  OpenNewGame();
}

void CSettingsButton::OnClick() {
  PlayClickSound();
  if (CDialogHost* client = GetDialogClient()) client->PushDialog(new COptionMenuDialog(GetText(6)));
}

void CAboutButton::OnClick() {
  if (CDialogHost* client = GetDialogClient()) client->PushDialog(new CMsgdialog(CreditsText().c_str(), GetText(40), 800, 600));
}

void CExitButton::OnClick() {
  PlayClickSound();
  if (CDialogHost* client = GetDialogClient()) client->PushDialog(new CExitdialog(GetText(20)));
}

CMaindialog::CMaindialog(const char* title) : CDialog(1, title, DIALOG_MENU, 0, 0, 300, 270) {
  AddComponent(new CNewButton(GetText(37)));
  AddComponent(new CSettingsButton(GetText(6)));
  AddComponent(new CAboutButton(GetText(39)));
  AddComponent(new CExitButton(GetText(5)));
}

void CYesbutton::OnClick() {
  if (CDialogHost* client = GetDialogClient()) client->Quit();
}

void CNobutton::OnClick() {
  if (CDialogHost* client = GetDialogClient()) client->PopDialog();
}

CExitdialog::CExitdialog(const char* title) : CDialog(1, title, DIALOG_MENU, 0, 0, 300, 150) {
  AddComponent(new CYesbutton(GetText(21)));
  AddComponent(new CNobutton(GetText(22)));
  AddComponent(new CTextlabel(GetText(23)));
}

bool CExitdialog::CloseOnEscape() { return PopCurrentDialog(); }

void COkbutton::OnClick() { PopWithClick(); }

bool CMsgdialog::CloseOnEscape() { return PopCurrentDialog(); }

CMsgdialog::CMsgdialog(const char* text, const char* title, int width_, int height_)
    : CDialog(1, title, DIALOG_MENU, 0, 0, width_, height_) {
  AddComponent(new CMsglabel(text, width_));
  AddComponent(new COkbutton(GetText(18), width_, height_));
}
