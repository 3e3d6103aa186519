// The in-game menu: back to the table, the settings, the rules of the running game, and the end
// of the game; and the box that asks before the corner's leave button ends the game.
#pragma once

#include "client/ui/button.h"
#include "client/ui/dialog.h"

class CContinueButton : public CButton {
 public:
  explicit CContinueButton(const char* text) : CButton(2, text, 50, 50, 100, 30, 1) {}
  void OnClick() override;
};

class COptionButton : public CButton {
 public:
  explicit COptionButton(const char* text) : CButton(3, text, 50, 150, 100, 30, 1) {}
  void OnClick() override;
};

class CAideButton : public CButton {
 public:
  explicit CAideButton(const char* text) : CButton(2, text, 50, 100, 100, 30, 1) {}
  void OnClick() override;
};

// The end goes through the event queue: the return to the menu happens in its next step.
class CEndGameButton : public CButton {
 public:
  explicit CEndGameButton(const char* text) : CButton(4, text, 50, 200, 100, 30, 1) {}
  void OnClick() override;
};

// Yes in the leave box: as End game.
class CLeaveYesButton : public CButton {
 public:
  explicit CLeaveYesButton(const char* text) : CButton(3, text, 25, 95, 100, 30, 1) {}
  void OnClick() override;
};

// "Leave this game?" with Yes and No, No going back to the table.
class CLeaveGameDialog : public CDialog {
 public:
  explicit CLeaveGameDialog(const char* title);
  // As No.
  bool CloseOnEscape() override;
};

class CGameMenuDialog : public CDialog {
 public:
  explicit CGameMenuDialog(const char* title);
  // As Continue.
  bool CloseOnEscape() override;
};
