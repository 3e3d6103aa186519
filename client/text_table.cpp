#include "client/text_table.h"

#include <cstdio>

#include "common/text_words.h"
#include "platform/sys/files.h"

std::vector<std::string> TextTable;

namespace {
constexpr size_t kEntryLimit = 255;

void AddLine(const std::string& line) {
  size_t at = 0;
  do {
    std::string entry;
    for (size_t i = at; i < line.size() && i < at + kEntryLimit; ++i)
      if (static_cast<unsigned char>(line[i]) >= 32) entry += line[i];
    TextTable.push_back(entry);
    at += kEntryLimit;
  } while (at < line.size());
}
}  // namespace

int LoadTexts(const char* lang) {
  TextTable.clear();
  const std::string name = std::string("data\\text_") + (lang ? lang : "") + ".txt";
  FILE* file = SysOpenFile(name.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "Pelmora: no text table %s\n", name.c_str());
    return 0;
  }
  std::string line;
  bool pending = false;  // a line has begun that no line end has closed yet
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();  // the file's CR LF line end
      AddLine(line);
      line.clear();
      pending = false;
    } else {
      line += static_cast<char>(c);
      pending = true;
    }
  }
  if (pending) AddLine(line);
  std::fclose(file);
  return 1;
}

const char* GetText(int id) {
  if (id < 0 || static_cast<size_t>(id) >= TextTable.size()) return "";
  return TextTable[static_cast<size_t>(id)].c_str();
}

std::string GetTextWith(int id, const std::string& first, const std::string& second) {
  const std::string text = GetText(id);
  if (text.empty()) return second.empty() ? first : first + " " + second;
  return TextWithWords(text, first, second);
}
