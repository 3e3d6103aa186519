// The rules viewer and the reading of a rules text.
#include "client/ui/rules_dialog.h"

#include <cstdio>

#include "client/ui/dialog_host.h"
#include "client/text_table.h"
#include "client/ui/menu_actions.h"
#include "client/ui/toolkit.h"

namespace {
constexpr int kPieceLength = 255;
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 32 || c == '/' || c == '\\') return false;
  return true;
}

CRulesListbox::CRulesListbox(const std::string& language, const std::string& script)
    : CListbox(3, "", 0, 20, 20, 560, 15) {
  FILE* file = nullptr;
  if (IsPlainFileName(language) && IsPlainFileName(script))
    file = std::fopen(("games/" + language + "/" + script + ".txt").c_str(), "rb");
  if (!file) {
    AddItem("Erreur :");
    AddItem("");
    AddItem("R\xe8gles non trouv\xe9" "es...");
    return;
  }
  char piece[kPieceLength + 1];
  while (std::fgets(piece, sizeof piece, file)) {
    for (char* c = piece; *c; ++c)
      if (static_cast<unsigned char>(*c) < 32) *c = ' ';
    AddItem(piece);
  }
  std::fclose(file);
}

void CRulesOkButton::OnClick() { PopWithClick(); }

bool CRulesDialog::CloseOnEscape() { return PopCurrentDialog(); }

CRulesDialog::CRulesDialog(const char* title, const std::string& script)
    : CDialog(1, title, DIALOG_MENU, 0, 0, 600, 400) {
  CDialogHost* client = GetDialogClient();
  AddComponent(new CRulesOkButton(GetText(18)));
  AddComponent(new CRulesListbox(client ? client->GetLanguage() : std::string("fr"), script));
}
