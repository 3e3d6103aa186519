// The interface texts of the client's language: text id n is line n of "data\text_<lang>.txt"
// (ISO-8859-1), counting from 0.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> TextTable;

// Fills TextTable from the language's file: each line is an entry (an empty line too), a line
// of more than 255 characters gives one entry per 255 characters, and every character below 32
// (compared as unsigned, so Latin-1 letters stay) is dropped. 1 when the file was read; 0 when
// it cannot be opened: the table is then empty and said so on standard error.
int LoadTexts(const char* lang);

// The text of an id; "" for an id outside the table.
const char* GetText(int id);

// The text of an id with the words given where "%1" and "%2" stand (TextWithWords); the words
// alone, joined by a blank, when the table has no such text.
std::string GetTextWith(int id, const std::string& first, const std::string& second = "");
