// A text table: the named texts of one game in one language, games/<name>/texts_<lang>.txt.
//
//   # a comment                     (blank lines and comments are skipped)
//   deal.south = Sud distribue      (a name, '=', the text; blanks around both are dropped)
//   take.question = Do you take the turned suit
//                 | as trump?       (a text of several lines: '|' adds a line to the one above)
//   @include "../tarot/texts_fr.txt"  (the texts of another table, which a game shares with
//                                      the game of that table; the path is taken from this
//                                      table's folder)
//
// A name is a letter or '_', then letters, digits, '_' and '.'. Texts are ISO-8859-1 and are
// written into the scripts between the double quotes of the rules language's strings, which
// know no escapes: a text holds no double quote, no control character, and no UTF-8 (the
// usual sign of a table saved by an editor in the wrong encoding).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/mkscripts/source_files.h"

namespace mkscripts {

struct NamedText {
  std::vector<std::string> lines;
  int line = 0;           // where the table defines it
  bool included = false;  // from an included table, whose own game may be the one that uses it
};

struct TextTable {
  std::string file;
  std::map<std::string, NamedText> texts;
  std::vector<std::string> included;  // the tables it includes, directly or through others

  const NamedText* Find(const std::string& name) const;
};

bool IsTextName(const std::string& name);

// Reads the table at path; every fault goes to problems, and the texts read well are kept.
// False when the file cannot be read.
bool ReadTextTable(const std::string& path, TextTable* table, SourceProblems* problems);

}  // namespace mkscripts
