// Reading a script source: lines, includes and notes, and the text names inside a line.
#include "tools/mkscripts/script_source.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tools/mkscripts/text_table.h"

namespace mkscripts {

namespace {

namespace fs = std::filesystem;

// Deeper than any game needs, and short of what the reader's own recursion could stand.
constexpr size_t kMaxIncludeDepth = 32;

class SourceReader {
 public:
  SourceReader(ScriptSource* source, SourceProblems* problems) : source_(source), problems_(problems) {}

  // Reads path into the source. includedFrom is where the include was written (null for the
  // source itself), where a fault of the file as a whole is reported.
  void Read(const std::string& path, const SourceLine* includedFrom) {
    std::string bytes;
    if (!ReadSourceFile(path, &bytes)) {
      if (includedFrom) {
        Fault(*includedFrom, "included file \"" + path + "\" does not exist or cannot be read");
      } else {
        problems_->push_back({path, 0, "cannot read the script source"});
      }
      return;
    }
    std::error_code error;
    const std::string identity = fs::weakly_canonical(path, error).string();
    if (includedFrom) {
      auto again = std::find(open_.begin(), open_.end(), identity);
      if (again != open_.end()) {
        std::string chain;
        for (auto it = again; it != open_.end(); ++it) chain += fs::path(*it).filename().string() + " -> ";
        Fault(*includedFrom, "\"" + fs::path(path).filename().string() + "\" includes itself (" + chain + fs::path(identity).filename().string() + ")");
        return;
      }
      if (open_.size() >= kMaxIncludeDepth) {
        Fault(*includedFrom, "includes nested deeper than " + std::to_string(kMaxIncludeDepth));
        return;
      }
    }
    if (std::find(source_->files.begin(), source_->files.end(), path) == source_->files.end()) {
      source_->files.push_back(path);
    }
    open_.push_back(identity);
    const std::vector<std::string> lines = SplitLines(bytes);
    for (size_t k = 0; k < lines.size(); ++k) {
      const SourceLine line{lines[k], path, static_cast<int>(k) + 1};
      const std::string body = TrimBlanks(line.text);
      if (body.size() >= 2 && body[0] == '@' && body[1] == '#') continue;
      if (body.size() >= 2 && body[0] == '@' && std::isalpha(static_cast<unsigned char>(body[1]))) {
        Directive(line, body);
      } else {
        source_->lines.push_back(line);
      }
    }
    open_.pop_back();
  }

 private:
  void Directive(const SourceLine& line, const std::string& body) {
    size_t end = 1;
    while (end < body.size() && std::isalpha(static_cast<unsigned char>(body[end]))) ++end;
    const std::string word = body.substr(1, end - 1);
    if (word != "include") {
      Fault(line, "unknown directive @" + word + " (a source knows @include \"file\" and @# notes)");
      return;
    }
    const std::string name = TrimBlanks(body.substr(end));
    if (name.size() < 3 || name.front() != '"' || name.back() != '"' ||
        name.find('"', 1) != name.size() - 1) {
      Fault(line, "expected: @include \"file\"");
      return;
    }
    const fs::path target = fs::path(line.file).parent_path() / name.substr(1, name.size() - 2);
    Read(target.string(), &line);
  }

  void Fault(const SourceLine& line, const std::string& message) {
    problems_->push_back({line.file, line.line, message});
  }

  ScriptSource* source_;
  SourceProblems* problems_;
  std::vector<std::string> open_;  // the files being read, outermost first
};

}  // namespace

bool ReadScriptSource(const std::string& path, ScriptSource* source, SourceProblems* problems) {
  *source = ScriptSource();
  const size_t before = problems->size();
  SourceReader(source, problems).Read(path, nullptr);
  return problems->size() == before;
}

std::vector<LinePiece> SplitTextNames(const SourceLine& line, SourceProblems* problems) {
  std::vector<LinePiece> pieces;
  const std::string& text = line.text;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t open = text.find("@{", start);
    if (open == std::string::npos) {
      pieces.push_back({text.substr(start), false});
      break;
    }
    const size_t close = text.find('}', open + 2);
    if (close == std::string::npos) {
      problems->push_back({line.file, line.line, "\"@{\" without its \"}\""});
      pieces.push_back({text.substr(start), false});
      break;
    }
    const std::string name = text.substr(open + 2, close - open - 2);
    pieces.push_back({text.substr(start, open - start), false});
    if (IsTextName(name)) {
      pieces.push_back({name, true});
    } else {
      problems->push_back({line.file, line.line, "\"" + name + "\" is not a text name (a letter or '_', then letters, digits, '_' and '.')"});
    }
    start = close + 1;
  }
  return pieces;
}

}  // namespace mkscripts
