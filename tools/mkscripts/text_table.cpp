// Reading a text table.
#include "tools/mkscripts/text_table.h"

#include <cctype>
#include <filesystem>

namespace mkscripts {

namespace {

bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// UTF-8 read as Latin-1: the two-byte forms of the Latin-1 letters ("é" saved as UTF-8 reads
// "Ã©") and the three-byte punctuation editors put in (E2 80 xx: typographic quotes, dashes,
// ellipsis). Neither pair stands in a French or English text.
bool LooksLikeUtf8(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned char d = static_cast<unsigned char>(text[i + 1]);
    if ((c == 0xC2 || c == 0xC3) && (d & 0xC0) == 0x80) return true;
    if (c == 0xE2 && d == 0x80 && i + 2 < text.size() && (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80) return true;
  }
  return false;
}

// The fault of a text that cannot stand between the quotes of a script's string, or null.
const char* TextFault(const std::string& text) {
  for (char c : text) {
    if (c == '"') return "a text holds no double quote (the script writes it between quotes)";
    if (IsControl(static_cast<unsigned char>(c))) return "a text holds no control character";
  }
  if (LooksLikeUtf8(text)) return "the text is written in UTF-8; text tables are ISO-8859-1 (Latin-1)";
  return nullptr;
}

// The file an @include line names, or "" with the fault's message set.
std::string IncludedName(const std::string& line, std::string* fault) {
  const std::string word = "@include";
  const std::string rest = TrimBlanks(line.substr(line.compare(0, word.size(), word) == 0 ? word.size() : 0));
  if (line.compare(0, word.size(), word) != 0 || rest.size() < 3 || rest.front() != '"' || rest.back() != '"' ||
      rest.find('"', 1) != rest.size() - 1) {
    *fault = "expected: @include \"file\" (a table knows name = text lines, '|' lines and @include)";
    return "";
  }
  return rest.substr(1, rest.size() - 2);
}

bool ReadTable(const std::string& path, TextTable* table, bool included, std::vector<std::string>* chain,
               SourceProblems* problems);

// The texts of the table the line names, put among those of `table` as included texts.
void IncludeTable(const std::string& path, int number, const std::string& name, TextTable* table,
                  std::vector<std::string>* chain, SourceProblems* problems) {
  namespace fs = std::filesystem;
  const std::string target = (fs::path(path).parent_path() / name).lexically_normal().string();
  std::error_code error;
  const std::string key = fs::weakly_canonical(target, error).string();
  for (size_t k = 0; k < chain->size(); ++k) {
    if ((*chain)[k] != key) continue;
    std::string loop;
    for (size_t j = k; j < chain->size(); ++j) loop += fs::path((*chain)[j]).filename().string() + " -> ";
    problems->push_back({path, number, "\"" + fs::path(target).filename().string() + "\" includes itself (" + loop +
                                           fs::path(target).filename().string() + ")"});
    return;
  }
  TextTable inner;
  std::string bytes;
  if (!ReadSourceFile(target, &bytes)) {
    problems->push_back({path, number, "included table \"" + target + "\" does not exist or cannot be read"});
    return;
  }
  ReadTable(target, &inner, true, chain, problems);
  table->included.push_back(target);
  table->included.insert(table->included.end(), inner.included.begin(), inner.included.end());
  for (auto& [text, defined] : inner.texts) {
    if (const NamedText* first = table->Find(text)) {
      problems->push_back({path, number, "text \"" + text + "\" of " + fs::path(target).filename().string() +
                                             " is defined here too (at line " + std::to_string(first->line) + ")"});
      continue;
    }
    table->texts[text] = defined;
    table->texts[text].included = true;
  }
}

bool ReadTable(const std::string& path, TextTable* table, bool included, std::vector<std::string>* chain,
               SourceProblems* problems) {
  table->file = path;
  table->texts.clear();
  table->included.clear();
  std::string bytes;
  if (!ReadSourceFile(path, &bytes)) {
    problems->push_back({path, 0, "cannot read the text table"});
    return false;
  }
  std::error_code error;
  chain->push_back(std::filesystem::weakly_canonical(path, error).string());
  const std::vector<std::string> lines = SplitLines(bytes);
  NamedText* last = nullptr;  // the text a '|' line continues
  for (size_t k = 0; k < lines.size(); ++k) {
    const int number = static_cast<int>(k) + 1;
    const std::string line = TrimBlanks(lines[k]);
    auto fault = [&](const std::string& message) { problems->push_back({path, number, message}); };
    if (line.empty() || line[0] == '#') {
      last = nullptr;
      continue;
    }
    if (line[0] == '@') {
      last = nullptr;
      std::string why;
      const std::string name = IncludedName(line, &why);
      if (name.empty()) fault(why);
      else IncludeTable(path, number, name, table, chain, problems);
      continue;
    }
    std::string piece;
    if (line[0] == '|') {
      piece = TrimBlanks(line.substr(1));
      if (!last) {
        fault("a '|' line adds a line to the text right above it, and there is none");
        continue;
      }
    } else {
      const size_t equals = line.find('=');
      if (equals == std::string::npos) {
        fault("expected: name = text");
        last = nullptr;
        continue;
      }
      const std::string name = TrimBlanks(line.substr(0, equals));
      piece = TrimBlanks(line.substr(equals + 1));
      last = nullptr;
      if (!IsTextName(name)) {
        fault("\"" + name + "\" is not a text name (a letter or '_', then letters, digits, '_' and '.')");
        continue;
      }
      if (const NamedText* first = table->Find(name)) {
        fault("text \"" + name + "\" defined twice (first at line " + std::to_string(first->line) +
              (first->included ? ", in an included table" : "") + ")");
        continue;
      }
      last = &table->texts[name];
      last->line = number;
      last->included = included;
    }
    if (const char* why = TextFault(piece)) fault(why);
    last->lines.push_back(piece);
  }
  chain->pop_back();
  return true;
}

}  // namespace

const NamedText* TextTable::Find(const std::string& name) const {
  auto it = texts.find(name);
  return it == texts.end() ? nullptr : &it->second;
}

bool IsTextName(const std::string& name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  }
  return true;
}

bool ReadTextTable(const std::string& path, TextTable* table, SourceProblems* problems) {
  std::vector<std::string> chain;
  return ReadTable(path, table, false, &chain, problems);
}

}  // namespace mkscripts
