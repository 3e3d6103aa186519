// The server's question box: a title, centred lines of text and a column of answer buttons,
// drawn in the question style from the client's question-box slot. It is as tall as what it
// holds and as wide as its widest line or row of buttons. It stands where it leaves the table's
// cards, seat plates and texts in view: in the top-right corner, above the table's middle (the
// turned-up card, the chien, the trick) and the south hand, which the player needs to see to
// answer, and beside North's seat plate, which names the seat at the far side; when it would
// cover something there, its lines are wrapped to the width of its buttons, then its buttons
// stand fewer to a row, and then the bottom-right and bottom-left corners are tried the same
// way, beside the south hand. Its first answer is its only one: it goes to the event queue as a
// local DIALOG_RESULT {answer, serial}, so that the dispatcher can tell it from the answer of a
// box that a newer one has replaced.
#pragma once

#include <string>
#include <vector>

#include "client/ui/button.h"
#include "client/ui/dialog.h"
#include "client/ui/label.h"

struct DialogBoxContent;

// A rectangle of the 800 x 600 screen, its edges included, that a question box or a score table
// should leave in view.
struct ScreenArea {
  int x0, y0, x1, y1;
};

// How many of the areas the box of that corner and size covers.
int CoveredAreas(int x, int y, int width, int height, const std::vector<ScreenArea>& areas);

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
  // The widest the box stands; it is as wide as its title, row of buttons or a lone button with
  // kLineX each side, or its widest line with kLineTextMargin each side.
  static constexpr int kWidth = 327, kHeight = 400, kLineTextMargin = 12;
  static constexpr int kFirstLineY = 36, kLineStep = 24, kButtonStep = 32;
  // The first row of buttons begins this far under the start of the last line's step, below a
  // line wrapped in two as well; the rows after it follow kButtonStep apart.
  static constexpr int kFirstButtonOffset = 24;
  // The box's right edge and top and the room kept under its last button, in 800 x 600 units
  // (a box in a bottom corner ends kBottom down, one on the left begins kLeft across):
  // the box ends 4 units from the right edge and, at its widest, begins clear of the right end of
  // North's hand of eight cards (which reaches 458 across); tarot's bids in rows of two begin it
  // clear of North's eighteen (494 across). Tarot's five bids in three rows end it above East's
  // fan at three, four and five seats (whose top lies 192 down).
  static constexpr int kRight = 800 - 4, kTop = 4, kBottomMargin = 6, kBottom = 600 - 4, kLeft = 4;
  static constexpr int kLineX = 4, kLineHeight = 40, kLinePointSize = 20;
  static constexpr int kButtonWidth = 200, kButtonHeight = 32;
  // Past three answers the buttons stand two to a row, narrower, and past four three to a row,
  // so that a list of bids keeps the box above East's hand and plate; a row takes fewer
  // buttons when a text would not fit so narrow a button with its margin. The buttons of a last
  // row that is not full stand in the middle.
  static constexpr int kOneColumnButtons = 3, kPairedButtonWidth = 136, kPairedButtonGap = 12;
  static constexpr int kTwoColumnButtons = 4, kTripledButtonWidth = 102, kTripledButtonGap = 8, kButtonTextMargin = 8;

  GameDialogBox(int id, const char* title, int serial = 0);
  ~GameDialogBox() override;
  void AddText(const char* text);
  void AddOption(const char* text);
  // Lays the buttons out under the lines, fits the box's width and height to them and puts it
  // where it covers none of the areas, trying its corners and layouts in turn; the top-right
  // corner with its lines at their length when nothing will do. A line wider than the widest
  // box is wrapped in every layout.
  void FitToContents(const std::vector<ScreenArea>& inView = {});
  // The box's answer: the first one is played and posted (or closes the box when the server
  // expects none); later ones are ignored.
  void Answer(int answer);

  std::vector<GameDialogLabel*> labels;
  std::vector<std::string> texts;  // the lines as the server gave them, before any wrapping
  std::vector<GameDialogButton*> buttons;
  int32_t expectsAnswer = 0;
  int32_t serial;
  bool answered = false;

 private:
  // The lines (wrapped to the width of the buttons, or only to the widest box) and buttons in
  // `columns` to a row, the box's size fitted to them.
  void LayOut(bool wrapLines, int columns);
  bool Covers(const std::vector<ScreenArea>& areas) const;
};

// A DIALOG_BOX as read (its counts already checked) made into a box.
// The box leaves the areas in view where it can.
GameDialogBox* BuildQuestionBox(const DialogBoxContent& content, int serial,
                                const std::vector<ScreenArea>& inView = {});

// Queues the local DIALOG_RESULT {answer, serial} of a box.
void PostDialogResult(int answer, int serial);
