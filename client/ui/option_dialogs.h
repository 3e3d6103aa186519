// The settings dialogs: the main menu's (screen size, sound, music, card speed, best move, the
// end of a trick) and
// the in-game one without the screen size. Every option applies its value at the click and
// stores it in config.ini; the screen size changes only when the main menu's dialog is left
// with a size other than the one it opened with.
#pragma once

#include "client/ui/button.h"
#include "client/ui/dialog.h"

// Resolution codes 10 to 13 (640x480 to 1280x1024): the one chosen, and the screen's when the
// main menu's settings last opened. 0 until a known size was seen.
extern int ResolutionChoice;
extern int ResolutionAtOpen;

class COptionResolution : public CButtonOption {
 public:
  COptionResolution();
  void NextValue() override;
};

class COptionSound : public CButtonOption {
 public:
  COptionSound();
  void NextValue() override;
};

class COptionMusic : public CButtonOption {
 public:
  COptionMusic();
  void NextValue() override;
};

class COptionSpeed : public CButtonOption {
 public:
  COptionSpeed();
  void NextValue() override;
};

class COptionBestMove : public CButtonOption {
 public:
  COptionBestMove();
  void NextValue() override;
};

// How a finished trick leaves: after a pause, or at the player's click (TrickClick).
class COptionTrickEnd : public CButtonOption {
 public:
  COptionTrickEnd();
  void NextValue() override;
};

// When the cards the player may play are marked: while the pointer is over his hand, or always
// (PlayableMarks).
class COptionPlayableMarks : public CButtonOption {
 public:
  COptionPlayableMarks();
  void NextValue() override;
};

// The in-game twins behave exactly as the main menu's.
class COptionSoundGame : public COptionSound {};
class COptionMusicGame : public COptionMusic {};
class COptionSpeedGame : public COptionSpeed {};
class COptionBestMoveGame : public COptionBestMove {};
class COptionTrickEndGame : public COptionTrickEnd {};
class COptionPlayableMarksGame : public COptionPlayableMarks {};

class COptionBackButton : public CButton {
 public:
  explicit COptionBackButton(const char* text) : CButton(9, text, 50, 400, 200, 32, 1) {}
  void OnClick() override;
};

class COptionBackButtonGame : public CButton {
 public:
  explicit COptionBackButtonGame(const char* text) : CButton(9, text, 50, 400, 200, 32, 1) {}
  void OnClick() override;
};

class COptionMenuDialog : public CDialog {
 public:
  explicit COptionMenuDialog(const char* title);
  // As Back.
  bool CloseOnEscape() override;

 private:
  COptionBackButton* back_;
};

class COptionMenuDialogGame : public CDialog {
 public:
  explicit COptionMenuDialogGame(const char* title);
  // As Back.
  bool CloseOnEscape() override;

 private:
  COptionBackButtonGame* back_;
};

// The screen size of a resolution code; false for a code outside 10 to 13.
bool ResolutionSize(int code, int* width, int* height);
