// Labels: the text's lines rendered once, drawn line by line.
#include "client/ui/label.h"

CLabel::CLabel(int id_, const char* text_, int centred_, int x_, int y_, int width_, int height_)
    : CComponent(id_, x_, y_, width_, height_), centred(centred_) {
  SetText(text_);
}

void CLabel::SetText(const char* newText) {
  text = newText ? newText : "";
  font.Release(-1);
  font.ClearSprites();
  lineSprites.clear();
  lines.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      lines.push_back(text.substr(start, end - start));
      lineSprites.push_back(font.AddText(lines.back().c_str()));
    }
    start = end + 1;
  }
  font.Upload(-1);
}

namespace {
// A word of marks alone ("?", "!", ":", ";"), which French sets after a space: it stays on the
// line of the word before it.
bool IsLoneMark(const std::string& word) { return !word.empty() && word.find_first_not_of("?!:;") == std::string::npos; }
}  // namespace

void CLabel::SetWrappedText(const char* newText) {
  const std::string source = newText ? newText : "";
  std::string wrapped, line;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find_first_of(" \n", start);
    if (end == std::string::npos) end = source.size();
    std::string word = source.substr(start, end - start);
    // The word and the marks that follow it break as one.
    while (end < source.size() && source[end] == ' ') {
      const size_t next = source.find_first_not_of(' ', end);
      if (next == std::string::npos) break;
      size_t markEnd = source.find_first_of(" \n", next);
      if (markEnd == std::string::npos) markEnd = source.size();
      const std::string mark = source.substr(next, markEnd - next);
      if (word.empty() || !IsLoneMark(mark)) break;
      word += " " + mark;
      end = markEnd;
    }
    if (!word.empty()) {
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && font.TextWidth(longer.c_str()) > width) {
        wrapped += line + "\n";
        line = word;
      } else {
        line = longer;
      }
    }
    if (end < source.size() && source[end] == '\n') {
      wrapped += line + "\n";
      line.clear();
    }
    start = end + 1;
  }
  SetText((wrapped + line).c_str());
  text = source;
}

void CLabel::Draw() {
  const int ax = GetAbsX(), ay = GetAbsY();
  for (size_t i = 0; i < lineSprites.size(); ++i)
    font.Draw(lineSprites[i], ax, ay + kRowStep * static_cast<int>(i), width, height, centred != 0, false);
}
