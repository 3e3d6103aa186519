// Making a game's scripts: the texts of each language put into the source's lines.
#include "tools/mkscripts/game_scripts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "tools/mkscripts/script_source.h"
#include "tools/mkscripts/text_table.h"

namespace mkscripts {

namespace {

namespace fs = std::filesystem;

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// Appends the line with the table's texts in place, once per line of the text of several lines
// it names, if it names one. A text the table lacks is left out: that fault is reported already.
void AppendScriptLines(const SourceLine& line, const std::vector<LinePiece>& pieces, const TextTable& table,
                       std::string* script, SourceProblems* problems) {
  const std::string* repeated = nullptr;
  size_t count = 1;
  for (const LinePiece& piece : pieces) {
    const NamedText* text = piece.isText ? table.Find(piece.bytes) : nullptr;
    if (!text || text->lines.size() < 2) continue;
    if (repeated && *repeated != piece.bytes) {
      problems->push_back({line.file, line.line, "texts \"" + *repeated + "\" and \"" + piece.bytes +
                           "\" both have several lines in " + FileName(table.file) +
                           ": a line repeats over one text only"});
      return;
    }
    repeated = &piece.bytes;
    count = text->lines.size();
  }
  for (size_t k = 0; k < count; ++k) {
    for (const LinePiece& piece : pieces) {
      if (!piece.isText) {
        *script += piece.bytes;
      } else if (const NamedText* text = table.Find(piece.bytes)) {
        *script += text->lines[text->lines.size() > 1 ? k : 0];
      }
    }
    *script += "\r\n";
  }
}

// Escapes a path for a make rule.
std::string RulePath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

bool MakeGameScripts(const std::string& folder, const std::vector<std::string>& languages,
                     GameScripts* game, SourceProblems* problems) {
  *game = GameScripts();
  const size_t before = problems->size();
  const fs::path base = fs::path(folder).lexically_normal();
  game->name = (base.has_filename() ? base : base.parent_path()).filename().string();

  ScriptSource source;
  ReadScriptSource((base / (game->name + ".pls")).string(), &source, problems);
  game->files = source.files;
  std::vector<TextTable> tables(languages.size());
  for (size_t k = 0; k < languages.size(); ++k) {
    const std::string path = (base / ("texts_" + languages[k] + ".txt")).string();
    if (ReadTextTable(path, &tables[k], problems)) {
      game->files.push_back(path);
      game->files.insert(game->files.end(), tables[k].included.begin(), tables[k].included.end());
    }
  }

  std::vector<std::set<std::string>> used(tables.size());
  std::vector<std::string> scripts(languages.size());
  for (const SourceLine& line : source.lines) {
    const std::vector<LinePiece> pieces = SplitTextNames(line, problems);
    for (const LinePiece& piece : pieces) {
      if (!piece.isText) continue;
      bool known = false;
      for (size_t k = 0; k < tables.size(); ++k) {
        if (tables[k].Find(piece.bytes)) known = true, used[k].insert(piece.bytes);
      }
      if (!known) {
        problems->push_back({line.file, line.line, "unknown text \"" + piece.bytes + "\" (in no text table)"});
        continue;
      }
      for (const TextTable& table : tables) {
        if (!table.Find(piece.bytes)) {
          problems->push_back({line.file, line.line, "text \"" + piece.bytes + "\" is missing from " + FileName(table.file)});
        }
      }
    }
    for (size_t k = 0; k < tables.size(); ++k) AppendScriptLines(line, pieces, tables[k], &scripts[k], problems);
  }
  for (size_t k = 0; k < tables.size(); ++k) {
    for (const auto& [name, text] : tables[k].texts) {
      if (!used[k].count(name) && !text.included) {
        problems->push_back({tables[k].file, text.line, "text \"" + name + "\" is not used by the script"});
      }
    }
  }
  if (problems->size() != before) return false;
  for (size_t k = 0; k < languages.size(); ++k) game->scripts.emplace_back(languages[k], scripts[k]);
  return true;
}

std::string ScriptPath(const std::string& gamesFolder, const std::string& language, const std::string& name) {
  return (fs::path(gamesFolder) / language / (name + ".pl")).string();
}

bool WriteGameScripts(const GameScripts& game, const std::string& gamesFolder, std::string* error) {
  for (const auto& [language, bytes] : game.scripts) {
    const std::string path = ScriptPath(gamesFolder, language, game.name);
    std::string held;
    if (ReadSourceFile(path, &held) && held == bytes) continue;
    std::error_code made;
    fs::create_directories(fs::path(path).parent_path(), made);
    // Written beside and renamed over, so that a failed write leaves no half script.
    const std::string temporary = path + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::remove(temporary.c_str());
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

std::string DependencyRule(const GameScripts& game, const std::string& target) {
  std::string rule = RulePath(target) + ":";
  for (const std::string& file : game.files) rule += " " + RulePath(file);
  return rule + "\n";
}

}  // namespace mkscripts
