// The client's text tables, data/text_fr.txt and data/text_en.txt: one text per line, line n
// holding text n, in ISO-8859-1. Ids the client never asks for stay as empty lines so that
// every later id keeps its line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace assets {

// Number of lines of each table: one past the highest id in use.
constexpr int kTextCount = 100;

// The table of a language code ("fr" or "en") as UTF-8 texts, index = id.
std::vector<std::string> TextTable(const std::string& language);

// The longest text a line may hold: the client reads lines in pieces of 255 characters, and a
// line of 255 would leave its line end to be read as one more, empty, text.
constexpr size_t kMaxTextLength = 254;

// The file's bytes: each text converted to Latin-1 and ended by a line feed. False when a
// text cannot be written so (a character beyond Latin-1, a control character, a text longer
// than kMaxTextLength).
bool EncodeTextTable(const std::vector<std::string>& texts, std::string* file);

}  // namespace assets
