// mkmodel: writes the card table's model and its textures into a folder (the game folder's
// data/mesh/table/): scenebar.3d in the chunked model format, and felt.png, rail.png and
// wood.png, square 256-pixel RGB images.
#include <cstdio>
#include <string>

#include "lib3d/image/png_writer.h"
#include "tools/mkmodel/model_writer.h"
#include "tools/mkmodel/table_model.h"

namespace {

constexpr int kTextureSize = 256;

bool WriteTexture(const std::string& path, const std::vector<uint8_t>& rgb) {
  if (WritePngFile(path.c_str(), rgb.data(), kTextureSize, kTextureSize, 3, 1)) return true;
  std::fprintf(stderr, "mkmodel: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkmodel <output folder>\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const TableModel table = BuildTableModel();
  if (!WriteBytesToFile(folder + "scenebar.3d", TableModelFile(table))) {
    std::fprintf(stderr, "mkmodel: cannot write %sscenebar.3d\n", folder.c_str());
    return 1;
  }
  const bool ok = WriteTexture(folder + "felt.png", MakeFeltPixels(kTextureSize)) &&
                  WriteTexture(folder + "rail.png", MakeWoodPixels(kTextureSize, false)) &&
                  WriteTexture(folder + "wood.png", MakeWoodPixels(kTextureSize, true));
  return ok ? 0 : 1;
}
