// The words of a table text as the game rules read them: runs of letters, lower case, Latin-1
// letters kept as they are ("Sud prend à Coeur" gives sud, prend, à, coeur).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> TextWords(const std::string& text);
