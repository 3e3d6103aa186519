// mkassets: writes every data file of the client into a game folder.
//   mkassets <game folder> <DejaVu font folder>
// The output is the same, byte for byte, on every run. Files are made on several threads;
// a file whose content is unchanged is left alone, so its date stays.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/assets/catalogue.h"
#include "tools/assets/raster/text_masks.h"

namespace {

bool SameContent(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return old == bytes;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (SameContent(path, bytes)) return true;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <game folder> <DejaVu font folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path gameFolder = argv[1];
  const std::string fontFolder = argv[2];
  if (!assets::InitText(fontFolder)) {
    std::fprintf(stderr, "mkassets: the DejaVu fonts of %s do not open\n", fontFolder.c_str());
    return 1;
  }
  const std::vector<assets::DataFile> files = assets::ClientDataFiles(fontFolder);
  std::atomic<size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex reportLock;
  auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      std::vector<uint8_t> bytes;
      const bool made = files[i].make(&bytes);
      if (!made || !WriteFile(gameFolder / files[i].path, bytes)) {
        std::lock_guard<std::mutex> lock(reportLock);
        std::fprintf(stderr, "mkassets: cannot %s %s\n", made ? "write" : "make", files[i].path.c_str());
        ++failures;
      }
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  assets::QuitText();
  return failures ? 1 : 0;
}
