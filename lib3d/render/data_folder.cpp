// The process-wide engine data folder.
#include "lib3d/render/data_folder.h"

#include <utility>

namespace {
std::string& Folder() {
  static std::string folder;
  return folder;
}
}  // namespace

void SetDataFolder(std::string folder) { Folder() = std::move(folder); }

const std::string& DataFolder() { return Folder(); }
