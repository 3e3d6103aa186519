// The server's score table: one row per deal ("Manche n" and each team's score) in a table that
// shows five deals at a time (three over a breakdown, fewer over a long one), the last ones
// first, the seat names over the team columns in the team colours, the totals, the last deal's
// breakdown (a line of text and the points it gives each team), the server's text and an Ok
// button that answers 1 once.
#pragma once

#include <string>
#include <vector>

#include "client/ui/button.h"
#include "client/ui/dialog.h"
#include "client/ui/label.h"
#include "client/ui/game_dialog_box.h"
#include "common/box_messages.h"
class CFont;

struct DialogScrollCell {
  int32_t sprite;
  int32_t x, y;  // relative to the table; y is kept, rows are drawn 32 apart
  float r, g, b;
  std::string text;
};

class DialogScrollRow {
 public:
  explicit DialogScrollRow(CFont* font) : font_(font) {}
  void AddCell(const char* text, int x, int y, int r, int g, int b);
  std::vector<DialogScrollCell> cells;

 private:
  CFont* font_;
};

// Rows of cells drawn from the first visible row, five at a time; it takes every event and
// does nothing with them.
class DialogScrollText : public CComponent {
 public:
  static constexpr int kVisibleRows = 5, kRowStep = 32;

  DialogScrollText(int id, int x, int y, int width, int height);
  ~DialogScrollText() override;
  void Draw() override;
  int HandleEvent(SDL_Event* event) override;
  DialogScrollRow* AddRow();
  void ScrollUp();
  void ScrollDown();

  int32_t rowCount = 0;
  int32_t firstRow = 0;
  int32_t visibleRows = kVisibleRows;
  int32_t givenY;
  std::vector<DialogScrollRow*> rows;
};

class ScoreDialogLabel : public CLabel {
 public:
  using CLabel::CLabel;
};

class ScoreDialogButton : public CButton {
 public:
  using CButton::CButton;
  void OnClick() override;
};

class ScoreDialogButtonUp : public CButtonBitmap {
 public:
  using CButtonBitmap::CButtonBitmap;
  void OnClick() override;
};

class ScoreDialogButtonDown : public CButtonBitmap {
 public:
  using CButtonBitmap::CButtonBitmap;
  void OnClick() override;
};

class ScoreDialogBox : public CDialog {
 public:
  // The box is as tall as its Ok needs, kHeight at the most, and stands low in the middle of the
  // screen: it ends kBottom down, or higher up to kHighestTop (under the three lines of the
  // table's top corners), or further right up to kRight, to leave more of the table's texts in
  // view.
  static constexpr int kWidth = 600, kHeight = 480, kBottom = 600 - 4, kHighestTop = 96, kRight = 800 - 4,
                       kBottomMargin = 8;
  static constexpr int kSeatNameLimit = 127;
  static constexpr int kLabelSize = 16;  // the point size of the header, totals and breakdown

  explicit ScoreDialogBox(int serial = 0);
  ~ScoreDialogBox() override;
  void SetText(const char* text);
  // Room for T deals of N scores, N totals and P seats, from the counts set before.
  void AllocateScores();
  void SetSeatName(int seat, const char* name);
  void setTotalScore(int team, int value);
  void AddLabel(int x, int y, const char* text, float r, float g, float b, int width = 200);
  // Such a label, not yet added to the box.
  ScoreDialogLabel* MakeLabel(int x, int y, const char* text, float r, float g, float b, int width = 200);
  // The header, the deal rows, the totals and the breakdown; five rows at a time, three over a
  // breakdown and more as long as its lines still fit above the text and Ok; the arrows when
  // deals lie above the rows shown, and the last deals shown.
  void Build();
  // Where the team columns start: right of the widest breakdown line that gives points, within
  // bounds that leave each column room for its numbers.
  int ColumnsLeft() const;
  // The box's height fitted to Ok, and its place: of those that cover the fewest of the areas,
  // the nearest the middle, then the lowest.
  void Place(const std::vector<ScreenArea>& inView);
  // Ok's answer: 1, posted once.
  void Answer();

  int32_t deals = 0;  // T
  int32_t seats = 0;  // P
  int32_t teams = 0;  // N
  std::vector<std::vector<int32_t>> dealScores;
  std::vector<int32_t> totals;
  std::vector<std::string> seatNames;
  std::vector<int32_t> seatTeams;
  std::vector<ScoreTableLine> breakdown;
  std::vector<ScoreDialogLabel*> labels;
  ScoreDialogLabel* message = nullptr;  // the server's text
  ScoreDialogButton* ok = nullptr;
  DialogScrollText* table = nullptr;
  ScoreDialogButtonUp* up = nullptr;
  ScoreDialogButtonDown* down = nullptr;
  int32_t serial;
  bool answered = false;
};

// A SCORE_BOX as read (its counts already checked) made into a box, with arrows when deals lie
// above its rows; it leaves the areas in view where it can.
ScoreDialogBox* BuildScoreBox(const ScoreTable& table, int serial, const std::vector<ScreenArea>& inView = {});
