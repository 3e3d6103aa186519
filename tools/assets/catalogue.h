// Every data file of the client that the generator makes: its path in the game folder and how
// to make its bytes. One list, so that the program, its tests and anyone adding a file see the
// same set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assets {

struct DataFile {
  std::string path;  // relative to the game folder, with '/' separators
  std::function<bool(std::vector<uint8_t>* bytes)> make;
};

// fontFolder holds Debian's DejaVu fonts; the client's font is a copy of DejaVu Sans.
std::vector<DataFile> ClientDataFiles(const std::string& fontFolder);

// The face folders the client reads the cards from, relative to the game folder.
extern const char* const kBeloteFaceFolders[2];  // French, then English indices
extern const char* const kTarotFaceFolders[2];  // French, then English indices

}  // namespace assets
