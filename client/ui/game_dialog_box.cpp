// The question box: layout of its lines and buttons and its one answer.
#include "client/ui/game_dialog_box.h"

#include <algorithm>

#include "client/ui/dialog_host.h"
#include "client/net/event_manager.h"
#include "client/ui/toolkit.h"
#include "common/box_messages.h"
#include "common/message.h"
#include "common/protocol.h"

void PostDialogResult(int answer, int serial) {
  Message* result = new Message();
  result->SetType(DIALOG_RESULT);
  result->AddInt(answer);
  result->AddInt(serial);
  CEventManager::Post(result);
}

void GameDialogButton::OnClick() {
  if (auto* box = dynamic_cast<GameDialogBox*>(GetOwner())) box->Answer(id);
}

GameDialogBox::GameDialogBox(int id_, const char* title, int serial_)
    : CDialog(id_, title, DIALOG_QUESTION, 0, 0, kWidth, kHeight), serial(serial_) {}

GameDialogBox::~GameDialogBox() {
  labels.clear();
  buttons.clear();
}

void GameDialogBox::AddText(const char* text) {
  auto* label = new GameDialogLabel(static_cast<int>(labels.size()) + 1, "", 1, kLineX, kFirstLineY, kWidth - 2 * kLineX,
                                    kLineHeight);
  label->SetFont(kWidgetFontFile, kLinePointSize);
  label->SetColor(1, 1, 1);
  texts.push_back(text ? text : "");
  labels.push_back(label);
  AddComponent(label);
}

void GameDialogBox::AddOption(const char* text) {
  auto* button = new GameDialogButton(static_cast<int>(buttons.size()) + 1, text, 0, 0, kButtonWidth, kButtonHeight, 1);
  buttons.push_back(button);
  AddComponent(button);
}

void GameDialogBox::Answer(int answer) {
  if (answered) return;
  answered = true;
  PlayClickSound();
  if (expectsAnswer == 0) {
    if (CDialogHost* client = GetDialogClient()) client->KillGameDialog();
    return;
  }
  PostDialogResult(answer, serial);
}

namespace {
// The corners a box may stand in, in the order they are tried.
struct Corner {
  bool right, top;
};
constexpr Corner kCorners[] = {{true, true}, {true, false}, {false, false}};
}  // namespace

void GameDialogBox::LayOut(bool wrapLines, int columns) {
  const int count = static_cast<int>(buttons.size());
  const int buttonWidth = columns == 1 ? kButtonWidth : columns == 2 ? kPairedButtonWidth : kTripledButtonWidth;
  const int gap = columns == 3 ? kTripledButtonGap : kPairedButtonGap;
  int content = std::max(font.TextWidth(title.c_str()), kButtonWidth);
  if (count > 0) content = std::max(content, std::min(columns, count) * (buttonWidth + gap) - gap);
  // The lines are broken at their blanks to the room the title and buttons leave with the
  // lines' margins, or to the widest box's label; a word wider than that room widens the box to it.
  const int lineRoom = wrapLines ? content + 2 * kLineX - 2 * kLineTextMargin : kWidth - 2 * kLineX;
  int widestLine = 0, y = kFirstLineY, lastRows = 1;
  for (size_t i = 0; i < labels.size(); ++i) {
    GameDialogLabel* label = labels[i];
    label->width = lineRoom;
    label->SetWrappedText(texts[i].c_str());
    for (const std::string& line : label->lines) widestLine = std::max(widestLine, label->Font().TextWidth(line.c_str()));
    label->y = y;
    lastRows = std::max<int>(1, static_cast<int>(label->lines.size()));
    y += kLineStep + CLabel::kRowStep * (lastRows - 1);
  }
  width = std::min(kWidth, std::max(content + 2 * kLineX, widestLine + 2 * kLineTextMargin));
  for (GameDialogLabel* label : labels) label->width = width - 2 * kLineX;
  // The second row of a last line lies in the room above the first button.
  const int textEnd = y - (lastRows > 1 ? CLabel::kRowStep : 0);
  for (int i = 0; i < count; ++i) {
    GameDialogButton* button = buttons[i];
    const int row = i / columns, inRow = std::min(columns, count - row * columns);
    const int rowWidth = inRow * buttonWidth + (inRow - 1) * gap;
    button->width = buttonWidth;
    button->x = (width - rowWidth) / 2 + (i % columns) * (buttonWidth + gap);
    button->y = textEnd + kFirstButtonOffset + kButtonStep * row;
  }
  const int last = buttons.empty() ? textEnd + kLineHeight : buttons.back()->y + kButtonHeight;
  height = last + kBottomMargin;
}

int CoveredAreas(int x, int y, int width, int height, const std::vector<ScreenArea>& areas) {
  int covered = 0;
  for (const ScreenArea& a : areas) covered += a.x0 < x + width && x <= a.x1 && a.y0 < y + height && y <= a.y1;
  return covered;
}

bool GameDialogBox::Covers(const std::vector<ScreenArea>& areas) const {
  return CoveredAreas(x, y, width, height, areas) > 0;
}

void GameDialogBox::FitToContents(const std::vector<ScreenArea>& inView) {
  const int count = static_cast<int>(buttons.size());
  int widest = 0;
  for (GameDialogButton* button : buttons) widest = std::max(widest, button->Font().TextWidth(button->text.c_str()));
  const auto fits = [widest](int buttonWidth) { return widest <= buttonWidth - kButtonTextMargin; };
  const int preferred = count > kTwoColumnButtons && fits(kTripledButtonWidth) ? 3
                        : count > kOneColumnButtons && fits(kPairedButtonWidth) ? 2 : 1;
  const auto place = [this](const Corner& corner) {
    x = corner.right ? kRight - width : kLeft;
    y = corner.top ? kTop : kBottom - height;
  };
  // In each corner: the lines at their length, then wrapped, then the buttons fewer to a row
  // (down to one, skipping two when a text would not fit so narrow a button).
  for (const Corner& corner : kCorners) {
    for (int columns = preferred; columns >= 1; --columns) {
      if (columns == 2 && columns != preferred && !fits(kPairedButtonWidth)) continue;
      for (bool wrap : {false, true}) {
        if (!wrap && columns != preferred) continue;
        LayOut(wrap, columns);
        place(corner);
        if (!Covers(inView)) return;
      }
    }
  }
  LayOut(false, preferred);
  place(kCorners[0]);
}

GameDialogBox* BuildQuestionBox(const DialogBoxContent& content, int serial, const std::vector<ScreenArea>& inView) {
  auto* box = new GameDialogBox(0, content.title.c_str(), serial);
  box->expectsAnswer = content.answerExpected;
  for (const std::string& text : content.texts) box->AddText(text.c_str());
  for (const std::string& option : content.options) box->AddOption(option.c_str());
  box->FitToContents(inView);
  return box;
}
