// Screenshot names and files: the first free number of at least four digits after the
// prefix, a trailing ".png" of the prefix dropped, and a 5-6-5 RGB file filtered with Sub.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib3d/image/screenshot.h"
#include "tests/image/libpng_oracle.h"

namespace {

// Each test gets a new folder of its own, so numbering is not disturbed by files from earlier
// runs. Tests fill it through Touch or SaveScreenshot and check the name that ScreenshotName picks
// or the bytes that were saved. Touch records its files in made_, but a test that creates a file
// in another way must add the path itself, or TearDown cannot remove the folder.
class ScreenshotFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "screenshots_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // The files go first because rmdir fails on a folder that is not empty.
    for (const std::string& path : made_) std::remove(path.c_str());
    rmdir(folder_.c_str());
  }
  void Touch(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    made_.push_back(path);
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
  std::vector<std::string> made_;
};

TEST_F(ScreenshotFolder, NamesTakeTheFirstFreeNumber) {
  EXPECT_EQ(ScreenshotName(Path("shot").c_str()), Path("shot0000.png"));
  Touch("shot0000.png");
  Touch("shot0001.png");
  EXPECT_EQ(ScreenshotName(Path("shot").c_str()), Path("shot0002.png"));
  Touch("shot0003.png");  // a gap is filled first
  // The same answer as before also shows that asking for a name does not reserve it; only an
  // existing file does.
  EXPECT_EQ(ScreenshotName(Path("shot").c_str()), Path("shot0002.png"));
  // The client's prefix ends in ".png": it is dropped before the number.
  EXPECT_EQ(ScreenshotName(Path("capture_07.png").c_str()), Path("capture_070000.png"));
  // The suffix matches in either case, and digits in the prefix are not counted on: "capture_07"
  // simply gets "0000" appended.
  EXPECT_EQ(ScreenshotName(Path("capture_07.PNG").c_str()), Path("capture_070000.png"));
  EXPECT_EQ(ScreenshotName(Path(".png").c_str()), Path("0000.png"));
  EXPECT_EQ(ScreenshotName(""), "0000.png");
  EXPECT_EQ(ScreenshotName(nullptr), "0000.png");
  // A long prefix is no trouble for the name.
  const std::string longPrefix(300, 'x');
  EXPECT_EQ(ScreenshotName(Path(longPrefix).c_str()), Path(longPrefix + "0000.png"));
}

TEST_F(ScreenshotFolder, AfterNineThousandNineHundredNinetyNineComesTenThousand) {
  // All 10,000 names must exist, since any gap would be chosen first. Four digits are a minimum
  // width, so the next number takes five.
  for (int n = 0; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "s%04d.png", n);
    Touch(name);
  }
  EXPECT_EQ(ScreenshotName(Path("s").c_str()), Path("s10000.png"));
}

TEST_F(ScreenshotFolder, SavesA565FileFilteredWithSub) {
  uint8_t pixels[3 * 2 * 4];
  // The values wrap at 256 and often have low bits set, so the cut shows: the first byte, 11, is
  // stored as 8.
  for (int i = 0; i < 24; ++i) pixels[i] = static_cast<uint8_t>(37 * i + 11);
  CImage image;
  image.pixels = pixels;
  image.width = 3;
  image.height = 2;
  // The engine's paths use '\'.
  ASSERT_TRUE(SaveScreenshot((folder_ + "\\capture_01.png").c_str(), &image));
  // The recorded path uses '/', so the file is found and removed only if SaveScreenshot converted
  // the backslash.
  made_.push_back(Path("capture_010000.png"));
  // With 0000 now on disk, the same prefix must move on to 0001 and leave the first file alone.
  ASSERT_TRUE(SaveScreenshot((folder_ + "\\capture_01.png").c_str(), &image));
  made_.push_back(Path("capture_010001.png"));

  FILE* file = std::fopen(Path("capture_010001.png").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> png;
  for (int c; (c = std::fgetc(file)) != EOF;) png.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  const std::vector<PngChunk> chunks = SplitChunks(png);
  ASSERT_EQ(chunks.size(), 3u);
  // Two rows of 3 * 3 + 1 = 10 bytes, which puts the filter bytes at 0 and 10.
  std::vector<uint8_t> raw(2 * (3 * 3 + 1));
  uLongf size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &size, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
  EXPECT_EQ(raw[0], 1);
  EXPECT_EQ(raw[10], 1);
  std::vector<uint8_t> decoded;
  int w = 0, h = 0;
  ASSERT_TRUE(LibpngDecodeRgba(png.data(), png.size(), &decoded, &w, &h));
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  // Alpha is not compared, because the RGB file does not store it.
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(decoded[p * 4], pixels[p * 4] & 0xF8);
    EXPECT_EQ(decoded[p * 4 + 1], pixels[p * 4 + 1] & 0xFC);
    EXPECT_EQ(decoded[p * 4 + 2], pixels[p * 4 + 2] & 0xF8);
  }

  CImage empty;
  EXPECT_FALSE(SaveScreenshot(Path("none").c_str(), &empty));
  EXPECT_FALSE(SaveScreenshot(Path("none").c_str(), nullptr));
}

}  // namespace
