// The rules viewer: the rules text of a script, "games/<language>/<script>.txt", in a list box
// of 15 lines that scrolls; lines are cut, not wrapped, so the texts are written to fit. The
// text's first line is the game's name.
#pragma once

#include <string>

#include "client/ui/button.h"
#include "client/ui/dialog.h"
#include "client/ui/listbox.h"

class CRulesListbox : public CListbox {
 public:
  // The file's lines, at most 255 characters an entry, control characters as blanks; the three
  // lines of a missing file when it cannot be opened or the name could leave the games folder.
  CRulesListbox(const std::string& language, const std::string& script);
};

class CRulesOkButton : public CButton {
 public:
  explicit CRulesOkButton(const char* text) : CButton(2, text, 250, 360, 100, 30, 1) {}
  void OnClick() override;
};

class CRulesDialog : public CDialog {
 public:
  CRulesDialog(const char* title, const std::string& script);
  // As OK.
  bool CloseOnEscape() override;
};

// Whether a script name or language code can be a file name inside its folder: not empty, no
// '/', '\', "..", control character or leading '.'.
bool IsPlainFileName(const std::string& name);

// The game's name in the language, the first line of its rules text (at most 255 characters,
// control characters as blanks, without the blanks round it): what the new-game list shows.
// The script name itself when the text cannot be read or its first line is blank.
std::string GameTitle(const std::string& language, const std::string& script);
