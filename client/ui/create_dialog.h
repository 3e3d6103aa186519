// The new-game dialog: the server's list of rules scripts, fetched before the dialog is built,
// the rules of the selected one, and Launch, which creates the game on the server and starts
// it. Both exchanges run before the receive thread: the request is sent and its reply looked for
// once a frame (client/net/reply_wait.h), for at most the exchange's time; Escape gives it up.
#pragma once

#include <string>
#include <vector>

#include "client/ui/button.h"
#include "client/ui/dialog.h"
#include "client/ui/listbox.h"

// Most names the list takes from one answer: a server that never ends its list cannot hold the
// client in the exchange.
constexpr int kMostScripts = 4096;

// New game: a connection to the local server and the script-list exchange on it, then the
// new-game dialog over the current one with the games in the server's order, as many as came
// before the list's end, the time-out, a lost connection or kMostScripts. Escape during the wait
// closes the connection and opens nothing. When no name can come (no connection, a start that
// still waits for a server of an earlier run to leave the game port, nothing within the
// exchange's time, an empty list) the connection is closed and a CNewGameRefusal tells why.
void OpenNewGame();

// Why a New game brought no list: the box's two lines are text ids `firstLine` and the next.
enum NewGameRefusalLine : int {
  kListTimedOutLine = 86,
  kListEmptyLine = 88,
  kServerStillStartingLine = 90,
  kNoConnectionLine = 92,
};

// The box of a New game that brought no list, over the current dialog: why, then Try again
// (New game once more) and Back; Escape is Back.
class CNewGameRefusal : public CDialog {
 public:
  explicit CNewGameRefusal(NewGameRefusalLine firstLine);
  bool CloseOnEscape() override;
};

class CNewGameRetryButton : public CButton {
 public:
  explicit CNewGameRetryButton(const char* text) : CButton(4, text, 30, 150, 100, 30, 1) {}
  void OnClick() override;
};

class CNewGameBackButton : public CButton {
 public:
  explicit CNewGameBackButton(const char* text) : CButton(3, text, 170, 150, 100, 30, 1) {}
  void OnClick() override;
};

// Each script shown by its game's name in the player's language (GameTitle), the first selected.
class CCreateListbox : public CListbox {
 public:
  CCreateListbox(const std::vector<std::string>& scripts, const std::string& language);
  // The script of each row, in the rows' order.
  const std::vector<std::string>& Scripts() const { return scripts_; }

 private:
  std::vector<std::string> scripts_;
};

class CCreateLaunchButton : public CButton {
 public:
  explicit CCreateLaunchButton(const char* text) : CButton(2, text, 270, 250, 100, 30, 1) {}
  void OnClick() override;
};

class CCreateRulesButton : public CButton {
 public:
  explicit CCreateRulesButton(const char* text) : CButton(6, text, 150, 250, 100, 30, 1) {}
  void OnClick() override;
};

// Back closes the connection that New game opened.
class CCreateBackButton : public CButton {
 public:
  explicit CCreateBackButton(const char* text) : CButton(3, text, 30, 250, 100, 30, 1) {}
  void OnClick() override;
};

class CGame;

// START_REQUEST, then START_PARAM with the card table's start parameter.
void StartGameOnServer(CGame* game);

class CCreateDialog : public CDialog {
 public:
  CCreateDialog(const char* title, const std::vector<std::string>& scripts);
  // As Back.
  bool CloseOnEscape() override;
  // The selected script's name; null when nothing is selected or the list is empty.
  const char* SelectedScript() const;

 private:
  CCreateBackButton* back_;
};
