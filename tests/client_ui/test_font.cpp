// Text sprites: packing into pages, ids across fonts, and the quads a sprite is drawn with
// (bands, centring, the box cut, the shadow), read from a recording device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/text/font.h"
#include "lib3d/render/quad_vertex.h"
#include "tests/render/recording_renderer.h"

namespace {

const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A w x h image whose every pixel has the given coverage.
SDL_Surface* Block(int w, int h, uint8_t coverage) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = static_cast<uint32_t>(coverage) << 24 | 0x123456;
      memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, &p, 4);
    }
  return s;
}

struct Quad {
  float x0, y0, x1, y1;  // screen corners
  float u0, v0, u1, v1;  // texture corners
  uint32_t colour;
};

// Every quad drawn since the log was last cleared.
std::vector<Quad> DrawnQuads(const d3d8::RecordingLog& log) {
  std::vector<Quad> quads;
  for (const d3d8::RecordedCall& call : log.calls) {
    if (call.text.rfind("DrawPrimitiveUP(TRIANGLEFAN", 0) != 0) continue;
    CQuadVertex v[4];
    memcpy(v, call.data.data(), sizeof v);
    quads.push_back({v[0].x, v[0].y, v[2].x, v[2].y, v[0].u, v[0].v, v[2].u, v[2].v, v[0].colour});
  }
  return quads;
}

class Fonts : public ::testing::Test {
 protected:
  Fonts() {
    SDL_Init(0);
    EXPECT_EQ(InitTrueType(), 1);
    r.device->BeginScene();
    recording.Forget();
  }
  ~Fonts() override { QuitTrueType(); }
  RecordingRenderer recording{800, 600};
  CRender& r = *recording.renderer;
};

TEST_F(Fonts, SpriteIdsGrowAcrossFonts) {
  CFont a, b;
  ASSERT_EQ(a.Open(kFontFile, 15), 1);
  ASSERT_EQ(b.Open(kFontFile, 15), 1);
  a.SetRenderer(&r);
  b.SetRenderer(&r);
  int first = a.AddText("Nouvelle partie");
  int second = b.AddText("Quitter");
  EXPECT_GE(first, 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(OpenFontCount(), 2);
  a.Free();
  b.Free();
  EXPECT_EQ(OpenFontCount(), 0);
}

// A font file of the game folder that is missing falls back to the system's DejaVu Sans, so that
// labels still print; with no font at all nothing is drawn, and the client refuses to start.
TEST_F(Fonts, MissingFontFallsBackToTheSystemFont) {
  CFont fallback;
  EXPECT_EQ(fallback.Open("/nonexistent/font.ttf", 15), 1);
  fallback.SetRenderer(&r);
  EXPECT_GE(fallback.AddText("x"), 0);
  EXPECT_TRUE(FontOpens("/nonexistent/font.ttf"));
  EXPECT_TRUE(FontOpens(kFontFile));

  const char* const systemFont = SystemFontFile;
  SystemFontFile = "/nonexistent/system.ttf";
  EXPECT_FALSE(FontOpens("/nonexistent/font.ttf"));
  EXPECT_TRUE(FontOpens(kFontFile));
  SystemFontFile = systemFont;
}

TEST_F(Fonts, MissingFontAndEmptyTextGiveNoSprite) {
  const char* const systemFont = SystemFontFile;
  SystemFontFile = "/nonexistent/system.ttf";
  CFont none;
  EXPECT_EQ(none.Open("/nonexistent/font.ttf", 15), 0);
  SystemFontFile = systemFont;
  none.SetRenderer(&r);
  EXPECT_EQ(none.AddText("x"), -1);
  none.Draw(-1, 0, 0, 100, 20, false, false);
  EXPECT_TRUE(recording.log.Lines().empty());

  CFont font;
  ASSERT_EQ(font.Open(kFontFile, 15), 1);
  font.SetRenderer(&r);
  EXPECT_EQ(font.AddText(""), -1);
}

TEST_F(Fonts, TextsAreCutAt255Characters) {
  CFont font;
  ASSERT_EQ(font.Open(kFontFile, 8), 1);
  font.SetRenderer(&r);
  std::string shortText(255, 'i'), longText(400, 'i');
  int a = font.AddText(shortText.c_str());
  int b = font.AddText(longText.c_str());
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(font.FindSprite(a)->width, font.FindSprite(b)->width);
}

// A page keeps white where a text pixel is covered, black elsewhere, and the coverage as alpha.
TEST_F(Fonts, PagePixelsAreWhiteWithTheCoverageAsAlpha) {
  CFontPage page(&r);
  SDL_Surface* covered = Block(3, 2, 200);
  SDL_Surface* empty = Block(2, 2, 0);
  ASSERT_GE(page.AddSprite(covered), 0);
  ASSERT_GE(page.AddSprite(empty), 0);
  const uint8_t* p = page.Pixels();
  ASSERT_NE(p, nullptr);
  for (int x = 0; x < 3; ++x) {
    const uint8_t* px = p + (1 * 256 + x) * 4;
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 200);
  }
  // The second sprite starts after an 8-pixel gap.
  EXPECT_EQ(page.Sprites()[1].column, 3 + 8);
  const uint8_t* blank = p + 11 * 4;
  EXPECT_EQ(blank[0], 0);
  EXPECT_EQ(blank[3], 0);
  SDL_FreeSurface(covered);
  SDL_FreeSurface(empty);
}

TEST_F(Fonts, PackingWrapsIntoBandsAndOpensPagesOnlyWhenNeeded) {
  CFontPage page(&r);
  SDL_Surface* wide = Block(300, 20, 255);
  int id = page.AddSprite(wide);
  ASSERT_GE(id, 0);
  const FontSprite& s = page.Sprites()[0];
  EXPECT_EQ(s.column, 0);
  EXPECT_EQ(s.bandRows, (std::vector<int32_t>{0, 20}));
  // Columns 0-43 of the second band hold the rest; the cursor then sits 8 further.
  EXPECT_EQ(page.Pixels()[(20 * 256 + 43) * 4 + 3], 255);
  EXPECT_EQ(page.Pixels()[(20 * 256 + 44) * 4 + 3], 0);

  // Too tall for any page: refused, and a font opens no page for it.
  SDL_Surface* tall = Block(10, 256, 255);
  EXPECT_EQ(page.AddSprite(tall), -1);
  // A band after a wrap starts below the tallest sprite of the band: one that would then run
  // past the page's last row is refused instead of written past it.
  CFontPage tight(&r);
  SDL_Surface* high = Block(10, 250, 255);
  SDL_Surface* low = Block(250, 10, 255);
  ASSERT_GE(tight.AddSprite(high), 0);
  EXPECT_EQ(tight.AddSprite(low), -1);
  SDL_FreeSurface(wide);
  SDL_FreeSurface(tall);
  SDL_FreeSurface(high);
  SDL_FreeSurface(low);
}

TEST_F(Fonts, AFontOpensANewPageWhenTheLastIsFull) {
  CFont font;
  ASSERT_EQ(font.Open(kFontFile, 60), 1);
  font.SetRenderer(&r);
  for (int i = 0; i < 40; ++i) ASSERT_GE(font.AddText("WWWWWW"), 0);
  EXPECT_GT(font.Pages().size(), 1u);
  font.Upload(-1);
  for (CFontPage* page : font.Pages()) EXPECT_NE(page->texture, -1);
  font.Release(-1);
  for (CFontPage* page : font.Pages()) EXPECT_EQ(page->texture, -1);
}

struct DrawCase {
  const char* name;
  int spriteWidth, boxWidth;
  bool centre;
  float scale;
  std::vector<float> quadLefts, quadWidths;  // in pixels
};

TEST_F(Fonts, SpritesAreDrawnByBandCutAtTheBoxAndScaled) {
  const DrawCase cases[] = {
      {"fits", 60, 100, false, 1, {10}, {60}},
      {"centred", 60, 100, true, 1, {30}, {60}},
      {"wider than its box, centred", 110, 100, true, 1, {5}, {100}},
      {"two bands", 300, 1000, false, 1, {10, 266}, {256, 44}},
      {"second band cut", 300, 270, false, 1, {10, 266}, {256, 14}},
      {"box of width zero", 60, 0, false, 1, {}, {}},
      {"scaled", 60, 100, false, 1.28f, {12.8f}, {76.8f}},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFont font;
    font.SetRenderer(&r);
    font.scale = c.scale;
    SDL_Surface* image = Block(c.spriteWidth, 20, 255);
    int id = font.PlaceSprite(image);
    SDL_FreeSurface(image);
    ASSERT_GE(id, 0);
    font.Upload(-1);
    recording.Forget();
    font.Draw(id, 10, 50, c.boxWidth, 20, c.centre, false);
    std::vector<Quad> quads = DrawnQuads(recording.log);
    ASSERT_EQ(quads.size(), c.quadLefts.size());
    for (size_t i = 0; i < quads.size(); ++i) {
      EXPECT_FLOAT_EQ(quads[i].x0, c.quadLefts[i]);
      EXPECT_FLOAT_EQ(quads[i].x1 - quads[i].x0, c.quadWidths[i]);
      EXPECT_FLOAT_EQ(quads[i].y0, 50 * c.scale);
      EXPECT_EQ(quads[i].colour, 0xFFFFFFFFu);
    }
    if (quads.size() == 2) {  // the second band: column 0, one sprite height down the page
      EXPECT_FLOAT_EQ(quads[1].u0, 0.0f);
      EXPECT_FLOAT_EQ(quads[1].v0, 20 / 256.0f);
    }
    font.ClearSprites();
  }
}

TEST_F(Fonts, TheShadowIsDrawnFirstOnlyWithBothOffsets) {
  CFont font;
  ASSERT_EQ(font.Open(kFontFile, 15), 1);
  font.SetRenderer(&r);
  int id = font.AddText("Scores");
  font.Upload(-1);
  font.shadowColor[0] = font.shadowColor[1] = font.shadowColor[2] = 0;
  font.shadowX = 1;
  recording.Forget();
  font.Draw(id, 0, 0, 200, 20, false, false);
  EXPECT_EQ(DrawnQuads(recording.log).size(), 1u);

  font.shadowY = 1;
  recording.Forget();
  font.Draw(id, 0, 0, 200, 20, false, false);
  std::vector<Quad> quads = DrawnQuads(recording.log);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].colour, 0xFF000000u);
  EXPECT_FLOAT_EQ(quads[0].x0, 1);
  EXPECT_FLOAT_EQ(quads[0].y0, 1);
  EXPECT_EQ(quads[1].colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(quads[1].x0, 0);
}

}  // namespace
