// CLabel: a text of one or more lines (cut at each newline, empty lines dropped, or wrapped to the
// label's width) drawn 20 units apart, left or centred; it takes no event.
#pragma once

#include <string>
#include <vector>

#include "client/ui/component.h"

class CLabel : public CComponent {
 public:
  static constexpr int kRowStep = 20;  // from one line's top to the next one's
  CLabel(int id, const char* text, int centred, int x, int y, int width, int height);
  void Draw() override;
  void SetText(const char* text);
  // The text broken at its blanks into lines no wider than the label (a word wider than the
  // label stands alone on its line and is cut there; a lone "?", "!", ":" or ";" stays with the
  // word before it); the newlines it holds break it too. The text stays as given.
  void SetWrappedText(const char* text);

  std::string text;
  std::vector<int32_t> lineSprites;
  std::vector<std::string> lines;
  int32_t centred;
};
