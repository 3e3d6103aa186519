// What reading a game's source gives: whole files, their lines, and the faults found in them,
// each with its file and line as compilers write them ("file:line: message"), so that an editor
// goes straight to the line.
#pragma once

#include <string>
#include <vector>

namespace mkscripts {

struct SourceProblem {
  std::string file;
  int line = 0;  // 0: the file as a whole
  std::string message;

  std::string Text() const;
};
using SourceProblems = std::vector<SourceProblem>;

// The bytes of a regular file. False when it does not exist, is a folder or cannot be read.
bool ReadSourceFile(const std::string& path, std::string* bytes);

// The lines of a text, ended by LF or CR LF; a last line without its end counts.
std::vector<std::string> SplitLines(const std::string& bytes);

// The text without the spaces and tabs at its two ends.
std::string TrimBlanks(const std::string& text);

}  // namespace mkscripts
