#include "client/settings.h"

#include <climits>
#include <cstdio>

#include "common/user_folder.h"
#include "platform/sys/files.h"
#include "platform/sys/profile.h"

namespace {
constexpr char kSection[] = "Game";

// The template's lines after "[Game]", in order.
constexpr const char* kTemplate[] = {
    "Width=800",      "Height=600",    "FullScreen=1",          "Music=1",
    "Sound=1",        "ShowBestMove=0", "SpeedCard=200",        "Contrat=1000",
    "BackCard=BackCard.png", "CardClassic=default", "CardTarot=default", "TrickClick=0",
    "PlayableMarks=0",
};

// The window's side in pixels: beyond this no window or texture of a device can be made.
constexpr int kLargestScreenSide = 16384;

// An int setting; a value too long or too large for an int reads as its default.
int ReadInt(const char* key, int defaultValue) {
  return GetPrivateProfileIntWithin(kSection, key, defaultValue, INT_MIN, INT_MAX, ConfigFileName().c_str());
}

// A text setting of at most 255 characters; a longer value reads as its default.
std::string ReadText(const char* key, const char* defaultValue) {
  char value[256];
  GetPrivateProfileWholeString(kSection, key, defaultValue, value, sizeof value, ConfigFileName().c_str());
  return value;
}
}  // namespace

std::string ConfigFileName() { return std::string(GamePath) + "config.ini"; }

bool WriteConfigTemplateIfMissing() {
  const std::string name = ConfigFileName();
  if (FILE* existing = SysOpenFile(name.c_str(), "r")) {
    std::fclose(existing);
    return false;
  }
  FILE* file = SysOpenFile(name.c_str(), "w");
  if (!file) return false;  // every setting then takes its read default
  std::fputs("[Game]\n", file);
  for (const char* line : kTemplate) std::fprintf(file, "%s\n", line);
  std::fclose(file);
  return true;
}

ClientSettings ReadClientSettings(bool windowed) {
  ClientSettings s;
  s.width = ReadInt("Width", 800);
  s.height = ReadInt("Height", 600);
  if (s.width <= 0 || s.height <= 0 || s.width > kLargestScreenSide || s.height > kLargestScreenSide) {
    s.width = 800;
    s.height = 600;
  }
  s.fullScreen = windowed ? 0 : ReadInt("FullScreen", 0);
  s.sound = ReadInt("Sound", 1);
  s.music = ReadInt("Music", 1);
  s.backCard = ReadText("BackCard", "BackCard.png");
  s.cardTarot = ReadText("CardTarot", "default");
  s.speedCard = ReadInt("SpeedCard", 800);
  s.showBestMove = ReadInt("ShowBestMove", 0);
  s.trickClick = ReadInt("TrickClick", 0) != 0 ? 1 : 0;
  s.playableMarks = ReadInt("PlayableMarks", 0) != 0 ? 1 : 0;
  return s;
}

std::string ReadLanguage() {
  char lang[32];
  GetPrivateProfileWholeString("Game", "Lang", "fr", lang, sizeof lang, ".\\game.ini");
  return lang;
}

void WriteConfigInt(const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  WritePrivateProfileString(kSection, key, text, ConfigFileName().c_str());
}

void SaveVideoSound(int width, int height, int sound, int music) {
  WriteConfigInt("Width", width);
  WriteConfigInt("Height", height);
  WriteConfigInt("Sound", sound);
  WriteConfigInt("Music", music);
}

const char* CardLanguageFolder(const std::string& lang) { return lang == "fr" ? "francais" : "anglais"; }

std::string UsableBackCard(const std::string& setting) {
  if (setting.empty()) return "BackCard.png";  // the folder itself would open
  const std::string path = "data/cards/back/" + setting;
  if (FILE* file = SysOpenFile(path.c_str(), "rb")) {
    std::fclose(file);
    return setting;
  }
  return "BackCard.png";
}
