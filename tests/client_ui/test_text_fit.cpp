// Our own texts fit the widgets that show them, measured as the client renders them (the shipped
// font through SDL_ttf): texts are cut at their box, never wrapped. The rules texts within the
// rules viewer's rows (their first lines, the games' names, within the new-game list's), the
// question lines and options of our rules scripts within the question box, the credits within
// their label, and the text table's captions within their buttons, labels and title bars, in
// both languages.
#include <SDL.h>
#include <SDL_ttf.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "client/text_table.h"
#include "client/ui/game_dialog_box.h"
#include "client/ui/main_menu.h"
#include "tests/client_ui/ui_fixture.h"

namespace {

const char* const kLanguages[] = {"fr", "en"};

class TextFit : public ::testing::Test {
 protected:
  TextFit() {
    for (int size : {15, 16, 20}) fonts[size] = TTF_OpenFont(GAME_FOLDER "/data/fonts/vagron.ttf", size);
  }
  ~TextFit() override {
    for (auto& f : fonts) TTF_CloseFont(f.second);
  }
  // The width in pixels (= virtual units at scale 1) of the text's sprite.
  int Width(const std::string& latin1, int size) {
    if (latin1.empty()) return 0;
    std::vector<Uint16> units(latin1.begin(), latin1.end());
    for (Uint16& u : units) u &= 0xFF;
    units.push_back(0);
    SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* s = TTF_RenderUNICODE_Blended(fonts.at(size), units.data(), white);
    const int w = s ? s->w : 100000;
    SDL_FreeSurface(s);
    return w;
  }
  TrueTypeRunning trueType;
  std::map<int, TTF_Font*> fonts;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& end) {
  std::vector<std::string> files;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
        files.push_back(folder + "/" + name);
    }
    closedir(d);
  }
  return files;
}

// The first quoted text after each call of `function` in a rules script.
std::vector<std::string> QuotedArguments(const std::string& script, const std::string& function) {
  std::vector<std::string> texts;
  for (size_t at = script.find(function + "("); at != std::string::npos; at = script.find(function + "(", at + 1)) {
    const size_t open = script.find('"', at), close = script.find('"', open + 1);
    const size_t end = script.find(';', at);
    if (open == std::string::npos || close == std::string::npos || open > end) continue;
    texts.push_back(script.substr(open + 1, close - open - 1));
  }
  return texts;
}

// The first line, the game's name, also fits a row of the new-game list.
TEST_F(TextFit, EveryRulesTextLineFitsTheRulesViewer) {
  for (const char* lang : kLanguages) {
    const std::vector<std::string> files = FilesEndingIn(std::string(GAME_FOLDER "/games/") + lang, ".txt");
    ASSERT_FALSE(files.empty()) << lang;
    for (const std::string& file : files) {
      const std::vector<std::string> lines = Lines(ReadFile(file));
      ASSERT_FALSE(lines.empty()) << file;
      EXPECT_LE(Width(lines[0], 15), 335) << file << ": " << lines[0];
      for (const std::string& line : lines) {
        EXPECT_LE(Width(line, 15), 535) << file << ": " << line;
        EXPECT_LE(line.size(), 255u) << file;
      }
    }
  }
}

// The options of each question box of a rules script, by the box's id.
std::map<int, std::vector<std::string>> OptionsByBox(const std::string& script) {
  std::map<int, std::vector<std::string>> boxes;
  const std::string call = "AddDialogBoxOption(";
  for (size_t at = script.find(call); at != std::string::npos; at = script.find(call, at + 1)) {
    const size_t open = script.find('"', at), close = script.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos || open > script.find(';', at)) continue;
    boxes[std::atoi(script.c_str() + at + call.size())].push_back(script.substr(open + 1, close - open - 1));
  }
  return boxes;
}

TEST_F(TextFit, QuestionLinesAndOptionsOfOurScriptsFitTheBox) {
  for (const char* lang : kLanguages) {
    const std::vector<std::string> scripts = FilesEndingIn(std::string(GAME_FOLDER "/games/") + lang, ".pl");
    ASSERT_FALSE(scripts.empty()) << lang;
    for (const std::string& file : scripts) {
      const std::string script = ReadFile(file);
      const std::vector<std::string> lines = QuotedArguments(script, "AddDialogBoxText");
      const std::vector<std::string> options = QuotedArguments(script, "AddDialogBoxOption");
      EXPECT_FALSE(options.empty()) << file;
      for (const std::string& t : lines) EXPECT_LE(Width(t, 20), 336) << file << ": " << t;
      for (const std::string& t : options) EXPECT_LE(Width(t, 15), 200) << file << ": " << t;
      for (const std::string& t : QuotedArguments(script, "CreateDialogBox"))
        EXPECT_LE(Width(t, 15), 400) << file << ": " << t;
      // A box of more than six answers stands them three to a row when every text fits so narrow a
      // button (the box's layout gives fewer to a row otherwise, and its own test shows each text
      // fits the button it gets). Coinche's bids must stand three to a row, so that the box stays
      // above East's hand.
      if (file.find("coinche") == std::string::npos) continue;
      for (const auto& [id, texts] : OptionsByBox(script)) {
        if (static_cast<int>(texts.size()) <= GameDialogBox::kTwoColumnButtons) continue;
        for (const std::string& t : texts) {
          EXPECT_LE(Width(t, 15), GameDialogBox::kTripledButtonWidth - GameDialogBox::kButtonTextMargin)
              << file << " box " << id << ": " << t;
        }
      }
    }
  }
}

TEST_F(TextFit, TheProgramsOwnMultiLineTextsFitTheirLabels) {
  for (const std::string& line : Lines(CreditsText())) EXPECT_LE(Width(line, 15), 300) << line;
}

TEST_F(TextFit, TextTableCaptionsFitTheirWidgets) {
  struct Case {
    int text, width;
    const char* where;
  } cases[] = {
      {0, 300, "main menu title"},     {37, 250, "New game"},          {6, 250, "Settings"},
      {39, 250, "About"},              {5, 250, "Exit"},               {9, 400, "new-game title"},
      {10, 100, "Launch"},             {11, 100, "Rules"},             {3, 100, "Back"},
      {17, 600, "rules title"},        {18, 100, "OK"},                {20, 300, "exit title"},
      {21, 100, "Yes"},                {22, 100, "No"},                {23, 300, "exit question"},
      {24, 200, "in-game menu title"}, {25, 100, "Continue"},          {7, 100, "Help / best move"},
      {12, 300, "no script"},          {13, 300, "no script title"},   {15, 300, "refused"},
      {16, 300, "refused title"},      {40, 800, "credits title"},     {41, 100, "Resolution caption"},
      {42, 100, "Sound caption"},      {43, 100, "Music caption"},     {44, 100, "Speed caption"},
      {45, 100, "speed value"},        {46, 100, "speed value"},       {47, 100, "speed value"},
      {48, 100, "speed value"},        {49, 100, "speed value"},       {50, 100, "off"},
      {51, 100, "on"},                 {52, 100, "off"},               {53, 100, "on"},
      {54, 100, "off"},                {55, 100, "on"},                {35, 400, "waiting room title"},
      {86, 300, "no list in time"},    {87, 300, "no list in time"},   {88, 300, "empty list"},
      {89, 300, "empty list"},         {90, 300, "server starting"},   {91, 300, "server starting"},
      {92, 300, "no connection"},      {93, 300, "no connection"},     {94, 100, "Try again"},
  };
  for (const char* lang : kLanguages) {
    SDL_Init(0);
    ASSERT_EQ(chdir(GAME_FOLDER), 0);
    ASSERT_EQ(LoadTexts(lang), 1);
    for (const Case& c : cases)
      EXPECT_LE(Width(GetText(c.text), 15), c.width) << lang << " text " << c.text << " (" << c.where << "): "
                                                    << GetText(c.text);
    for (const char* size : {"640x480", "800x600", "1024x768", "1280x1024"}) EXPECT_LE(Width(size, 15), 100);
  }
}

}  // namespace
