// The waiting room of a game with several human players: the seats as the server lists them,
// this machine's address, Play and Cancel. Built whole for a lobby mode that nothing switches on.
#pragma once

#include "client/ui/button.h"
#include "client/ui/dialog.h"
#include "client/ui/listbox.h"

class CLANPlayerListbox : public CListbox {
 public:
  // Asks the server for the game's seats.
  CLANPlayerListbox();
};

class CLANPlayButton : public CButton {
 public:
  explicit CLANPlayButton(const char* text) : CButton(2, text, 280, 80, 100, 30, 1) {}
  void OnClick() override;
};

class CLANCancelButton : public CButton {
 public:
  explicit CLANCancelButton(const char* text) : CButton(3, text, 280, 120, 100, 30, 1) {}
  void OnClick() override;
};

class CLANWaitDialog : public CDialog {
 public:
  static constexpr int kId = 102;
  explicit CLANWaitDialog(const char* title);
  ~CLANWaitDialog() override;
  void ClearPlayers();
  void AddPlayer(const char* line);

 private:
  CLANPlayerListbox* players_;
};
