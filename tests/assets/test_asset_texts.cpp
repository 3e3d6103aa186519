// The text tables: UTF-8 to Latin-1, what a table line may hold, every id the client asks for,
// and each text fitting the widget that shows it, measured with the shipped font at 15 points.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "tools/assets/texts/latin1.h"
#include "tools/assets/texts/text_tables.h"

namespace assets {
namespace {

TEST(Latin1, ConvertsWhatLatin1HoldsAndRefusesTheRest) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
  };
  const Case cases[] = {
      {"Options", true, "Options"},
      {"R\xc3\xa8gles", true, "R\xe8gles"},             // è
      {"\xc3\x80 propos", true, "\xc0 propos"},         // À
      {"\xc2\xa0", true, "\xa0"},                       // no-break space, the lowest two-byte form
      {"\xc3\xbf", true, "\xff"},                       // ÿ, the highest
      {"\xe2\x82\xac", false, ""},                      // € lies beyond Latin-1
      {"\xc5\x93", false, ""},                          // œ too
      {"\xc3", false, ""},                              // cut short
      {"\xc3(", false, ""},                             // not a continuation byte
      {"\xe8", false, ""},                              // a Latin-1 byte is not UTF-8
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Utf8ToLatin1(c.in, &out), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
}

TEST(TextTable, EncodingKeepsOneTextALine) {
  std::string file;
  ASSERT_TRUE(EncodeTextTable({"Jouer", "", "Tr\xc3\xa8s rapide"}, &file));
  EXPECT_EQ(file, "Jouer\n\nTr\xe8s rapide\n") << "an empty text keeps its line";
  const std::vector<std::vector<std::string>> refused = {
      {"two\nlines"},                    // a line end would shift every later id
      {"tab\there"},                     // the client drops control characters
      {std::string(255, 'x')},           // read back as 255 characters and an empty extra line
      {"\xe2\x82\xac"},                  // not Latin-1
  };
  for (const auto& table : refused) EXPECT_FALSE(EncodeTextTable(table, &file)) << table[0];
  EXPECT_TRUE(EncodeTextTable({std::string(254, 'x')}, &file));
}

// Every id the client's menus, dialogs and settings ask for, with the width of the widget it
// is drawn in (virtual units, which are pixels at 800 × 600 and 15 points).
struct Use {
  int id;
  int width;
};
const Use kUses[] = {
    {0, 300},  {3, 100},  {5, 100},  {6, 100},  {7, 100},  {8, 100},  {9, 400},  {10, 100}, {11, 100},
    {12, 300}, {13, 300}, {14, 300}, {15, 300}, {16, 300}, {17, 600}, {18, 100}, {20, 300},
    {21, 100}, {22, 100}, {23, 300}, {24, 200}, {25, 100}, {26, 300}, {35, 400}, {36, 150}, {37, 250},
    {39, 250}, {40, 800}, {41, 100}, {42, 100}, {43, 100}, {44, 100}, {45, 100}, {46, 100},
    {47, 100}, {48, 100}, {49, 100}, {50, 100}, {51, 100}, {52, 100}, {53, 100}, {54, 100},
    {55, 100}, {60, 300}, {61, 300}, {62, 300}, {68, 300}, {95, 300}, {96, 300}, {97, 300}, {98, 300}, {99, 300},
};

TEST(TextTable, BothLanguagesHoldEveryIdTheClientUses) {
  for (const char* language : {"fr", "en"}) {
    const std::vector<std::string> table = TextTable(language);
    ASSERT_EQ(table.size(), static_cast<size_t>(kTextCount)) << language;
    for (const Use& u : kUses) EXPECT_FALSE(table[u.id].empty()) << language << " text " << u.id;
    EXPECT_EQ(table[14].find('|'), std::string::npos) << "the player's name travels inside a frame";
    std::string file;
    EXPECT_TRUE(EncodeTextTable(table, &file)) << language;
  }
  EXPECT_EQ(TextTable("fr")[11], "R\xc3\xa8gles");
  EXPECT_EQ(TextTable("en")[7], "Help");  // the rules
  EXPECT_EQ(TextTable("en")[8], "Hint");  // the computer's best card pointed at
  EXPECT_EQ(TextTable("fr")[8], "Conseil");
}

TEST(TextTable, EveryTextFitsItsWidgetAtFifteenPoints) {
  ASSERT_EQ(TTF_Init(), 0);
  TTF_Font* font = TTF_OpenFont(FONT_FOLDER "/DejaVuSans.ttf", 15);
  ASSERT_NE(font, nullptr);
  for (const char* language : {"fr", "en"}) {
    const std::vector<std::string> table = TextTable(language);
    for (const Use& u : kUses) {
      // Measured as the client draws it: each Latin-1 byte widened to one UTF-16 unit.
      std::string latin1;
      ASSERT_TRUE(Utf8ToLatin1(table[u.id], &latin1));
      std::vector<Uint16> wide(latin1.begin(), latin1.end());
      for (Uint16& w : wide) w &= 0xff;
      wide.push_back(0);
      int w = 0, h = 0;
      ASSERT_EQ(TTF_SizeUNICODE(font, wide.data(), &w, &h), 0);
      // Keep a margin of 6 units inside the widget's edges.
      EXPECT_LE(w, u.width - 12) << language << " text " << u.id << " \"" << table[u.id] << "\"";
    }
  }
  TTF_CloseFont(font);
  TTF_Quit();
}

}  // namespace
}  // namespace assets
