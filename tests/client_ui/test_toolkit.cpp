// The widget toolkit on a recording renderer: where widgets and dialogs are drawn at a screen
// scale, which releases click which widget, the option cycle, labels, list boxes, dragging by the
// title bar and the end of the routing once a widget's action has closed its dialog.
#include <gtest/gtest.h>

#include <memory>

#include "client/ui/button.h"
#include "client/ui/dialog.h"
#include "client/ui/label.h"
#include "client/ui/listbox.h"
#include "lib3d/image/png_reader.h"
#include "tests/client_ui/ui_fixture.h"

namespace {

struct CountingButton : CButton {
  CountingButton(int id, int x, int y, int w, int h, int active = 1) : CButton(id, "Jouer", x, y, w, h, active) {}
  void OnClick() override { ++clicks; }
  int clicks = 0;
};

struct CountingBitmap : CButtonBitmap {
  CountingBitmap(int x, int y, int w, int h) : CButtonBitmap(1, 5, 6, x, y, w, h, 1) {}
  void OnClick() override { ++clicks; }
  int clicks = 0;
};

struct CountingOption : CButtonOption {
  CountingOption(int x, int y, int w, int h) : CButtonOption(1, x, y, w, h) {}
  void NextValue() override {
    CButtonOption::NextValue();
    ++clicks;
  }
  int clicks = 0;
};

struct CountingList : CListbox {
  CountingList(int x, int y, int w, int rows) : CListbox(4, "", 0, x, y, w, rows) {}
  void OnActivate() override { ++activations; }
  int activations = 0;
};

class Toolkit : public ::testing::Test {
 protected:
  explicit Toolkit(int width = 1024, int height = 768) : toolkit(width, height) {}
  void Send(CDialog& d, SDL_Event e) { d.HandleEvent(&e); }
  InGameFolder folder;
  TrueTypeRunning trueType;
  ToolkitOnRecorder toolkit;
};

TEST(ToolkitData, EveryTextureTheToolkitAndPointerOpenIsASquarePowerOfTwoPicture) {
  std::vector<std::string> files(kDialogTextureFiles, kDialogTextureFiles + kDialogTextureCount);
  files.insert(files.end(), kWidgetTextureFiles, kWidgetTextureFiles + kWidgetTextureCount);
  files.push_back("pointeur.png");
  for (const std::string& name : files) {
    CImage image;
    ASSERT_TRUE(ReadPng((std::string(GAME_FOLDER "/data/textures/") + name).c_str(), &image, 0)) << name;
    EXPECT_EQ(image.width, image.height) << name;
    EXPECT_EQ(image.width & (image.width - 1), 0) << name;
    FreeImage(&image);
  }
}

TEST_F(Toolkit, ScaleIsTheWidthOver800AndDialogsAreCentredWhateverTheirPosition) {
  EXPECT_FLOAT_EQ(ScreenScale(), 1.28f);
  CDialog d(1, "Titre", 0, 250, 250, 300, 150);
  EXPECT_EQ(d.GetX(), 250);
  EXPECT_EQ(d.GetY(), 225);
  CDialog odd(1, "", 0, 0, 0, 301, 151);  // signed division toward zero
  EXPECT_EQ(odd.GetX(), 249);
  EXPECT_EQ(odd.GetY(), 224);
  CDialog huge(1, "", 0, 0, 0, 900, 700);
  EXPECT_EQ(huge.GetX(), -50);
  EXPECT_EQ(huge.GetY(), -50);
}

TEST_F(Toolkit, AButtonCoversItsScaledRectangleAndItsEdgeIsOutside) {
  CDialog d(1, "Nouvelle partie", 0, 0, 0, 400, 300);
  ASSERT_EQ(d.GetX(), 200);
  ASSERT_EQ(d.GetY(), 150);
  auto* b = new CountingButton(2, 270, 250, 100, 30);
  d.AddComponent(b);
  DrawnQuads(toolkit.recording);
  d.Draw();
  std::vector<DrawnQuad> quads = DrawnQuads(toolkit.recording);
  const std::string normal = toolkit.TextureName(WidgetTextureId(TEX_BUTTON));
  const DrawnQuad* button = nullptr;
  for (const DrawnQuad& q : quads)
    if (q.texture == normal) button = &q;
  ASSERT_NE(button, nullptr);
  EXPECT_FLOAT_EQ(button->x0, 601.6f);
  EXPECT_FLOAT_EQ(button->x1, 729.6f);
  EXPECT_FLOAT_EQ(button->y0, 512.0f);
  EXPECT_FLOAT_EQ(button->y1, 550.4f);
  // bar and body first, over the whole dialog
  ASSERT_GE(quads.size(), 3u);
  EXPECT_EQ(quads[0].texture, toolkit.TextureName(DialogTextureId(TEX_DIALOG_BAR)));
  EXPECT_FLOAT_EQ(quads[0].y1 - quads[0].y0, 20 * 1.28f);
  EXPECT_EQ(quads[1].texture, toolkit.TextureName(DialogTextureId(TEX_DIALOG_BACK)));
  EXPECT_FLOAT_EQ(quads[1].y0, 170 * 1.28f);
  EXPECT_FLOAT_EQ(quads[1].y1, 450 * 1.28f);

  struct Case {
    int x, y;
    int clicks;
  } cases[] = {
      {602, 513, 1}, {729, 550, 1},  // just inside both corners
      {601, 530, 0}, {730, 530, 0},  // left of 601.6, right of 729.6
      {650, 512, 0}, {650, 551, 0},  // the top edge is 512 exactly: outside
  };
  for (const Case& c : cases) {
    b->clicks = 0;
    Send(d, Button(false, SDL_BUTTON_LEFT, c.x, c.y));
    EXPECT_EQ(b->clicks, c.clicks) << c.x << "," << c.y;
  }
}

TEST_F(Toolkit, WhichReleaseClicksWhichWidget) {
  CDialog d(1, "", 0, 0, 0, 800, 600);  // at (0, 0): virtual units are pixels / 1.28
  auto* button = new CountingButton(1, 100, 100, 100, 30);
  auto* bitmap = new CountingBitmap(300, 100, 100, 30);
  auto* option = new CountingOption(500, 100, 100, 30);
  option->AddValue(1, "A");
  d.AddComponent(button);
  d.AddComponent(bitmap);
  d.AddComponent(option);
  auto at = [](int vx) { return static_cast<int>((vx + 50) * 1.28f); };
  const int vy = static_cast<int>(115 * 1.28f);
  struct Case {
    int button;
    int clicksEach[3];  // button, bitmap, option
  } cases[] = {
      {SDL_BUTTON_LEFT, {1, 1, 1}},
      {SDL_BUTTON_RIGHT, {0, 1, 1}},
      {SDL_BUTTON_MIDDLE, {0, 1, 1}},
      {SDL_BUTTON_WHEELUP, {0, 1, 1}},
      {SDL_BUTTON_WHEELDOWN, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    button->clicks = bitmap->clicks = option->clicks = 0;
    for (int vx : {100, 300, 500}) Send(d, Button(false, c.button, at(vx), vy));
    EXPECT_EQ(button->clicks, c.clicksEach[0]) << "button " << c.button;
    EXPECT_EQ(bitmap->clicks, c.clicksEach[1]) << "button " << c.button;
    EXPECT_EQ(option->clicks, c.clicksEach[2]) << "button " << c.button;
  }
  // a press inside and a release outside does not click; a press outside and a release inside does
  button->clicks = 0;
  Send(d, Button(true, SDL_BUTTON_LEFT, at(100), vy));
  Send(d, Button(false, SDL_BUTTON_LEFT, 10, 10));
  EXPECT_EQ(button->clicks, 0);
  Send(d, Button(true, SDL_BUTTON_LEFT, 10, 10));
  Send(d, Button(false, SDL_BUTTON_LEFT, at(100), vy));
  EXPECT_EQ(button->clicks, 1);
}

TEST_F(Toolkit, WidgetResultsAndHoverFollowTheTableOfEvents) {
  CountingButton b(1, 100, 100, 100, 30);
  CDialog d(1, "", 0, 0, 0, 800, 600);
  auto* button = new CountingButton(1, 100, 100, 100, 30);
  auto* caption = new CountingButton(0, 100, 200, 100, 30, 0);
  auto* label = new CLabel(0, "texte", 1, 100, 300, 100, 30);
  d.AddComponent(button);
  d.AddComponent(caption);
  d.AddComponent(label);
  const int in = static_cast<int>(150 * 1.28f), inY = static_cast<int>(115 * 1.28f),
            captionY = static_cast<int>(215 * 1.28f);
  SDL_Event events[] = {Motion(in, inY), Button(true, 1, in, inY), Button(false, 3, 5, 5), Key(true, 'a')};
  const int expected[] = {1, 1, 1, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(button->HandleEvent(&events[i]), expected[i]) << i;
    EXPECT_EQ(label->HandleEvent(&events[i]), 0) << i;
  }
  EXPECT_EQ(button->hover, 1);
  SDL_Event away = Motion(1, 1);
  button->HandleEvent(&away);
  EXPECT_EQ(button->hover, 0);
  // an inactive button is a caption: no event, no frame
  for (SDL_Event e : {Motion(in, captionY), Button(true, 1, in, captionY), Button(false, 1, in, captionY)})
    EXPECT_EQ(caption->HandleEvent(&e), 0);
  EXPECT_EQ(caption->clicks, 0);
  DrawnQuads(toolkit.recording);
  caption->Draw();
  for (const DrawnQuad& q : DrawnQuads(toolkit.recording)) {
    EXPECT_NE(q.texture, toolkit.TextureName(WidgetTextureId(TEX_BUTTON)));
    EXPECT_NE(q.texture, toolkit.TextureName(WidgetTextureId(TEX_BUTTON_PRESSED)));
  }
  // hovered, the button is drawn with the pressed texture
  SDL_Event over = Motion(in, inY);
  button->HandleEvent(&over);
  button->Draw();
  EXPECT_EQ(DrawnQuads(toolkit.recording).front().texture, toolkit.TextureName(WidgetTextureId(TEX_BUTTON_PRESSED)));
}

TEST_F(Toolkit, OptionValuesCycleAndTheLastMatchIsSelected) {
  CButtonOption o(1, 0, 0, 100, 40);
  o.AddValue(10, "A");
  o.AddValue(20, "B");
  o.AddValue(30, "C");
  const int expected[] = {20, 30, 10};
  for (int code : expected) {
    o.NextValue();
    EXPECT_EQ(o.CurrentCode(), code);
  }
  o.AddValue(20, "B again");
  o.SelectValue(20);
  EXPECT_EQ(o.current, 3);
  o.SelectValue(99);
  EXPECT_EQ(o.current, 3);
  const std::string long64(64, 'x');
  o.AddValue(40, long64.c_str());  // kept whole
  EXPECT_EQ(o.values.back().text, long64);
}

TEST_F(Toolkit, LabelLinesDropEmptyPiecesAndStand20Apart) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\n\nb\n", {"a", "b"}},
      {"\n", {}},
      {"", {}},
      {"une ligne", {"une ligne"}},
  };
  for (const Case& c : cases) {
    CLabel l(0, c.text, 0, 10, 10, 300, 40);
    EXPECT_EQ(l.lines, c.lines) << c.text;
    EXPECT_EQ(l.lineSprites.size(), c.lines.size());
  }
  CDialog d(1, "", 0, 0, 0, 800, 600);
  auto* label = new CLabel(0, "a\n\nb\n", 0, 10, 10, 300, 40);
  d.AddComponent(label);
  DrawnQuads(toolkit.recording);
  label->Draw();
  std::vector<float> tops;
  for (const DrawnQuad& q : DrawnQuads(toolkit.recording))
    if (q.colour == 0xFFFFFFFF) tops.push_back(q.y0);  // the white text, not its black shadow
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_FLOAT_EQ(tops[1] - tops[0], 20 * 1.28f);
  // 4,000 characters: no overrun, every line kept whole
  const std::string longText = std::string(4000, 'x') + "\n" + std::string(10, 'y');
  CLabel big(0, longText.c_str(), 0, 0, 0, 100, 20);
  ASSERT_EQ(big.lines.size(), 2u);
  EXPECT_EQ(big.lines[0].size(), 4000u);
}

// A wrapped label breaks its text at its blanks into lines no wider than itself, each word
// whole; a lone mark after a space (French sets one before "?", "!", ":" and ";") goes down with
// the word before it rather than stand alone. The label's text stays as given.
TEST_F(Toolkit, WrappedLinesBreakAtBlanksAndKeepAMarkWithItsWord) {
  CLabel probe(0, "", 1, 0, 0, 100, 40);
  probe.SetFont(kWidgetFontFile, 20);
  const auto wide = [&probe](const char* text) { return probe.Font().TextWidth(text); };
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Prenez-vous \xe0 l'atout retourn\xe9 ?", wide("Prenez-vous \xe0 l'atout retourn\xe9") + 2,
       {"Prenez-vous \xe0 l'atout", "retourn\xe9 ?"}},
      {"Prenez-vous \xe0 l'atout retourn\xe9 ?", wide("Prenez-vous \xe0 l'atout retourn\xe9 ?"),
       {"Prenez-vous \xe0 l'atout retourn\xe9 ?"}},
      {"Montrer votre poign\xe9" "e ?", wide("Montrer votre") + 1, {"Montrer votre", "poign\xe9" "e ?"}},
      {"Attention : la donne", wide("Attention") + 1, {"Attention :", "la donne"}},
      {"? seul", wide("?") + 1, {"?", "seul"}},
      {"un\ndeux trois", wide("deux") + 1, {"un", "deux", "trois"}},
  };
  for (const Case& c : cases) {
    CLabel label(0, "", 1, 0, 0, c.width, 40);
    label.SetFont(kWidgetFontFile, 20);
    label.SetWrappedText(c.text);
    EXPECT_EQ(label.lines, c.lines) << c.text << " in " << c.width;
    EXPECT_EQ(label.text, c.text) << "the label's text is no longer what it says";
  }
}

TEST_F(Toolkit, ListBoxWheelStopsAtTheEndsAndShortListsNeverScroll) {
  CDialog d(1, "", 0, 0, 0, 400, 300);
  auto* list = new CountingList(20, 40, 360, 10);
  d.AddComponent(list);
  for (int i = 0; i < 25; ++i) list->AddItem(("jeu " + std::to_string(i)).c_str());
  for (int i = 0; i < 30; ++i) Send(d, Button(true, SDL_BUTTON_WHEELDOWN, 0, 0));
  EXPECT_EQ(list->top, 15);
  for (int i = 0; i < 30; ++i) Send(d, Button(true, SDL_BUTTON_WHEELUP, 0, 0));
  EXPECT_EQ(list->top, 0);
  list->Clear();
  for (int i = 0; i < 8; ++i) list->AddItem("x");
  for (int i = 0; i < 5; ++i) Send(d, Button(true, SDL_BUTTON_WHEELDOWN, 0, 0));
  EXPECT_EQ(list->top, 0);
}

TEST_F(Toolkit, ListBoxPressesSelectActivateAndScroll) {
  CDialog d(1, "", 0, 0, 0, 400, 300);  // at (200, 150)
  auto* list = new CountingList(20, 40, 360, 10);  // rows at virtual y 190 + 20 i
  d.AddComponent(list);
  for (int i = 0; i < 25; ++i) list->AddItem(("jeu " + std::to_string(i)).c_str());
  list->top = 4;
  const float s = 1.28f;
  const int rowX = static_cast<int>(300 * s);
  auto rowY = [&](int visibleRow) { return static_cast<int>((190 + 20 * visibleRow + 10) * s); };
  SDL_Event third = Button(true, SDL_BUTTON_LEFT, rowX, rowY(2));
  EXPECT_EQ(list->HandleEvent(&third), 1);
  EXPECT_EQ(list->GetSelected(), 6);
  EXPECT_EQ(list->HandleEvent(&third), 0);
  EXPECT_EQ(list->activations, 1);
  SDL_Event right = Button(true, SDL_BUTTON_RIGHT, rowX, rowY(0));
  EXPECT_EQ(list->HandleEvent(&right), 1);  // every press but the wheel selects
  EXPECT_EQ(list->GetSelected(), 4);
  // the scroll trough between the arrows: nothing
  const int troughX = static_cast<int>((200 + 20 + 360 - 7) * s);
  SDL_Event trough = Button(true, SDL_BUTTON_LEFT, troughX, rowY(5));
  EXPECT_EQ(list->HandleEvent(&trough), 0);
  EXPECT_EQ(list->top, 4);
  // the arrows scroll
  SDL_Event down = Button(true, SDL_BUTTON_LEFT, troughX, static_cast<int>((190 + 200 - 7) * s));
  EXPECT_EQ(list->HandleEvent(&down), 1);
  EXPECT_EQ(list->top, 5);
  SDL_Event up = Button(true, SDL_BUTTON_LEFT, troughX, static_cast<int>((190 + 7) * s));
  EXPECT_EQ(list->HandleEvent(&up), 1);
  EXPECT_EQ(list->top, 4);
  // below the last row: 0, selection kept
  list->Clear();
  list->AddItem("belote");
  list->AddItem("tarot");
  SDL_Event below = Button(true, SDL_BUTTON_LEFT, rowX, rowY(3));
  EXPECT_EQ(list->HandleEvent(&below), 0);
  EXPECT_EQ(list->GetSelected(), 4);
  // other events are not the list's
  SDL_Event release = Button(false, SDL_BUTTON_LEFT, rowX, rowY(0));
  EXPECT_EQ(list->HandleEvent(&release), 0);
}

TEST_F(Toolkit, ListBoxRowBoundariesAtScale128) {
  CDialog d(1, "", 0, 0, 0, 400, 300);
  auto* list = new CountingList(20, 40, 360, 10);  // top 190 virtual = 243.2 pixels
  d.AddComponent(list);
  for (int i = 0; i < 10; ++i) list->AddItem("x");
  // k = int(my - 243.2); row = int(k / 25.6)
  struct Case {
    int y, row;
  } cases[] = {{244, 0}, {269, 0}, {270, 1}, {295, 1}, {296, 2}, {499, 9}};
  for (const Case& c : cases) {
    list->selected = -1;
    EXPECT_EQ(list->ClickRow(300, c.y), 1) << c.y;
    EXPECT_EQ(list->GetSelected(), c.row) << c.y;
  }
}

TEST_F(Toolkit, ListBoxDrawsBackArrowsTroughAndTheSelectionOnlyWhenShown) {
  CDialog d(1, "", 0, 0, 0, 400, 300);
  auto* list = new CountingList(20, 40, 360, 10);
  d.AddComponent(list);
  for (int i = 0; i < 25; ++i) list->AddItem("x");
  list->selected = 6;
  list->top = 4;
  DrawnQuads(toolkit.recording);
  list->Draw();
  std::vector<DrawnQuad> quads = DrawnQuads(toolkit.recording);
  ASSERT_GE(quads.size(), 5u);
  const float s = 1.28f;
  const std::string names[] = {toolkit.TextureName(WidgetTextureId(TEX_LISTBOX_BACK)),
                               toolkit.TextureName(WidgetTextureId(TEX_LISTBOX_UP)),
                               toolkit.TextureName(WidgetTextureId(TEX_LISTBOX_DOWN)),
                               toolkit.TextureName(WidgetTextureId(TEX_LISTBOX_SCROLL)),
                               toolkit.TextureName(WidgetTextureId(TEX_LISTBOX_SELECT))};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(quads[i].texture, names[i]) << i;
  EXPECT_FLOAT_EQ(quads[0].x1, (220 + 345) * s);
  EXPECT_FLOAT_EQ(quads[3].y0, (190 + 15) * s);
  EXPECT_FLOAT_EQ(quads[3].y1, (190 + 200 - 15) * s);
  EXPECT_FLOAT_EQ(quads[4].y0, (190 + 40) * s);
  list->top = 7;  // the selection scrolled out
  list->Draw();
  for (const DrawnQuad& q : DrawnQuads(toolkit.recording)) EXPECT_NE(q.texture, names[4]);
}

TEST_F(Toolkit, DragsMoveTheDialogByItsBarAndStopAtTheScreenEdges) {
  CDialog d(1, "", 0, 0, 0, 400, 300);  // at (200, 150)
  const float s = 1.28f;
  const int barX = static_cast<int>(300 * s), barY = static_cast<int>(160 * s);
  Send(d, Button(true, SDL_BUTTON_LEFT, barX, barY));
  ASSERT_EQ(d.dragging, 1);
  Send(d, Motion(barX + static_cast<int>(50 * s), barY));
  EXPECT_EQ(d.GetX(), 250);
  EXPECT_EQ(d.GetY(), 150);
  Send(d, Motion(1000, barY));
  EXPECT_EQ(d.GetX(), 400);
  Send(d, Motion(barX, 0));
  EXPECT_EQ(d.GetY(), 0);
  Send(d, Button(false, SDL_BUTTON_LEFT, 5, 5));  // any left release ends the drag
  EXPECT_EQ(d.dragging, 0);
  Send(d, Motion(10, 10));
  EXPECT_EQ(d.GetY(), 0);
  // a press on the body does not drag
  Send(d, Button(true, SDL_BUTTON_LEFT, barX, static_cast<int>(200 * s)));
  EXPECT_EQ(d.dragging, 0);
}

// An action that closes its own dialog, as the client does it: taken off at once, deleted later.
struct ClosingButton : CButton {
  ClosingButton(int x, std::vector<CDialog*>& later) : CButton(1, "Retour", x, 0, 100, 30, 1), later_(later) {}
  void OnClick() override {
    CDialog* d = GetOwner();
    if (d->CloseDuringRouting()) later_.push_back(d);
    else delete d;
  }
  std::vector<CDialog*>& later_;
};

TEST_F(Toolkit, AnActionThatClosesItsDialogEndsTheRouting) {
  const int before = ComponentCount;
  std::vector<CDialog*> later;
  auto* d = new CDialog(1, "", 0, 0, 0, 800, 600);
  auto* closing = new ClosingButton(0, later);
  auto* after = new CountingButton(2, 0, 0, 100, 30);  // the same place, added later
  d->AddComponent(closing);
  d->AddComponent(after);
  EXPECT_EQ(ComponentCount, before + 2);
  SDL_Event release = Button(false, SDL_BUTTON_LEFT, 50, 20);
  d->HandleEvent(&release);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_TRUE(d->IsClosed());
  EXPECT_FALSE(d->IsRouting());
  EXPECT_EQ(after->clicks, 0);
  delete later[0];
  EXPECT_EQ(ComponentCount, before);
  // outside routing the deletion is immediate
  auto* quiet = new CDialog(1, "", 0, 0, 0, 100, 100);
  EXPECT_FALSE(quiet->CloseDuringRouting());
  delete quiet;
}

class ToolkitWithoutWidth : public Toolkit {
 protected:
  ToolkitWithoutWidth() : Toolkit(800, 600) { toolkit.r().Width = 0; }
};

TEST_F(ToolkitWithoutWidth, NoScaleMeansNoHitNoRowAndNoDrag) {
  CDialog d(1, "", 0, 0, 0, 400, 300);
  auto* list = new CountingList(20, 40, 360, 10);
  d.AddComponent(list);
  list->AddItem("x");
  EXPECT_EQ(list->ClickRow(300, 300), 0);
  Send(d, Button(true, SDL_BUTTON_LEFT, 0, 0));
  Send(d, Motion(300, 300));
  EXPECT_EQ(d.GetX(), 200);
  EXPECT_EQ(d.dragging, 0);
}

}  // namespace
