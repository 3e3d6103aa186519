// The rules viewer and the reading of a rules text.
#include "client/ui/rules_dialog.h"

#include <cstdio>

#include "client/ui/dialog_host.h"
#include "client/text_table.h"
#include "client/ui/menu_actions.h"
#include "client/ui/toolkit.h"

namespace {
constexpr int kPieceLength = 255;

// The script's rules text, or null when it cannot be opened or the names could leave the games
// folder.
FILE* OpenRulesText(const std::string& language, const std::string& script) {
  if (!IsPlainFileName(language) || !IsPlainFileName(script)) return nullptr;
  return std::fopen(("games/" + language + "/" + script + ".txt").c_str(), "rb");
}

// The next piece of a line, control characters as blanks; false at the file's end.
bool ReadPiece(FILE* file, char (&piece)[kPieceLength + 1]) {
  if (!std::fgets(piece, sizeof piece, file)) return false;
  for (char* c = piece; *c; ++c)
    if (static_cast<unsigned char>(*c) < 32) *c = ' ';
  return true;
}
}  // namespace

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 32 || c == '/' || c == '\\') return false;
  return true;
}

CRulesListbox::CRulesListbox(const std::string& language, const std::string& script)
    : CListbox(3, "", 0, 20, 20, 560, 15) {
  FILE* file = OpenRulesText(language, script);
  if (!file) {
    AddItem("Erreur :");
    AddItem("");
    AddItem("R\xe8gles non trouv\xe9" "es...");
    return;
  }
  char piece[kPieceLength + 1];
  while (ReadPiece(file, piece)) AddItem(piece);
  std::fclose(file);
}

std::string GameTitle(const std::string& language, const std::string& script) {
  FILE* file = OpenRulesText(language, script);
  if (!file) return script;
  char piece[kPieceLength + 1];
  std::string title = ReadPiece(file, piece) ? piece : "";
  std::fclose(file);
  const size_t first = title.find_first_not_of(' ');
  if (first == std::string::npos) return script;
  return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

void CRulesOkButton::OnClick() { PopWithClick(); }

bool CRulesDialog::CloseOnEscape() { return PopCurrentDialog(); }

CRulesDialog::CRulesDialog(const char* title, const std::string& script)
    : CDialog(1, title, DIALOG_MENU, 0, 0, 600, 400) {
  CDialogHost* client = GetDialogClient();
  AddComponent(new CRulesOkButton(GetText(18)));
  AddComponent(new CRulesListbox(client ? client->GetLanguage() : std::string("fr"), script));
}
