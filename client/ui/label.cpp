// Labels: the text's lines rendered once, drawn line by line.
#include "client/ui/label.h"

namespace {
constexpr int kLineStep = 20;
}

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

void CLabel::Draw() {
  const int ax = GetAbsX(), ay = GetAbsY();
  for (size_t i = 0; i < lineSprites.size(); ++i)
    font.Draw(lineSprites[i], ax, ay + kLineStep * static_cast<int>(i), width, height, centred != 0, false);
}
