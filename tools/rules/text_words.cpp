/*
 * Splits text into lower-case words in one pass over its bytes.
 */
#include "tools/rules/text_words.h"

#include <cctype>

std::vector<std::string> TextWords(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  // The added space flushes a word ending the text.
  for (unsigned char c : text + " ") {
    if (std::isalpha(c) || c >= 0xC0) {
      w += static_cast<char>(std::tolower(c));
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  return words;
}
