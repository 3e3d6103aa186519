// The source of a game's rules script, games/<name>/<name>.pls, and the files it includes.
// Every line is a line of the script, written as it stands, except:
//
//   @include "legal_play.pli"      the lines of that file (its path taken from this file's
//                                  folder) stand here, their own includes in place too
//   @# a note                      for the source's readers only, written into no script
//   setText(1,"@{deal.south}");    @{name} is the text of that name in the language's table;
//                                  a line naming a text of several lines is written once per
//                                  line of it
//
// A directive is a line whose first character after its blanks is '@' followed by a letter or
// '#'; an '@' anywhere else is written as it stands unless "@{" starts a text name.
#pragma once

#include <string>
#include <vector>

#include "tools/mkscripts/source_files.h"

namespace mkscripts {

struct SourceLine {
  std::string text;
  std::string file;
  int line = 0;
};

struct ScriptSource {
  std::vector<SourceLine> lines;    // the includes in place, the notes left out
  std::vector<std::string> files;   // every file read, the source first
};

// Reads the source at path and what it includes; every fault goes to problems (a file that
// cannot be read, an include that does not exist, includes itself or is written wrongly, an
// unknown directive). False when there was one.
bool ReadScriptSource(const std::string& path, ScriptSource* source, SourceProblems* problems);

// A piece of a source line: bytes written as they stand, or the name of a text.
struct LinePiece {
  std::string bytes;
  bool isText = false;
};

// The pieces of a line; a "@{" without its "}" or with a bad name inside goes to problems.
std::vector<LinePiece> SplitTextNames(const SourceLine& line, SourceProblems* problems);

}  // namespace mkscripts
