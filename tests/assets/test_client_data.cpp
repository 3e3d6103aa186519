// The data files the build writes into the game folder, read back as the client reads them:
// every file it opens exists; pictures are square, power-of-two, 8-bit, not interlaced, of the
// colour type their use needs (decoded by libpng and by the engine's own reader alike); card
// faces exist for every card the rules scripts create, with their indices in both corners;
// texts over the dialog textures keep their contrast; sounds are 16-bit PCM WAV; the text
// tables are Latin-1 lines; the generator writes the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lib3d/image/png_reader.h"
#include "tests/image/libpng_oracle.h"
#include "tools/assets/textures/dialog_textures.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGame = GAME_FOLDER;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }

// A picture as the tests look at it: its header fields and its RGBA pixels from libpng.
struct Picture {
  int width = 0, height = 0, bitDepth = 0, colourType = -1, interlace = -1;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool Load(const fs::path& path, Picture* p) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  if (bytes.size() < 33 || std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return false;
  p->bitDepth = bytes[24];
  p->colourType = bytes[25];
  p->interlace = bytes[28];
  return LibpngDecodeRgba(bytes.data(), bytes.size(), &p->rgba, &p->width, &p->height);
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// sRGB relative luminance and contrast ratio.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(double r, double g, double b) { return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b); }
double Contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }

struct Rgb {
  double r, g, b;
};

// The mean colour of rows [first, last] of a picture laid over `under`, as the blending does.
Rgb MeanOver(const Picture& p, int first, int last, Rgb under) {
  Rgb sum{0, 0, 0};
  int n = 0;
  for (int y = first; y <= last; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* t = p.At(x, y);
      const double a = t[3] / 255.0;
      sum.r += t[0] / 255.0 * a + under.r * (1 - a);
      sum.g += t[1] / 255.0 * a + under.g * (1 - a);
      sum.b += t[2] / 255.0 * a + under.b * (1 - a);
      ++n;
    }
  }
  return {sum.r / n, sum.g / n, sum.b / n};
}

// --- The files the client opens ---------------------------------------------------------------

// Card names a rules script creates, and the face folder its set maps to for a language.
struct ScriptCards {
  std::string script;
  bool tarot = false;
  std::vector<std::string> names;
};

std::vector<ScriptCards> CardsOfTheRulesScripts() {
  std::vector<ScriptCards> out;
  const std::regex initCard(R"rx(InitCard\s*\(\s*[^,]*,\s*"([^"]+)")rx");
  for (const auto& entry : fs::recursive_directory_iterator(kGame / "games")) {
    if (entry.path().extension() != ".pl") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ScriptCards s;
    s.script = entry.path().string();
    s.tarot = text.find("SetCardTexture(\"tarot\")") != std::string::npos;
    for (std::sregex_iterator it(text.begin(), text.end(), initCard), end; it != end; ++it) {
      s.names.push_back((*it)[1]);
    }
    out.push_back(s);
  }
  std::sort(out.begin(), out.end(), [](const ScriptCards& a, const ScriptCards& b) { return a.script < b.script; });
  return out;
}

TEST(ClientData, EveryCardOfEveryRulesScriptHasItsFace) {
  const std::vector<ScriptCards> scripts = CardsOfTheRulesScripts();
  ASSERT_GE(scripts.size(), 4u) << "belote and tarot in two languages";
  std::set<size_t> counts;
  std::set<fs::path> checked;  // the scripts of both languages share their faces
  for (const ScriptCards& s : scripts) {
    counts.insert(s.names.size());
    // The client reads tarot faces from the CardTarot folder's language folder, any other set
    // from the language's folder; both language folders must hold every card of a set.
    const std::vector<std::string> folders = s.tarot
        ? std::vector<std::string>{"data/cards/tarot/default/francais", "data/cards/tarot/default/anglais"}
        : std::vector<std::string>{"data/cards/classic/francais", "data/cards/classic/anglais"};
    for (const std::string& folder : folders) {
      for (const std::string& name : s.names) {
        const fs::path face = kGame / folder / (name + ".png");
        if (!checked.insert(face).second) continue;
        Picture p;
        ASSERT_TRUE(Load(face, &p)) << s.script << ": " << face;
        EXPECT_EQ(p.width, 256) << face;
        EXPECT_EQ(p.height, 256) << face;
        EXPECT_EQ(p.colourType, 2) << face << " must be opaque RGB";
        // The engine's reader takes it too.
        CImage image;
        ASSERT_TRUE(ReadPng(face.string().c_str(), &image, 0)) << face;
        EXPECT_EQ(image.width, 256);
        EXPECT_EQ(image.hasAlpha, 0);
        EXPECT_TRUE(std::equal(p.rgba.begin(), p.rgba.end(), image.pixels)) << face << " reads the same in both";
        FreeImage(&image);
      }
    }
  }
  EXPECT_EQ(counts, (std::set<size_t>{32, 78})) << "32 belote cards and 78 tarot cards";
}

struct ImageRule {
  const char* path;
  int size;
  int colourType;  // 2 RGB, 6 RGBA
};

const ImageRule kImages[] = {
    {"data/cards/back/BackCard.png", 256, 2},
    {"data/cards/SideCard.png", 32, 2},
    {"data/textures/showcard.png", 64, 6},
    {"data/textures/container.png", 128, 6},
    {"data/textures/containerselected.png", 128, 6},
    {"data/textures/select.png", 256, 6},
    {"data/textures/north_fr.png", 256, 6},
    {"data/textures/south_fr.png", 256, 6},
    {"data/textures/east_fr.png", 256, 6},
    {"data/textures/west_fr.png", 256, 6},
    {"data/textures/northeast_fr.png", 256, 6},
    {"data/textures/northwest_fr.png", 256, 6},
    {"data/textures/north_en.png", 256, 6},
    {"data/textures/south_en.png", 256, 6},
    {"data/textures/east_en.png", 256, 6},
    {"data/textures/west_en.png", 256, 6},
    {"data/textures/northeast_en.png", 256, 6},
    {"data/textures/northwest_en.png", 256, 6},
    {"data/textures/dialog_bar.png", 64, 2},
    {"data/textures/dialog_back.png", 256, 6},
    {"data/textures/dialog.png", 256, 6},
    {"data/textures/score2.png", 256, 6},
    {"data/textures/dialog_button.png", 64, 6},
    {"data/textures/dialog_button_pressed.png", 64, 6},
    {"data/textures/dialog_listbox_up.png", 32, 2},
    {"data/textures/dialog_listbox_down.png", 32, 2},
    {"data/textures/dialog_listbox_back.png", 64, 6},
    {"data/textures/dialog_listbox_scroll.png", 32, 2},
    {"data/textures/dialog_listbox_select.png", 64, 6},
    {"data/textures/pointeur.png", 32, 6},
    {"data/icon.png", 64, 6},
    {"data/logo/env.png", 128, 2},
    {"data/logo/env1.png", 128, 2},
    {"data/logo/env2.png", 128, 2},
    {"data/logo/light.png", 128, 2},
    {"data/logo/thunder.png", 128, 6},
};

TEST(ClientData, PicturesAreSquarePowersOfTwoOfTheirColourType) {
  for (const ImageRule& rule : kImages) {
    Picture p;
    ASSERT_TRUE(Load(kGame / rule.path, &p)) << rule.path;
    EXPECT_EQ(p.width, rule.size) << rule.path;
    EXPECT_EQ(p.height, p.width) << rule.path << ": the engine takes the width as the height";
    EXPECT_TRUE(PowerOfTwo(p.width)) << rule.path;
    EXPECT_EQ(p.bitDepth, 8) << rule.path;
    EXPECT_EQ(p.colourType, rule.colourType) << rule.path;
    EXPECT_EQ(p.interlace, 0) << rule.path;
    CImage image;
    ASSERT_TRUE(ReadPng((kGame / rule.path).string().c_str(), &image, 0)) << rule.path;
    EXPECT_TRUE(std::equal(p.rgba.begin(), p.rgba.end(), image.pixels)) << rule.path;
    FreeImage(&image);
  }
}

TEST(ClientData, TransparentTexelsCarryAVisibleNeighboursColour) {
  // A texel of alpha 0 beside a visible one takes that colour, so that filtering between them
  // leaves no dark fringe.
  for (const ImageRule& rule : kImages) {
    if (rule.colourType != 6) continue;
    Picture p;
    ASSERT_TRUE(Load(kGame / rule.path, &p)) << rule.path;
    int bad = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* t = p.At(x, y);
        if (t[3] != 0) continue;
        bool besideVisible = false, matches = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) continue;
            const uint8_t* n = p.At(nx, ny);
            if (n[3] == 0) continue;
            besideVisible = true;
            matches = matches || (n[0] == t[0] && n[1] == t[1] && n[2] == t[2]);
          }
        }
        if (besideVisible && !matches) ++bad;
      }
    }
    EXPECT_EQ(bad, 0) << rule.path;
  }
}

TEST(ClientData, FontIsDejaVuSansUnderBothNamesTheClientOpens) {
  const std::vector<uint8_t> dejavu = ReadBytes(fs::path(FONT_FOLDER) / "DejaVuSans.ttf");
  ASSERT_GT(dejavu.size(), 1000u);
  for (const char* name : {"data/fonts/vagron.ttf", "data/fonts/vagron.TTF"}) {
    const std::vector<uint8_t> font = ReadBytes(kGame / name);
    EXPECT_EQ(font, dejavu) << name;
    ASSERT_GE(font.size(), 4u);
    EXPECT_EQ(Be32(font.data()), 0x00010000u) << name << " is TrueType";
  }
}

TEST(ClientData, PageExists) {
  const std::vector<uint8_t> page = ReadBytes(kGame / "html/index.html");
  const std::string text(page.begin(), page.end());
  EXPECT_NE(text.find("<html"), std::string::npos);
  EXPECT_NE(text.find("</html>"), std::string::npos);
}

// --- Card pictures ----------------------------------------------------------------------------

// Ink texels (clearly darker than the white paper) in a box of the face, in texel units.
int InkIn(const Picture& p, int x0, int y0, int x1, int y1, bool red) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* t = p.At(x, y);
      const bool isRed = t[0] > 150 && t[1] < 90 && t[2] < 100;
      const bool isDark = t[0] < 90 && t[1] < 90 && t[2] < 100;
      n += red ? isRed : isDark;
    }
  }
  return n;
}

TEST(ClientData, FacesCarryTheirIndexInBothCornersInTheSuitsColour) {
  // The index box: 8% to 26% of the width from the left, 7% to 29% of the height from the
  // top, and the same box turned into the bottom-right corner.
  struct Face {
    const char* path;
    bool red;
  };
  const Face faces[] = {
      {"data/cards/classic/francais/7s.png", false}, {"data/cards/classic/francais/10h.png", true},
      {"data/cards/classic/anglais/qd.png", true},   {"data/cards/classic/anglais/kc.png", false},
      {"data/cards/classic/francais/ah.png", true},           {"data/cards/tarot/default/francais/cs.png", false},
      {"data/cards/tarot/default/francais/1d.png", true},     {"data/cards/tarot/default/francais/jc.png", false},
      {"data/cards/classic/anglais/10s.png", false},          {"data/cards/tarot/default/francais/10d.png", true},
      {"data/cards/tarot/default/anglais/kh.png", true},      {"data/cards/tarot/default/anglais/qs.png", false},
  };
  for (const Face& f : faces) {
    Picture p;
    ASSERT_TRUE(Load(kGame / f.path, &p)) << f.path;
    const int x0 = 256 * 8 / 100, x1 = 256 * 26 / 100, y0 = 256 * 7 / 100, y1 = 256 * 29 / 100;
    const int top = InkIn(p, x0, y0, x1, y1, f.red);
    const int bottom = InkIn(p, 256 - x1, 256 - y1, 256 - x0, 256 - y0, f.red);
    EXPECT_GT(top, 300) << f.path << ": no index in the top-left corner";
    EXPECT_NEAR(bottom, top, top * 0.03 + 4) << f.path << ": the bottom-right index is not the top-left one turned";
    // The index keeps 8% clear of the edges, where the mesh rounds the corners.
    EXPECT_EQ(InkIn(p, 0, 0, 20, y1, f.red), 0) << f.path << ": index too near the left edge";
    EXPECT_EQ(InkIn(p, 0, 0, 58, 20, f.red), 0) << f.path << ": index too near the top edge";
    // The paper is white.
    const uint8_t* paper = p.At(128, 4);
    EXPECT_GT(paper[0] + paper[1] + paper[2], 3 * 240) << f.path;
  }
}

TEST(ClientData, FacesDifferBetweenCardsAndLanguagesOnlyWhereTheirLettersDo) {
  auto same = [](const char* a, const char* b) { return ReadBytes(kGame / a) == ReadBytes(kGame / b); };
  EXPECT_TRUE(same("data/cards/classic/francais/9h.png", "data/cards/classic/anglais/9h.png"));
  EXPECT_FALSE(same("data/cards/classic/francais/kh.png", "data/cards/classic/anglais/kh.png")) << "R against K";
  EXPECT_TRUE(same("data/cards/classic/francais/ah.png", "data/cards/classic/anglais/ah.png")) << "A in both";
  EXPECT_FALSE(same("data/cards/tarot/default/francais/t01.png", "data/cards/tarot/default/francais/t02.png"));
  // Tarot: R D V against K Q J; the Knight's C, the pips, trumps and the Excuse alike.
  const auto tarot = [&](const std::string& name, bool alike) {
    EXPECT_EQ(same(("data/cards/tarot/default/francais/" + name).c_str(), ("data/cards/tarot/default/anglais/" + name).c_str()), alike)
        << name;
  };
  for (const char* name : {"kh.png", "qs.png", "jd.png"}) tarot(name, false);
  for (const char* name : {"ch.png", "7c.png", "t14.png", "excuse.png"}) tarot(name, true);
  EXPECT_FALSE(same("data/cards/classic/francais/7s.png", "data/cards/classic/francais/7c.png"));
}

TEST(ClientData, TrumpsStandApartOnATintedGround) {
  for (const char* name : {"t01", "t11", "t21", "excuse"}) {
    Picture p;
    ASSERT_TRUE(Load(kGame / "data/cards/tarot/default/francais" / (std::string(name) + ".png"), &p)) << name;
    const uint8_t* ground = p.At(30, 128);
    EXPECT_GT(ground[0] - ground[2], 25) << name << ": a warm tint, not the white of the suit cards";
  }
}

TEST(ClientData, BackIsSymmetricAcrossBothAxes) {
  Picture p;
  ASSERT_TRUE(Load(kGame / "data/cards/back/BackCard.png", &p));
  int worstAcross = 0, worstAlong = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      for (int c = 0; c < 3; ++c) {
        worstAcross = std::max(worstAcross, std::abs(p.At(x, y)[c] - p.At(255 - x, y)[c]));
        worstAlong = std::max(worstAlong, std::abs(p.At(x, y)[c] - p.At(x, 255 - y)[c]));
      }
    }
  }
  EXPECT_LE(worstAcross, 3) << "the back is seen mirrored from below";
  EXPECT_LE(worstAlong, 3);
}

TEST(ClientData, SideStripIsOneOffWhiteColour) {
  Picture p;
  ASSERT_TRUE(Load(kGame / "data/cards/SideCard.png", &p));
  const uint8_t* first = p.At(0, 0);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) ASSERT_TRUE(std::equal(first, first + 3, p.At(x, y)));
  }
  EXPECT_GT(first[0], 200);
  EXPECT_LT(first[2], 250);
}

// --- Table marks ------------------------------------------------------------------------------

TEST(ClientData, MarksAreTransparentWhereTheTableMustShow) {
  Picture ring, plate, arrow, mark, selected;
  ASSERT_TRUE(Load(kGame / "data/textures/select.png", &ring));
  ASSERT_TRUE(Load(kGame / "data/textures/west_en.png", &plate));
  ASSERT_TRUE(Load(kGame / "data/textures/showcard.png", &arrow));
  ASSERT_TRUE(Load(kGame / "data/textures/container.png", &mark));
  ASSERT_TRUE(Load(kGame / "data/textures/containerselected.png", &selected));
  // The ring: transparent inside 75% and outside 95% of the half size, visible between.
  for (int x : {128, 128 + 128 * 70 / 100, 128 + 128 * 97 / 100, 255}) EXPECT_EQ(ring.At(x, 128)[3], 0) << x;
  EXPECT_GT(ring.At(128 + 128 * 85 / 100, 128)[3], 150);
  // The plate: a badge in the middle, nothing at the corners or in the ring's band.
  EXPECT_EQ(plate.At(0, 0)[3], 0);
  EXPECT_EQ(plate.At(128, 128 - 128 * 85 / 100)[3], 0);
  EXPECT_GT(plate.At(128 - 70, 128)[3], 200);
  // The arrow points down: wide near the bottom, narrow near the top.
  auto width = [&arrow](int y) {
    int n = 0;
    for (int x = 0; x < 64; ++x) n += arrow.At(x, y)[3] > 128;
    return n;
  };
  EXPECT_GT(width(36), 3 * width(16) / 2);
  EXPECT_EQ(arrow.At(2, 2)[3], 0);
  EXPECT_EQ(arrow.At(32, 63)[3], 0);
  // The drop-zone outline is hollow; the selected one is lightly filled.
  EXPECT_EQ(mark.At(64, 64)[3], 0);
  EXPECT_GT(mark.At(64, 7)[3], 100);
  EXPECT_GT(selected.At(64, 64)[3], 0);
  EXPECT_LT(selected.At(64, 64)[3], 80);
}

TEST(ClientData, PlatesDifferBySeatAndLanguage) {
  std::set<std::vector<uint8_t>> seen;
  for (const char* seat : {"north", "south", "east", "west", "northeast", "northwest"}) {
    for (const char* lang : {"fr", "en"}) {
      seen.insert(ReadBytes(kGame / "data/textures" / (std::string(seat) + "_" + lang + ".png")));
    }
  }
  EXPECT_EQ(seen.size(), 12u);
}

// --- Dialog textures --------------------------------------------------------------------------

struct ContrastRule {
  const char* path;
  int firstRow, lastRow;  // texel rows under the text
  Rgb text;
  double atLeast;
  const char* why;
};

TEST(ClientData, TextsOverTheDialogTexturesKeepTheirContrast) {
  const Rgb white{1, 1, 1}, black{0, 0, 0}, red{1, 0, 0}, green{0, 1, 0}, yellow{1, 1, 0};
  const int names0 = assets::kScoreNamesFirstRow, names1 = assets::kScoreNamesLastRow;
  const int rows0 = assets::ScoreTexelRow(60), rows1 = assets::ScoreTexelRow(220);
  const ContrastRule rules[] = {
      {"data/textures/dialog_bar.png", 0, 63, white, 5, "titles"},
      {"data/textures/dialog_back.png", 0, 255, white, 7, "menu texts"},
      {"data/textures/dialog.png", 0, 255, white, 7, "question lines"},
      {"data/textures/score2.png", names0, names1, red, 5, "team 0's names"},
      {"data/textures/score2.png", names0, names1, green, 5, "team 2's names"},
      {"data/textures/score2.png", names0, names1, yellow, 5, "team 3's names"},
      {"data/textures/score2.png", rows0, rows1, white, 7, "scores"},
      {"data/textures/score2.png", rows0, rows1, yellow, 7, "deal captions"},
      {"data/textures/dialog_button.png", 0, 63, white, 4, "dialog captions"},
      {"data/textures/dialog_button.png", 0, 63, black, 4, "the corner buttons' black captions"},
      {"data/textures/dialog_button_pressed.png", 0, 63, white, 4, "dialog captions"},
      {"data/textures/dialog_button_pressed.png", 0, 63, black, 4, "corner captions"},
      {"data/textures/dialog_listbox_back.png", 0, 63, white, 7, "list rows"},
  };
  for (const ContrastRule& rule : rules) {
    Picture p;
    ASSERT_TRUE(Load(kGame / rule.path, &p)) << rule.path;
    for (const Rgb& under : {black, white}) {
      const Rgb mean = MeanOver(p, rule.firstRow, rule.lastRow, under);
      const double ratio = Contrast(Luminance(mean.r, mean.g, mean.b), Luminance(rule.text.r, rule.text.g, rule.text.b));
      EXPECT_GE(ratio, rule.atLeast) << rule.path << " (" << rule.why << ") over "
                                     << (under.r > 0 ? "white" : "black");
    }
  }
  // The selected row lies over the list's back: white text keeps 4.5:1 there.
  Picture back, select;
  ASSERT_TRUE(Load(kGame / "data/textures/dialog_listbox_back.png", &back));
  ASSERT_TRUE(Load(kGame / "data/textures/dialog_listbox_select.png", &select));
  for (const Rgb& under : {black, white}) {
    const Rgb b = MeanOver(back, 0, 63, under);
    const Rgb s = MeanOver(select, 0, 63, b);
    EXPECT_GE(Contrast(Luminance(s.r, s.g, s.b), 1.0), 4.5) << "selected row over " << (under.r > 0 ? "white" : "black");
  }
  // The button tones sit near a relative luminance of 0.18, both captions readable.
  for (const char* button : {"data/textures/dialog_button.png", "data/textures/dialog_button_pressed.png"}) {
    Picture p;
    ASSERT_TRUE(Load(kGame / button, &p));
    const uint8_t* mid = p.At(32, 32);
    EXPECT_NEAR(Luminance(mid[0] / 255.0, mid[1] / 255.0, mid[2] / 255.0), 0.18, 0.03) << button;
    EXPECT_EQ(p.At(0, 0)[3], 0) << button << ": rounded corners";
  }
}

TEST(ClientData, PointerTipIsItsTopLeftTexel) {
  Picture p;
  ASSERT_TRUE(Load(kGame / "data/textures/pointeur.png", &p));
  EXPECT_GT(p.At(0, 0)[3], 100) << "the hot spot";
  EXPECT_EQ(p.At(31, 0)[3], 0);
  EXPECT_EQ(p.At(0, 31)[3], 0);
  EXPECT_EQ(p.At(31, 31)[3], 0);
  // White inside, black at the edge.
  const uint8_t* inside = p.At(3, 10);
  EXPECT_GT(inside[0], 230);
  EXPECT_GT(inside[3], 250);
  const uint8_t* edge = p.At(0, 10);
  EXPECT_LT(edge[0], 40);
}

// --- Logo images ------------------------------------------------------------------------------

TEST(ClientData, LogoSphereMapsAreLitFromTheTopLeft) {
  for (const char* name : {"env.png", "env1.png", "env2.png"}) {
    Picture p;
    ASSERT_TRUE(Load(kGame / "data/logo" / name, &p)) << name;
    int bestX = 0, bestY = 0, best = -1;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* t = p.At(x, y);
        if (t[0] + t[1] + t[2] > best) {
          best = t[0] + t[1] + t[2];
          bestX = x;
          bestY = y;
        }
      }
    }
    EXPECT_LT(bestX, p.width / 2) << name;
    EXPECT_LT(bestY, p.height / 2) << name;
    // The rim's colour reaches the corners: no black border for the scaled-up echoes.
    const uint8_t* corner = p.At(0, p.height - 1);
    EXPECT_GT(corner[0] + corner[1] + corner[2], 60) << name;
  }
}

TEST(ClientData, BoltStripRowsAreAlikeAndFadeToNothingAtBothSides) {
  Picture p;
  ASSERT_TRUE(Load(kGame / "data/logo/thunder.png", &p));
  for (int y = 1; y < p.height; ++y) {
    ASSERT_TRUE(std::equal(p.At(0, 0), p.At(0, 0) + p.width * 4, p.At(0, y))) << "row " << y;
  }
  EXPECT_EQ(p.At(0, 0)[3], 0);
  EXPECT_EQ(p.At(p.width - 1, 0)[3], 0);
  const uint8_t* core = p.At(p.width / 2, 0);
  EXPECT_GT(core[3], 200);
  EXPECT_GT(core[0], 200);
  Picture light;
  ASSERT_TRUE(Load(kGame / "data/logo/light.png", &light));
  for (int y = 1; y < light.height; ++y) {
    ASSERT_TRUE(std::equal(light.At(0, 0), light.At(0, 0) + light.width * 4, light.At(0, y)));
  }
}

// --- Sounds and music -------------------------------------------------------------------------

struct Wav {
  int channels = 0, rate = 0, bits = 0, format = 0;
  std::vector<int16_t> samples;
};

// A RIFF WAVE with a PCM "fmt " chunk and a "data" chunk whose size fits the file.
bool ParseWav(const std::vector<uint8_t>& b, Wav* w) {
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE" || Le32(&b[4]) != b.size() - 8) {
    return false;
  }
  size_t pos = 12;
  bool haveFormat = false;
  while (pos + 8 <= b.size()) {
    const std::string id(b.begin() + pos, b.begin() + pos + 4);
    const uint32_t size = Le32(&b[pos + 4]);
    if (pos + 8 + size > b.size()) return false;
    if (id == "fmt ") {
      w->format = Le16(&b[pos + 8]);
      w->channels = Le16(&b[pos + 10]);
      w->rate = static_cast<int>(Le32(&b[pos + 12]));
      w->bits = Le16(&b[pos + 22]);
      haveFormat = Le32(&b[pos + 16]) == static_cast<uint32_t>(w->rate * w->channels * w->bits / 8);
    } else if (id == "data") {
      if (!haveFormat || size % 2) return false;
      for (size_t i = 0; i < size; i += 2) w->samples.push_back(static_cast<int16_t>(Le16(&b[pos + 8 + i])));
      return true;
    }
    pos += 8 + size + (size & 1);
  }
  return false;
}

TEST(ClientData, SoundsAreShortPcmClipsAndMusicsSeamlessLoops) {
  struct Clip {
    const char* path;
    double minSeconds, maxSeconds;
    bool loop;
  };
  const Clip clips[] = {
      {"data/sound/pick1.wav", 0.05, 0.5, false},   {"data/sound/pick2.wav", 0.05, 0.5, false},
      {"data/sound/pick3.wav", 0.05, 0.5, false},   {"data/sound/drop1.wav", 0.05, 0.5, false},
      {"data/sound/drop2.wav", 0.05, 0.5, false},   {"data/sound/drop3.wav", 0.05, 0.5, false},
      {"data/sound/melange.wav", 0.5, 2.5, false},  {"data/sound/clic.wav", 0.01, 0.1, false},
      {"data/sound/musicmenu.zik", 10, 22, true},   {"data/sound/musicjeu1.zik", 10, 22, true},
  };
  for (const Clip& c : clips) {
    Wav w;
    ASSERT_TRUE(ParseWav(ReadBytes(kGame / c.path), &w)) << c.path;
    EXPECT_EQ(w.format, 1) << c.path << ": PCM";
    EXPECT_EQ(w.bits, 16) << c.path;
    EXPECT_TRUE(w.channels == 1 || w.channels == 2) << c.path;
    EXPECT_EQ(w.rate, 22050) << c.path;
    const double seconds = static_cast<double>(w.samples.size()) / w.channels / w.rate;
    EXPECT_GE(seconds, c.minSeconds) << c.path;
    EXPECT_LE(seconds, c.maxSeconds) << c.path;
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 32767 / 4) << c.path << " is nearly silent";
    EXPECT_LT(peak, 32767) << c.path << " clips";
    const size_t n = w.samples.size();
    if (c.loop) {
      // The repeat joins the last frame to the first with no jump.
      for (int ch = 0; ch < w.channels; ++ch) {
        EXPECT_LT(std::abs(w.samples[n - w.channels + ch] - w.samples[ch]), 2000) << c.path;
      }
    } else {
      EXPECT_LT(std::abs(w.samples[n - 1]), 64) << c.path << " ends on silence";
    }
  }
}

// --- Text tables ------------------------------------------------------------------------------

TEST(ClientData, TextTablesAreLatin1LinesByIdOfEveryUsedText) {
  const int used[] = {0,  3,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25,
                      35, 36, 37, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55};
  std::map<std::string, std::vector<std::string>> tables;
  for (const char* lang : {"fr", "en"}) {
    const std::vector<uint8_t> bytes = ReadBytes(kGame / "data" / (std::string("text_") + lang + ".txt"));
    ASSERT_FALSE(bytes.empty()) << lang;
    ASSERT_EQ(bytes.back(), '\n') << lang;
    std::vector<std::string>& lines = tables[lang];
    std::string line;
    for (uint8_t b : bytes) {
      if (b == '\n') {
        lines.push_back(line);
        line.clear();
        continue;
      }
      // Latin-1's printable range: no control characters, no C1 block.
      EXPECT_TRUE(b >= 32 && b != 127 && !(b >= 0x80 && b < 0xA0)) << lang << " byte " << int(b);
      line.push_back(static_cast<char>(b));
    }
    for (const std::string& l : lines) EXPECT_LT(l.size(), 255u) << lang;
    ASSERT_GE(lines.size(), 56u) << lang;
    for (int id : used) EXPECT_FALSE(lines[id].empty()) << lang << " text " << id;
  }
  EXPECT_EQ(tables["fr"][11], "R\xe8gles") << "accents in Latin-1, one byte each";
  EXPECT_EQ(tables["fr"][39], "\xc0 propos");
  EXPECT_EQ(tables["en"][0], "Main menu");
}

// --- The generator ----------------------------------------------------------------------------

std::map<std::string, std::vector<uint8_t>> FolderContents(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = ReadBytes(e.path());
  }
  return files;
}

TEST(ClientData, GeneratorWritesTheSameBytesOnEveryRun) {
  // The build has run it once into the game folder; a second run elsewhere must match it.
  const fs::path again = fs::path(SCRATCH_FOLDER) / "run_again";
  fs::remove_all(again);
  const std::string command = std::string("\"") + MKASSETS + "\" \"" + again.string() + "\" \"" FONT_FOLDER "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto files = FolderContents(again);
  EXPECT_GT(files.size(), 180u);
  for (const auto& [path, bytes] : files) EXPECT_TRUE(ReadBytes(kGame / path) == bytes) << path << " differs";
  fs::remove_all(again);
}

TEST(ClientData, GeneratorRefusesAMissingFontFolder) {
  const fs::path dir = fs::path(SCRATCH_FOLDER) / "run_nofont";
  fs::remove_all(dir);
  const std::string command = std::string("\"") + MKASSETS + "\" \"" + dir.string() + "\" /nonexistent 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  fs::remove_all(dir);
}

}  // namespace
