// The score table: its widgets, the layout of its header, rows and totals, and its buttons.
#include "client/ui/score_dialog_box.h"

#include <algorithm>
#include <cstdio>

#include "client/ui/game_dialog_box.h"
#include "client/text_table.h"
#include "client/ui/toolkit.h"
#include "common/box_messages.h"

namespace {
constexpr int kHeaderY = 30;
// The team columns start at kColumnsLeft, or further right when a breakdown line that gives
// points is wider than the label column, as long as each column keeps kNarrowestColumn; a line
// still too wide wraps.
constexpr int kLabelsLeft = 32, kColumnsLeft = 164, kCellWidth = 100, kNarrowestColumn = 90, kLabelGap = 8;
constexpr int kRowsY = 64;
// The word before each deal's number ("Manche", "Deal").
constexpr int kDealText = 64;
constexpr int kOkWidth = 200;
constexpr int kMessageY = 350, kOkY = 420;
// The breakdown's lines: below the totals, this far apart, in a light grey.
constexpr int kBreakdownGap = 30, kBreakdownStep = 20, kLastBreakdownY = 366;
// The deal rows shown over a breakdown: three, more while the breakdown leaves room, fewer down
// to one for a long breakdown.
constexpr int kRowsOverABreakdown = 3;
// The scroll arrows stand at the right edge of the rows, inside the frame, right of the last
// team's numbers even at five teams.
constexpr int kArrowSize = 32, kArrowX = ScoreDialogBox::kWidth - kArrowSize - 8;
constexpr float kBreakdownShade = 0.85f;
// Team colours of the header: red, light blue (a pure blue is too dark to read on the box), green,
// yellow, cyan, magenta, white, orange; later teams get no label.
const float kTeamColours[8][3] = {{1, 0, 0}, {0.45f, 0.45f, 1}, {0, 1, 0}, {1, 1, 0},
                                  {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {1, 0.6f, 0.2f}};
constexpr int kColouredTeams = 8;
// The stripe behind each deal row drawn, one colour and the other by turns, inside the gold frame.
const float kRowStripes[2][3] = {{0x14 / 255.0f, 0x32 / 255.0f, 0x22 / 255.0f}, {0x10 / 255.0f, 0x28 / 255.0f, 0x1c / 255.0f}};
constexpr float kStripeAlpha = 0.96f;
constexpr int kStripeInset = 5, kStripeAbove = 4;
// Past four columns a heading may be wider than its column: every other one stands lower, the
// pair raised so that the lower ones stay clear of the first row's stripe.
constexpr int kStaggeredAbove = 4, kStaggeredHeaderY = 24, kStagger = 16;

// The x of team t's scores and total.
int ColumnX(int t, int columnsLeft, int columnWidth) {
  return columnsLeft + t * columnWidth + static_cast<int>((columnWidth - kCellWidth) * 0.5);
}

// The x of the first team's numbers when the columns start at columnsLeft.
int FirstNumberX(int columnsLeft, int teams) {
  return ColumnX(0, columnsLeft, teams > 0 ? (ScoreDialogBox::kWidth - columnsLeft) / teams : 0);
}

// Whether the breakdown line gives points to one of the table's teams.
bool GivesPoints(const ScoreTableLine& line, int teams) {
  for (int t = 0; t < teams && t < static_cast<int>(line.given.size()); ++t)
    if (line.given[t]) return true;
  return false;
}
}  // namespace

void DialogScrollRow::AddCell(const char* text, int x, int y, int r, int g, int b) {
  font_->Release(-1);
  const int sprite = font_->AddText(text);
  font_->Upload(-1);
  cells.push_back({sprite, x, y, static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), text});
}

DialogScrollText::DialogScrollText(int id_, int x_, int y_, int width_, int height_)
    : CComponent(id_, x_, y_, width_, height_), givenY(y_) {}

DialogScrollText::~DialogScrollText() {
  for (DialogScrollRow* row : rows) delete row;
}

DialogScrollRow* DialogScrollText::AddRow() {
  rows.push_back(new DialogScrollRow(&font));
  ++rowCount;
  return rows.back();
}

void DialogScrollText::Draw() {
  const int last = std::min(visibleRows + (rowCount > visibleRows ? firstRow : 0), rowCount);
  int y = GetAbsY();
  for (int r = firstRow; r < last; ++r) {
    const float* stripe = kRowStripes[(r - firstRow) % 2];
    DrawShadeQuad(GetAbsX() + kStripeInset, y - kStripeAbove, width - 2 * kStripeInset, kRowStep, stripe[0], stripe[1],
                  stripe[2], kStripeAlpha);
    for (const DialogScrollCell& cell : rows[r]->cells) {
      SetColor(cell.r, cell.g, cell.b);
      font.Draw(cell.sprite, GetAbsX() + cell.x, y, width, 0, false, false);
    }
    y += kRowStep;
  }
}

int DialogScrollText::HandleEvent(SDL_Event*) { return 1; }

void DialogScrollText::ScrollUp() {
  if (firstRow >= 1) --firstRow;
}

void DialogScrollText::ScrollDown() {
  if (firstRow < rowCount - visibleRows) ++firstRow;
}

void ScoreDialogButton::OnClick() {
  if (auto* box = dynamic_cast<ScoreDialogBox*>(GetOwner())) box->Answer();
}

void ScoreDialogButtonUp::OnClick() {
  PlayClickSound();
  if (auto* box = dynamic_cast<ScoreDialogBox*>(GetOwner())) box->table->ScrollUp();
}

void ScoreDialogButtonDown::OnClick() {
  PlayClickSound();
  if (auto* box = dynamic_cast<ScoreDialogBox*>(GetOwner())) box->table->ScrollDown();
}

ScoreDialogBox::ScoreDialogBox(int serial_)
    : CDialog(1, "Scores", DIALOG_SCORE, 0, 0, kWidth, kHeight), serial(serial_) {
  y = kBottom - kHeight;
  ok = new ScoreDialogButton(0, "Ok", (kWidth - kOkWidth) / 2, kOkY, kOkWidth, 32, 1);
  AddComponent(ok);
  table = new DialogScrollText(3, 0, kRowsY, kWidth, kHeight);
  AddComponent(table);
}

ScoreDialogBox::~ScoreDialogBox() { labels.clear(); }

void ScoreDialogBox::SetText(const char* text) {
  auto* label = new ScoreDialogLabel(static_cast<int>(labels.size()) + 1, "", 1, 0, kMessageY, kWidth, 40);
  message = label;
  label->SetFont(kWidgetFontFile, 20);
  label->SetColor(1, 1, 1);
  label->SetText(text);
  labels.push_back(label);
  AddComponent(label);
}

ScoreDialogLabel* ScoreDialogBox::MakeLabel(int x_, int y_, const char* text, float r, float g, float b, int width_) {
  auto* label = new ScoreDialogLabel(static_cast<int>(labels.size()) + 1, "", 0, x_, y_, width_, 40);
  label->SetFont(kWidgetFontFile, kLabelSize);
  label->SetColor(r, g, b);
  label->SetText(text);
  return label;
}

void ScoreDialogBox::AddLabel(int x_, int y_, const char* text, float r, float g, float b, int width_) {
  ScoreDialogLabel* label = MakeLabel(x_, y_, text, r, g, b, width_);
  labels.push_back(label);
  AddComponent(label);
}

void ScoreDialogBox::AllocateScores() {
  dealScores.assign(static_cast<size_t>(std::max(deals, 0)), std::vector<int32_t>(std::max(teams, 0), 0));
  totals.assign(static_cast<size_t>(std::max(teams, 0)), 0);
  seatTeams.assign(static_cast<size_t>(std::max(seats, 0)), 0);
  seatNames.assign(static_cast<size_t>(std::max(seats, 0)), std::string());
}

void ScoreDialogBox::SetSeatName(int seat, const char* name) {
  if (seat < 0 || seat >= static_cast<int>(seatNames.size())) return;
  seatNames[seat] = std::string(name ? name : "").substr(0, kSeatNameLimit);
}

void ScoreDialogBox::setTotalScore(int team, int value) {
  if (team >= 0 && team < teams && team < static_cast<int>(totals.size())) totals[team] = value;
}

int ScoreDialogBox::ColumnsLeft() const {
  CFont measure;
  OpenWidgetFont(measure, kWidgetFontFile, kLabelSize);
  int widest = 0;
  for (const ScoreTableLine& line : breakdown)
    if (GivesPoints(line, teams)) widest = std::max(widest, measure.TextWidth(line.text.c_str()));
  const int furthest = std::max(kColumnsLeft, kWidth - std::max(teams, 1) * kNarrowestColumn);
  int left = kColumnsLeft;
  while (left < furthest && FirstNumberX(left, teams) < kLabelsLeft + widest + kLabelGap) ++left;
  return left;
}

void ScoreDialogBox::Build() {
  const int columnsLeft = ColumnsLeft();
  const int columnWidth = teams > 0 ? (kWidth - columnsLeft) / teams : 0;
  // A table without deals carries no seats: no header then.
  // One heading per team over its column: the names of its seats, in the team's colour, as the
  // table's texts name a side ("Nord-Sud", "East-West"): from seat 1 round to seat 0, the
  // player's, so that the player's partner across the table comes first.
  if (deals > 0) {
    for (int t = 0; t < teams && t < kColouredTeams; ++t) {
      std::string names;
      for (int k = 1; k <= seats; ++k)
        if (const int s = k % seats; seatTeams[s] == t) names += (names.empty() ? "" : "-") + seatNames[s];
      if (names.empty()) continue;
      const int y = teams > kStaggeredAbove ? kStaggeredHeaderY + (t % 2) * kStagger : kHeaderY;
      AddLabel(ColumnX(t, columnsLeft, columnWidth), y, names.c_str(), kTeamColours[t][0], kTeamColours[t][1], kTeamColours[t][2]);
    }
  }
  char text[64];
  for (int r = 0; r < deals; ++r) {
    DialogScrollRow* row = table->AddRow();
    std::snprintf(text, sizeof text, "%.40s %d", GetText(kDealText), r + 1);
    row->AddCell(text, kLabelsLeft, kRowsY + 32 * r, 1, 1, 0);
    for (int t = 0; t < teams; ++t) {
      std::snprintf(text, sizeof text, "%d", dealScores[r][t]);
      row->AddCell(text, ColumnX(t, columnsLeft, columnWidth), kRowsY + 32 * r, 1, 1, 1);
    }
  }
  // The totals and the breakdown under the deal rows shown; the rows are laid out once their
  // count is known.
  const size_t firstBelowTheRows = labels.size();
  AddLabel(kLabelsLeft, 0, "Total", 1, 1, 0);
  for (int t = 0; t < teams; ++t) {
    std::snprintf(text, sizeof text, "%d", totals[t]);
    AddLabel(ColumnX(t, columnsLeft, columnWidth), 0, text, 1, 1, 1);
  }
  // The breakdown of the last deal: a line that gives no team points spans the box. Its labels
  // are added once it is known which lines the box has room for.
  struct PlacedLine {
    std::vector<ScoreDialogLabel*> cells;  // its numbers, then its text
    int lineCount = 1;                     // its text's lines once wrapped
    bool shown = false;
  };
  std::vector<PlacedLine> lines(breakdown.size());
  int breakdownLines = 0;
  for (size_t k = 0; k < breakdown.size(); ++k) {
    const ScoreTableLine& line = breakdown[k];
    const bool cells = GivesPoints(line, teams);
    for (int t = 0; t < teams && t < static_cast<int>(line.given.size()); ++t) {
      if (!line.given[t]) continue;
      std::snprintf(text, sizeof text, "%d", line.points[t]);
      lines[k].cells.push_back(MakeLabel(ColumnX(t, columnsLeft, columnWidth), 0, text, 1, 1, 1));
    }
    ScoreDialogLabel* words =
        MakeLabel(kLabelsLeft, 0, "", kBreakdownShade, kBreakdownShade, kBreakdownShade,
                  cells ? FirstNumberX(columnsLeft, teams) - kLabelsLeft - kLabelGap : kWidth - 2 * kLabelsLeft);
    words->SetWrappedText(line.text.c_str());
    lines[k].cells.push_back(words);
    lines[k].lineCount = static_cast<int>(std::max<size_t>(words->lines.size(), 1));
    breakdownLines += lines[k].lineCount;
  }
  // Five deal rows without a breakdown; over one, as many as leave its last line where it may
  // end: three when they fit and more while there is room, fewer for a long breakdown (the
  // arrows reach the deals above).
  const auto totalY = [this](int rows) { return (std::min(deals, rows) + 3) * DialogScrollText::kRowStep; };
  const auto fits = [&](int rows) {
    return totalY(rows) + kBreakdownGap + kBreakdownStep * (breakdownLines - 1) <= kLastBreakdownY;
  };
  int rows = DialogScrollText::kVisibleRows;
  if (!lines.empty()) {
    rows = std::min(DialogScrollText::kVisibleRows, std::max(kRowsOverABreakdown, deals));
    while (rows > 1 && !fits(rows)) --rows;
  }
  table->visibleRows = rows;
  const int total = totalY(rows);
  for (size_t i = firstBelowTheRows; i < labels.size(); ++i) labels[i]->y = total;
  // A breakdown too long even over one row keeps its closing lines (those after the last one that
  // gives points: who wins the game) and as many of the lines before them as fit.
  const int room = (kLastBreakdownY - total - kBreakdownGap) / kBreakdownStep + 1;
  size_t closingFrom = lines.size();
  while (closingFrom > 0 && !GivesPoints(breakdown[closingFrom - 1], teams)) --closingFrom;
  int closing = 0;
  for (size_t k = closingFrom; k < lines.size(); ++k) closing += lines[k].lineCount;
  int used = 0;
  const auto keep = [&used](PlacedLine& line, int limit) {
    if (used + line.lineCount > limit) return;
    line.shown = true;
    used += line.lineCount;
  };
  for (size_t k = 0; k < closingFrom; ++k) keep(lines[k], room - std::min(closing, room));
  for (size_t k = closingFrom; k < lines.size(); ++k) keep(lines[k], room);
  int y = total + kBreakdownGap;
  for (PlacedLine& line : lines) {
    for (ScoreDialogLabel* label : line.cells) {
      if (!line.shown) {
        delete label;
        continue;
      }
      label->y = y;
      label->id = static_cast<int>(labels.size()) + 1;
      labels.push_back(label);
      AddComponent(label);
    }
    if (line.shown) y += kBreakdownStep * line.lineCount;
  }
  // The server's text and Ok below the breakdown when it runs long.
  if (message) message->y = std::max(kMessageY, y + 4);
  ok->y = std::max(kOkY, (message ? message->y : y) + 46);
  if (deals > table->visibleRows) {
    const TextureId upTexture = WidgetTextureId(TEX_LISTBOX_UP), downTexture = WidgetTextureId(TEX_LISTBOX_DOWN);
    up = new ScoreDialogButtonUp(1, upTexture, upTexture, kArrowX, kRowsY, kArrowSize, kArrowSize, 1);
    down = new ScoreDialogButtonDown(2, downTexture, downTexture, kArrowX,
                                     kRowsY + DialogScrollText::kRowStep * (table->visibleRows - 1), kArrowSize,
                                     kArrowSize, 1);
    AddComponent(up);
    AddComponent(down);
  }
  table->firstRow = table->rowCount > table->visibleRows ? table->rowCount - table->visibleRows : 0;
}

void ScoreDialogBox::Place(const std::vector<ScreenArea>& inView) {
  height = std::min(kHeight, ok->y + ok->height + kBottomMargin);
  const int centred = x;
  y = kBottom - height;
  int fewest = CoveredAreas(x, y, width, height, inView);
  for (int left = centred; left <= kRight - width && fewest > 0; ++left)
    for (int top = kBottom - height; top >= kHighestTop && fewest > 0; --top)
      if (const int covered = CoveredAreas(left, top, width, height, inView); covered < fewest) {
        fewest = covered;
        x = left;
        y = top;
      }
}

void ScoreDialogBox::Answer() {
  if (answered) return;
  answered = true;
  PlayClickSound();
  PostDialogResult(1, serial);
}

ScoreDialogBox* BuildScoreBox(const ScoreTable& t, int serial, const std::vector<ScreenArea>& inView) {
  auto* box = new ScoreDialogBox(serial);
  box->SetText(t.text.c_str());
  box->breakdown = t.lines;
  box->deals = t.turns;
  box->seats = t.seats;
  box->teams = t.teams;
  box->AllocateScores();
  for (int s = 0; s < box->seats; ++s) {
    box->SetSeatName(s, s < static_cast<int>(t.seatNames.size()) ? t.seatNames[s].c_str() : "");
    box->seatTeams[s] = s < static_cast<int>(t.seatTeams.size()) ? t.seatTeams[s] : -1;
  }
  for (int r = 0; r < box->deals && r < static_cast<int>(t.turnScores.size()); ++r)
    for (int n = 0; n < box->teams && n < static_cast<int>(t.turnScores[r].size()); ++n)
      box->dealScores[r][n] = t.turnScores[r][n];
  for (int n = 0; n < box->teams && n < static_cast<int>(t.totals.size()); ++n) box->setTotalScore(n, t.totals[n]);
  box->Build();
  box->Place(inView);
  return box;
}
