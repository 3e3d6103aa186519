// The menus' shared actions.
#include "client/ui/menu_actions.h"

#include "client/client.h"
#include "client/ui/dialog.h"
#include "client/ui/main_menu.h"
#include "client/ui/toolkit.h"

void PopWithClick() {
  PlayClickSound();
  if (CClient* client = GetDialogClient()) client->PopDialog();
}

void RecentreCurrentDialog() {
  CClient* client = GetDialogClient();
  if (!client) return;
  if (CDialog* current = client->GetCurrentDialog()) {
    current->Centre();
    current->Rescale();
  }
}

void PushMessageBox(const char* text, const char* title) {
  if (CClient* client = GetDialogClient()) client->PushDialog(new CMsgdialog(text, title, 300, 200));
}
