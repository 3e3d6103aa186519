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
  auto* label = new GameDialogLabel(static_cast<int>(labels.size()) + 1, "", 1, kLineX, nextY, kWidth - 2 * kLineX,
                                    kLineHeight);
  label->SetFont(kWidgetFontFile, kLinePointSize);
  label->SetColor(1, 1, 1);
  label->SetText(text);
  nextY += kLineStep;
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

void GameDialogBox::FitToContents() {
  const int count = static_cast<int>(buttons.size());
  int widest = 0;
  for (GameDialogButton* button : buttons) widest = std::max(widest, button->Font().TextWidth(button->text.c_str()));
  const auto fits = [widest](int buttonWidth) { return widest <= buttonWidth - kButtonTextMargin; };
  const int columns = count > kTwoColumnButtons && fits(kTripledButtonWidth) ? 3
                      : count > kOneColumnButtons && fits(kPairedButtonWidth) ? 2 : 1;
  const int buttonWidth = columns == 1 ? kButtonWidth : columns == 2 ? kPairedButtonWidth : kTripledButtonWidth;
  const int gap = columns == 3 ? kTripledButtonGap : kPairedButtonGap;
  int content = std::max(font.TextWidth(title.c_str()), kButtonWidth);
  if (count > 0) content = std::max(content, std::min(columns, count) * (buttonWidth + gap) - gap);
  int widestLine = 0;
  for (GameDialogLabel* label : labels)
    for (const std::string& line : label->lines) widestLine = std::max(widestLine, label->Font().TextWidth(line.c_str()));
  width = std::min(kWidth, std::max(content + 2 * kLineX, widestLine + 2 * kLineTextMargin));
  for (GameDialogLabel* label : labels) label->width = width - 2 * kLineX;
  for (int i = 0; i < count; ++i) {
    GameDialogButton* button = buttons[i];
    const int row = i / columns, inRow = std::min(columns, count - row * columns);
    const int rowWidth = inRow * buttonWidth + (inRow - 1) * gap;
    button->width = buttonWidth;
    button->x = (width - rowWidth) / 2 + (i % columns) * (buttonWidth + gap);
    button->y = nextY + kFirstButtonOffset + kButtonStep * row;
  }
  const int last = buttons.empty() ? nextY + kLineHeight : buttons.back()->y + kButtonHeight;
  height = last + kBottomMargin;
  x = kRight - width;
  y = kTop;
}

GameDialogBox* BuildQuestionBox(const DialogBoxContent& content, int serial) {
  auto* box = new GameDialogBox(0, content.title.c_str(), serial);
  box->expectsAnswer = content.answerExpected;
  for (const std::string& text : content.texts) box->AddText(text.c_str());
  for (const std::string& option : content.options) box->AddOption(option.c_str());
  box->FitToContents();
  return box;
}
