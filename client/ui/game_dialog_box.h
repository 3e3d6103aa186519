// The server's question box: a title, centred lines of text and a column of answer buttons,
// drawn in the question style from the client's question-box slot. It is as tall as what it
// holds and stands at the top of the screen, above the table's middle (the turned-up card,
// the chien, the trick) and the south hand, which the player needs to see to answer. Its first
// answer is its only one: it goes to the event queue as a local DIALOG_RESULT {answer, serial},
// so that the dispatcher can tell it from the answer of a box that a newer one has replaced.
#pragma once

#include <vector>

#include "client/ui/button.h"
#include "client/ui/dialog.h"
#include "client/ui/label.h"

struct DialogBoxContent;

class GameDialogLabel : public CLabel {
 public:
  using CLabel::CLabel;
};

class GameDialogButton : public CButton {
 public:
  using CButton::CButton;
  void OnClick() override;
};

class GameDialogBox : public CDialog {
 public:
  static constexpr int kWidth = 400, kHeight = 400;
  static constexpr int kFirstLineY = 36, kLineStep = 24, kButtonStep = 32;
  // The box's top and the room kept under its last button, in 800 x 600 units.
  static constexpr int kTop = 4, kBottomMargin = 10;
  static constexpr int kLineX = 32, kLineWidth = 336, kLineHeight = 40, kLinePointSize = 20;
  static constexpr int kButtonWidth = 200, kButtonHeight = 32;

  GameDialogBox(int id, const char* title, int serial = 0);
  ~GameDialogBox() override;
  void AddText(const char* text);
  void AddOption(const char* text);
  // Fits the box's height to its lines and buttons and puts it at the top, centred across.
  void FitToContents();
  // The box's answer: the first one is played and posted (or closes the box when the server
  // expects none); later ones are ignored.
  void Answer(int answer);

  std::vector<GameDialogLabel*> labels;
  std::vector<GameDialogButton*> buttons;
  int32_t expectsAnswer = 0;
  int32_t nextY = kFirstLineY;
  int32_t serial;
  bool answered = false;
};

// A DIALOG_BOX as read (its counts already checked) made into a box.
GameDialogBox* BuildQuestionBox(const DialogBoxContent& content, int serial);

// Queues the local DIALOG_RESULT {answer, serial} of a box.
void PostDialogResult(int answer, int serial);
