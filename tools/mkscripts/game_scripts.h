// One game's rules scripts in every language, made from its source folder games/<name>/: the
// source <name>.pls with what it includes, and one text table texts_<lang>.txt per language.
// A script is written as the server reads it: the source's lines with the language's texts in
// place, every line ended by CR LF, the texts' bytes as they stand (ISO-8859-1).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/mkscripts/source_files.h"

namespace mkscripts {

struct GameScripts {
  std::string name;
  std::vector<std::pair<std::string, std::string>> scripts;  // language, the script's bytes
  std::vector<std::string> files;                            // every file read
};

// Makes the game's scripts for the languages. Besides the faults of the source and of the
// tables, it reports a text name no table knows, a text missing from one language's table, a
// text of a table that the script does not use, and a line naming two different texts of
// several lines. False when there was a fault; no script is made then.
bool MakeGameScripts(const std::string& folder, const std::vector<std::string>& languages,
                     GameScripts* game, SourceProblems* problems);

// <gamesFolder>/<language>/<name>.pl, where the server looks for the script.
std::string ScriptPath(const std::string& gamesFolder, const std::string& language, const std::string& name);

// Writes every script to its path under gamesFolder, making the language folders. A file that
// holds the same bytes already is left untouched, so that nothing made from it is made again.
// False, with error set, when a file cannot be written.
bool WriteGameScripts(const GameScripts& game, const std::string& gamesFolder, std::string* error);

// A make rule saying that target depends on every file the game's scripts were made from.
std::string DependencyRule(const GameScripts& game, const std::string& target);

}  // namespace mkscripts
