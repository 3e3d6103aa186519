// The menus' shared actions.
#include "client/ui/menu_actions.h"

#include "client/ui/dialog_host.h"
#include "client/ui/dialog.h"
#include "client/ui/main_menu.h"
#include "client/ui/toolkit.h"

void PopWithClick() {
  PlayClickSound();
  if (CDialogHost* client = GetDialogClient()) client->PopDialog();
}

bool PopCurrentDialog() {
  CDialogHost* client = GetDialogClient();
  if (client) client->PopDialog();
  return client != nullptr;
}

void RecentreCurrentDialog() {
  CDialogHost* client = GetDialogClient();
  if (!client) return;
  if (CDialog* current = client->GetCurrentDialog()) {
    current->Centre();
    current->Rescale();
  }
}

void PushMessageBox(const char* text, const char* title) {
  if (CDialogHost* client = GetDialogClient()) client->PushDialog(new CMsgdialog(text, title, 300, 200));
}
