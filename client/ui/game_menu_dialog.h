// The in-game menu: back to the table, the settings, the rules of the running game, and the end
// of the game; and the box that asks before the menu's Quit or the corner's leave button ends
// the game.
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

// Quit: the leave box over the menu.
class CEndGameButton : public CButton {
 public:
  explicit CEndGameButton(const char* text) : CButton(4, text, 50, 200, 100, 30, 1) {}
  void OnClick() override;
};

// Yes in the leave box: every dialog closes and the game ends through the event queue, the
// return to the menu happening in its next step.
class CLeaveYesButton : public CButton {
 public:
  explicit CLeaveYesButton(const char* text) : CButton(3, text, 25, 95, 100, 30, 1) {}
  void OnClick() override;
};

// "Leave this game?" with Yes and No, No going back to where it was asked from (the table or
// the in-game menu).
class CLeaveGameDialog : public CDialog {
 public:
  explicit CLeaveGameDialog(const char* title);
  // As No.
  bool CloseOnEscape() override;
};

// The leave box over the current dialog, or over the table.
void PushLeaveGameBox();

class CGameMenuDialog : public CDialog {
 public:
  explicit CGameMenuDialog(const char* title);
  // As Continue.
  bool CloseOnEscape() override;
};
