// Dialogs drawn for real on a GL context (Mesa llvmpipe, headless) with the textures the build
// makes: the body colour inside each style, the pressed texture under the pointer's button and
// the normal one elsewhere, light captions, and the selection bar on the selected row, at two
// screen sizes; the list box's pictures shown as they are, opaque. Every frame is written as a PNG beside the program for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "client/text_table.h"
#include "client/ui/game_dialog_box.h"
#include "client/ui/listbox.h"
#include "client/ui/main_menu.h"
#include "client/ui/rules_dialog.h"
#include "client/ui/score_dialog_box.h"
#include "common/box_messages.h"
#include "lib3d/image/png_reader.h"
#include "lib3d/render/data_folder.h"
#include "lib3d/render/render_state.h"
#include "tests/client_ui/ui_fixture.h"
#include "tests/gfx/gl_test_context.h"

namespace {

using gfxtest::ColourNear;

// A texture file of the game folder, to sample what a quad over it must show.
struct Texture {
  explicit Texture(const std::string& name) {
    EXPECT_TRUE(ReadPng((std::string(GAME_FOLDER "/data/textures/") + name).c_str(), &image, 0)) << name;
  }
  ~Texture() { FreeImage(&image); }
  // The texel at (u, v) in 0..1, blended over black by its alpha, as 0xFFRRGGBB.
  uint32_t OverBlack(float u, float v) const {
    const uint8_t* p = Texel(u, v);
    auto c = [&](int i) { return static_cast<uint32_t>(p[i] * p[3] / 255); };
    return 0xFF000000u | c(0) << 16 | c(1) << 8 | c(2);
  }
  uint32_t Opaque(float u, float v) const {
    const uint8_t* p = Texel(u, v);
    return 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
  }
  int Alpha(float u, float v) const { return Texel(u, v)[3]; }
  const uint8_t* Texel(float u, float v) const {
    const int x = std::min(image.width - 1, static_cast<int>(u * image.width));
    const int y = std::min(image.height - 1, static_cast<int>(v * image.height));
    return image.pixels + (static_cast<size_t>(y) * image.width + x) * 4;
  }
  CImage image;
};

int Luminance(uint32_t c) { return ((c >> 16 & 255) * 30 + (c >> 8 & 255) * 59 + (c & 255) * 11) / 100; }

class DialogPixels : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    d3d8::UseOpenGLBackend();
    width = GetParam();
    height = width * 3 / 4;
    renderer = std::make_unique<CRender>();
    ASSERT_TRUE(AttachNewDevice(*renderer, width, height));
    ASSERT_EQ(LoadTexts("fr"), 1);
    SetWidgetRenderer(renderer.get());
    SetDataFolder("data\\textures\\");
    LoadDialogTextures();
    r().InitViewport();
  }
  void TearDown() override {
    if (!renderer) return;
    ReleaseDialogTextures();
    SetWidgetRenderer(nullptr);
    r().FreeVideo();
    renderer.reset();
  }
  CRender& r() { return *renderer; }
  float s() const { return width / 800.0f; }
  // The frame with the dialog drawn as the main loop draws it, over black.
  gfxtest::Frame Draw(CDialog& dialog, const std::string& name) {
    EXPECT_TRUE(r().BeginScene());
    r().Clear();
    for (auto [state, value] : {std::pair<int, uint32_t>{RS_DEPTH, RV_ON}, {RS_CULL, RV_ON}, {RS_CULL, RV_CULL_CCW},
                                {RS_TEXTURE0, RV_ON}, {RS_TEXTURE1, RV_ON}, {RS_BLEND, RV_ON}, {RS_LIGHTING, RV_ON}})
      r().SetState(state, value);
    r().SetState(RS_BLEND, RV_ON);
    dialog.Draw();
    r().EndScene();
    gfxtest::Frame frame = gfxtest::ReadBackBuffer(r().device);
    gfxtest::WritePng(frame, std::string(folder.previous) + "/DialogPixels." + name + "_" + std::to_string(width) + ".png");
    return frame;
  }
  // The pixel at virtual (x, y).
  uint32_t At(const gfxtest::Frame& f, float x, float y) {
    return f.At(static_cast<unsigned>(x * s()), static_cast<unsigned>(y * s()));
  }
  // The brightest pixel in a virtual rectangle.
  int Brightest(const gfxtest::Frame& f, int x, int y, int w, int h) {
    int best = 0;
    for (int py = static_cast<int>(y * s()); py < static_cast<int>((y + h) * s()); ++py)
      for (int px = static_cast<int>(x * s()); px < static_cast<int>((x + w) * s()); ++px)
        best = std::max(best, Luminance(f.At(px, py)));
    return best;
  }
  InGameFolder folder;
  TrueTypeRunning trueType;
  int width = 800, height = 600;
  std::unique_ptr<CRender> renderer;
};

TEST_P(DialogPixels, MainMenuBodyButtonsAndCaptions) {
  CMaindialog menu(GetText(0));  // 300 x 270 at (250, 165)
  CComponent* newGame = menu.FindComponent(2);
  SDL_Event over = Motion(static_cast<int>(400 * s()), static_cast<int>(230 * s()));
  menu.HandleEvent(&over);
  const gfxtest::Frame f = Draw(menu, "MainMenu");
  const Texture back("dialog_back.png"), button("dialog_button.png"), pressed("dialog_button_pressed.png");
  // the body beside the buttons: (265, 300) is 15 units in, at 115/250 of the body's height
  EXPECT_TRUE(ColourNear(At(f, 265, 300), back.OverBlack(15.0f / 300, 115.0f / 250), 26));
  // the hovered button (New game) pressed, the next one (Settings) 50 units below it normal,
  // away from their captions: no gap between them
  EXPECT_TRUE(ColourNear(At(f, 280, 220), pressed.Opaque(5.0f / 250, 5.0f / 30), 26));
  EXPECT_TRUE(ColourNear(At(f, 280, 270), button.Opaque(5.0f / 250, 5.0f / 30), 26));
  // light captions in the buttons and the title bar
  EXPECT_GT(Brightest(f, newGame->GetAbsX(), newGame->GetAbsY(), 250, 30), 200);
  EXPECT_GT(Brightest(f, 250, 165, 300, 20), 200);
  EXPECT_GT(Brightest(f, 275, 365, 250, 30), 200);
  // outside the dialog: the black background
  EXPECT_TRUE(ColourNear(At(f, 100, 100), 0xFF000000, 2));
}

TEST_P(DialogPixels, QuestionBoxHasItsOwnBody) {
  DialogBoxContent content;
  content.answerExpected = 1;
  content.title = "Premier tour";
  content.texts = {"Prenez-vous \xe0 la couleur", "retourn\xe9" "e ?"};
  content.options = {"Prendre", "Passer"};
  // As wide as its first line with its margins: 270 x 178 at (526, 4).
  std::unique_ptr<GameDialogBox> box(BuildQuestionBox(content, 1));
  ASSERT_EQ(box->GetX(), 526);
  ASSERT_EQ(box->width, 270);
  ASSERT_EQ(box->height, 178);
  const gfxtest::Frame f = Draw(*box, "QuestionBox");
  const Texture question("dialog.png");
  EXPECT_TRUE(ColourNear(At(f, 541, 150), question.OverBlack(15.0f / 270, 126.0f / 158), 26));
  EXPECT_GT(Brightest(f, 530, 48, 262, 24), 200);   // the first line
  EXPECT_GT(Brightest(f, 561, 112, 200, 32), 200);  // the first button's caption, below two lines
  EXPECT_TRUE(ColourNear(At(f, 541, 250), 0xFF000000, 2));  // nothing of it below its last button
  EXPECT_TRUE(ColourNear(At(f, 514, 100), 0xFF000000, 2));  // nor left of it, over North's hand
}

TEST_P(DialogPixels, ScoreTableRowsAndHeaderColours) {
  ScoreTable table;
  table.text = "Fin de la partie";
  table.turns = 2;
  table.teams = 2;
  table.seats = 4;
  table.seatNames = {"Sud", "Est", "Nord", "Ouest"};
  table.seatTeams = {0, 1, 0, 1};
  table.turnScores = {{90, 72}, {0, 162}};
  table.totals = {90, 234};
  std::unique_ptr<ScoreDialogBox> box(BuildScoreBox(table, 1));  // 600 wide at (100, top)
  const int top = box->GetY();
  const gfxtest::Frame f = Draw(*box, "ScoreTable");
  const Texture score("score2.png");
  // The body below the 20-unit title bar.
  EXPECT_TRUE(ColourNear(At(f, 110, top + 20 + 430), score.OverBlack(10.0f / 600, 430.0f / (box->height - 20)), 26));
  // the header: team 0's names red over its column, team 1's blue over its own
  auto strongest = [&](int x, int y, int w, int h, int shift) {
    int best = 0;
    for (int py = static_cast<int>(y * s()); py < static_cast<int>((y + h) * s()); ++py)
      for (int px = static_cast<int>(x * s()); px < static_cast<int>((x + w) * s()); ++px)
        best = std::max(best, static_cast<int>(f.At(px, py) >> shift & 255));
    return best;
  };
  EXPECT_GT(strongest(100 + 223, top + 30, 60, 20, 16), 200);  // red of "Nord-Sud"
  EXPECT_GT(strongest(100 + 441, top + 30, 60, 20, 0), 200);   // blue of "Est-Ouest"
  EXPECT_GT(Brightest(f, 100 + 441, top + 30, 60, 20), 120);    // light enough to read
  EXPECT_GT(Brightest(f, 100 + 32, top + 64, 100, 20), 150);    // "Manche 1", yellow
}

// The stripes of the deal rows lie behind the rows the table shows, one colour and the other by
// turns, and nowhere else: a table shows five deals at most, three over a long breakdown.
TEST_P(DialogPixels, ScoreTableStripesLieBehindTheDealRowsShownOnly) {
  struct Case {
    int deals;
    int breakdown;  // its lines
    int striped;    // the rows drawn, from the top
  } cases[] = {{1, 2, 1}, {3, 2, 3}, {5, 2, 5}, {5, 8, 3}, {2, 0, 2}, {7, 0, 5}};
  // The stripes' colours and the body's dark green ground, nearly opaque over black.
  const uint32_t stripes[2] = {0xFF133021, 0xFF0F261B}, ground = 0xFF0A1A12;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.deals) + " deals over " + std::to_string(c.breakdown) + " lines");
    ScoreTable table;
    table.text = "Contrat rempli";
    table.turns = c.deals;
    table.teams = 2;
    table.seats = 4;
    table.seatNames = {"Sud", "Est", "Nord", "Ouest"};
    table.seatTeams = {0, 1, 0, 1};
    table.turnScores.assign(c.deals, {80, 82});
    table.totals = {80 * c.deals, 82 * c.deals};
    if (c.breakdown) table.lines = {{"Points des plis", {1, 1}, {80, 72}}, {"Dix de der", {0, 1}, {0, 10}}};
    for (int k = 2; k < c.breakdown; ++k) table.lines.push_back({"Annonces", {1, 0}, {20, 0}});
    std::unique_ptr<ScoreDialogBox> box(BuildScoreBox(table, 1));
    const int top = box->GetY();
    const gfxtest::Frame f = Draw(*box, "ScoreStripes" + std::to_string(c.deals) + "_" + std::to_string(c.breakdown));
    // Right of the columns and left of the arrows, in the middle of each of the five row slots.
    const float x = 100 + 520;
    for (int slot = 0; slot < 5; ++slot) {
      const float y = static_cast<float>(top + 60 + 32 * slot + 16);
      const uint32_t expected = slot < c.striped ? stripes[slot % 2] : ground;
      EXPECT_TRUE(ColourNear(At(f, x, y), expected, 6)) << "row slot " << slot;
    }
  }
}

TEST_P(DialogPixels, ListBoxSelectionBar) {
  CDialog dialog(1, "Nouvelle partie", 0, 0, 0, 400, 300);  // at (200, 150)
  auto* list = new CListbox(4, "", 0, 20, 40, 360, 10);     // rows at (220, 190 + 20 i)
  dialog.AddComponent(list);
  list->AddItem("belote");
  list->AddItem("tarot");
  list->selected = 1;
  const gfxtest::Frame f = Draw(dialog, "ListBox");
  const uint32_t selectedRow = At(f, 520, 220), otherRow = At(f, 520, 200);
  EXPECT_GT(Luminance(selectedRow), Luminance(otherRow) + 20);
  EXPECT_GT(Brightest(f, 230, 210, 100, 20), 200);  // "tarot" on the bar
  // The title's text leaves blending off, so the bar and the rows' ground show their pictures
  // as they are: what the player sees is the picture itself, opaque.
  const Texture select("dialog_listbox_select.png"), back("dialog_listbox_back.png");
  struct Case {
    const char* what;
    const Texture& texture;
    float x, y, u, v;
  } cases[] = {
      {"the bar's middle", select, 520, 220, 300.0f / 345, 0.5f},
      {"the bar's upper edge", select, 520, 210.5f, 300.0f / 345, 0.5f / 20},
      {"the rows' ground", back, 400, 300, 180.0f / 345, 110.0f / 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.texture.Alpha(c.u, c.v), 255);
    EXPECT_TRUE(ColourNear(At(f, c.x, c.y), c.texture.Opaque(c.u, c.v), 6));
  }
}

TEST_P(DialogPixels, RulesViewerShowsFifteenLinesWithinItsRows) {
  CRulesDialog rules(GetText(17), "belote");  // 600 x 400 at (100, 100); rows from (120, 120)
  auto* list = dynamic_cast<CListbox*>(rules.FindComponent(3));
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->GetCount(), 15);
  const gfxtest::Frame f = Draw(rules, "Rules");
  // text in the first row and in the fifteenth, none below the rows
  EXPECT_GT(Brightest(f, 130, 120, 300, 20), 200);
  EXPECT_GT(Brightest(f, 130, 400, 300, 20), 200);
  EXPECT_LT(Brightest(f, 130, 422, 300, 30), 120);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DialogPixels, ::testing::Values(800, 1024));

}  // namespace
