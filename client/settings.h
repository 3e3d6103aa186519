// The client's settings: section "Game" of config.ini in the user-data folder (written from a
// template when it is missing) and the language code of ".\game.ini".
#pragma once

#include <string>

// "<GamePath>config.ini".
std::string ConfigFileName();

// Writes the template ("[Game]" and one line per setting) when config.ini cannot be opened for
// reading. True when the template was written.
bool WriteConfigTemplateIfMissing();

struct ClientSettings {
  int width = 800;
  int height = 600;
  int fullScreen = 0;
  int sound = 1;
  int music = 1;
  int showBestMove = 0;
  int speedCard = 800;          // ms of every card move of the server
  int trickClick = 0;           // 1: a finished trick stays in view until a click
  int playableMarks = 0;        // 1: the playable cards always marked, 0: while hovering the hand
  std::string backCard = "BackCard.png";
  std::string cardTarot = "default";
};

// Every setting of config.ini with its read default; FullScreen is not read (0) when windowed.
// A width or height of 0 or less, or beyond any window's size, gives 800 x 600: the screen scale
// and hit tests need a size, and the device a window. A value too long to be what its setting
// holds (an int, or a text of 255 characters) reads as that setting's default.
ClientSettings ReadClientSettings(bool windowed);

// Section "Game", key "Lang" of ".\game.ini" (default "fr"); a longer value than 31 characters
// reads as the default.
std::string ReadLanguage();

// Writes a setting of config.ini as decimal text.
void WriteConfigInt(const char* key, int value);
// Writes Width, Height, Sound and Music, in that order.
void SaveVideoSound(int width, int height, int sound, int music);

// The card-face folder of a language: "francais" for "fr" exactly, "anglais" for any other.
const char* CardLanguageFolder(const std::string& lang);
// The back-card file to use: the setting when "data/cards/back/<setting>" can be read, else
// "BackCard.png" (the setting itself keeps its value).
std::string UsableBackCard(const std::string& setting);
