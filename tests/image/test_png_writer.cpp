// The PNG writer, decoded by libpng: the general encoder is lossless for RGB and RGBA with
// every filter; the screenshot writer stores 5-6-5-cut colours in one IDAT chunk.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "lib3d/image/png_reader.h"
#include "lib3d/image/png_writer.h"
#include "tests/image/image_samples.h"
#include "tests/image/libpng_oracle.h"

namespace {

// Images go out through two routes: EncodePng and WritePngFile must give back the exact samples,
// while WritePng must give back colours with their low bits cut. Accepted images are checked at
// two levels, the filter byte of the inflated rows and the pixels that libpng decodes. ReadFile
// returns an empty vector for a file that cannot be opened, and the refusal test relies on this to
// show that nothing was written.
std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path, "rb");
  if (!file) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}

// The filtered rows of a file with one IDAT, through zlib (which checks the Adler-32).
bool InflateIdat(const std::vector<uint8_t>& png, std::vector<uint8_t>* raw) {
  for (const PngChunk& chunk : SplitChunks(png)) {
    if (chunk.type != "IDAT") continue;
    // On entry size is the capacity of raw, on return the bytes produced, so the caller must size
    // raw exactly. A longer stream fails inside uncompress and a shorter one fails the comparison.
    uLongf size = raw->size();
    return uncompress(raw->data(), &size, chunk.data.data(), chunk.data.size()) == Z_OK && size == raw->size();
  }
  return false;
}

TEST(PngWriter, EncoderIsLosslessForRgbAndRgbaWithEveryFilter) {
  uint32_t seed = 100;
  for (const int channels : {3, 4}) {
    for (int filter = 0; filter <= 4; ++filter) {
      for (const auto& size : {std::pair<int, int>{1, 1}, {45, 17}, {16, 64}}) {
        SCOPED_TRACE(std::to_string(channels) + " channels, filter " + std::to_string(filter) + ", " +
                     std::to_string(size.first) + "x" + std::to_string(size.second));
        // The seed advances with each case, so the 30 combinations run from 100 to 129 and a
        // failure can be repeated.
        const OracleImage source =
            SampleImage(size.first, size.second, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, seed++);
        std::vector<uint8_t> png;
        ASSERT_TRUE(EncodePng(source.samples.data(), size.first, size.second, channels, filter, &png));

        const std::vector<PngChunk> chunks = SplitChunks(png);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        for (const PngChunk& chunk : chunks) EXPECT_EQ(chunk.crc, ChunkCrc(chunk)) << chunk.type;
        // IHDR holds width in bytes 0-3, height in 4-7, bit depth in 8 and colour type in 9, where
        // 6 is RGBA and 2 is RGB.
        EXPECT_EQ(chunks[0].data[9], channels == 4 ? 6 : 2);
        EXPECT_EQ(chunks[1].data[0], 0x78);
        EXPECT_EQ(chunks[1].data[1], 0x9C);
        const size_t rowBytes = static_cast<size_t>(size.first) * channels;
        // Each row has one filter byte in front: 45 RGB pixels take 135 + 1 = 136 bytes, and 17
        // rows take 2312.
        std::vector<uint8_t> raw((rowBytes + 1) * size.second);
        ASSERT_TRUE(InflateIdat(png, &raw));
        for (int y = 0; y < size.second; ++y) ASSERT_EQ(raw[(rowBytes + 1) * y], filter) << "row " << y;

        std::vector<uint8_t> decoded;
        int w = 0, h = 0;
        ASSERT_TRUE(LibpngDecodeRgba(png.data(), png.size(), &decoded, &w, &h));
        EXPECT_EQ(w, size.first);
        EXPECT_EQ(h, size.second);
        EXPECT_EQ(decoded, ExpectedRgba(source));

        CImage ours;
        ASSERT_TRUE(DecodePng(png.data(), png.size(), &ours));
        // DecodePng has to deliver four bytes per pixel even for the three-channel files, because
        // decoded.size() is the RGBA size. The pixels are copied into a vector before FreeImage
        // releases them.
        EXPECT_EQ(std::vector<uint8_t>(ours.pixels, ours.pixels + decoded.size()), decoded);
        FreeImage(&ours);
      }
    }
  }
}

TEST(PngWriter, ScreenshotWriterStoresFiveSixFiveColours) {
  const OracleImage source = SampleImage(31, 19, PNG_COLOR_TYPE_RGB_ALPHA, 55);
  CImage image;
  image.width = 31;
  image.height = 19;
  // The image only borrows the samples, so source must outlive it and FreeImage must not be called
  // on it.
  image.pixels = const_cast<uint8_t*>(source.samples.data());
  std::vector<uint8_t> expected = ExpectedRgba(source);
  for (size_t i = 0; i < expected.size(); i += 4) {
    // The masks keep the top five, six and five bits without rescaling: 157 becomes 152 in red or
    // blue and 156 in green.
    expected[i] &= 0xF8;
    expected[i + 1] &= 0xFC;
    expected[i + 2] &= 0xF8;
    expected[i + 3] = 255;  // the file has no alpha
  }
  // Unlike the encoder's loop this one ends at 3, since WritePng refuses filter 4.
  for (int filter = 0; filter <= 3; ++filter) {
    SCOPED_TRACE("filter " + std::to_string(filter));
    const std::string path = "writer_565_filter" + std::to_string(filter) + ".png";
    ASSERT_TRUE(WritePng(path.c_str(), &image, filter));
    const std::vector<uint8_t> png = ReadFile(path.c_str());
    const std::vector<PngChunk> chunks = SplitChunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].data[8], 8);  // bit depth
    EXPECT_EQ(chunks[0].data[9], 2);  // RGB
    std::vector<uint8_t> raw((31 * 3 + 1) * 19);
    ASSERT_TRUE(InflateIdat(png, &raw));
    for (int y = 0; y < 19; ++y) ASSERT_EQ(raw[(31 * 3 + 1) * y], filter);
    std::vector<uint8_t> decoded;
    int w = 0, h = 0;
    ASSERT_TRUE(LibpngDecodeRgba(png.data(), png.size(), &decoded, &w, &h));
    EXPECT_EQ(decoded, expected);
  }

  // Pure white is stored as 248, 252, 248.
  uint8_t white[4] = {255, 255, 255, 255};
  CImage one;
  one.width = one.height = 1;
  one.pixels = white;
  ASSERT_TRUE(WritePng("writer_white.png", &one, 0));
  // One filter byte and three colour bytes. Filter 0 leaves the samples as they are, so the stored
  // colours can be read straight from the inflated row.
  std::vector<uint8_t> raw(4);
  ASSERT_TRUE(InflateIdat(ReadFile("writer_white.png"), &raw));
  EXPECT_EQ(raw, (std::vector<uint8_t>{0, 248, 252, 248}));
}

TEST(PngWriter, RefusesEmptyOrOversizedImagesAndUnknownFilters) {
  uint8_t pixel[4] = {1, 2, 3, 4};
  // Starts with a byte in it, so the first refused call shows that EncodePng empties its output on
  // failure.
  std::vector<uint8_t> png = {1};
  const struct {
    const char* why;
    const uint8_t* pixels;
    int width, height, channels, filter;
  } encoderCases[] = {
      {"no pixels", nullptr, 1, 1, 3, 0},   {"width 0", pixel, 0, 1, 3, 0},
      {"height 0", pixel, 1, 0, 3, 0},      {"negative width", pixel, -4, 1, 3, 0},
      {"width 16385", pixel, 16385, 1, 3, 0}, {"two channels", pixel, 1, 1, 2, 0},
      {"filter 5", pixel, 1, 1, 3, 5},      {"filter -1", pixel, 1, 1, 4, -1},
  };
  // The 16385-wide case points at a buffer of only four bytes, so the refusal has to come before
  // pixels are read.
  for (const auto& c : encoderCases) {
    EXPECT_FALSE(EncodePng(c.pixels, c.width, c.height, c.channels, c.filter, &png)) << c.why;
    EXPECT_TRUE(png.empty()) << c.why;
  }
  CImage image;
  image.pixels = pixel;
  image.width = 1;
  image.height = 0;
  EXPECT_FALSE(WritePng("writer_refused.png", &image, 1));
  // Each call has a single reason to fail: the height is made valid before the filter is made
  // wrong.
  image.height = 1;
  EXPECT_FALSE(WritePng("writer_refused.png", &image, 4));  // the screenshot writer knows 0-3
  EXPECT_FALSE(WritePng("writer_refused.png", nullptr, 1));
  // Image and filter are acceptable here, so the failure comes from the folder that does not
  // exist.
  EXPECT_FALSE(WritePng("no_such_folder/writer.png", &image, 1));
  EXPECT_TRUE(ReadFile("writer_refused.png").empty());
}

TEST(PngWriter, WritesAPictureToLookAt) {
  // A gradient with a checker, written through the lossless encoder into the build folder.
  const int w = 96, h = 64;
  std::vector<uint8_t> rgba(w * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(y * w + x) * 4];
      // Squares are eight pixels wide: (0, 0) gives an even sum and blue 200, (8, 0) gives 1 and
      // blue 40, (8, 8) gives 2 and 200 again.
      const bool check = ((x / 8) + (y / 8)) % 2 == 0;
      // Dividing by w - 1 lets the last column reach 255: x = 95 gives 255, and x = 48 gives 128
      // after truncation.
      p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
      p[2] = check ? 200 : 40;
      p[3] = 255;
    }
  }
  ASSERT_TRUE(WritePngFile("writer_gradient.png", rgba.data(), w, h, 4, 4));
  const std::vector<uint8_t> png = ReadFile("writer_gradient.png");
  std::vector<uint8_t> decoded;
  int dw = 0, dh = 0;
  ASSERT_TRUE(LibpngDecodeRgba(png.data(), png.size(), &decoded, &dw, &dh));
  EXPECT_EQ(decoded, rgba);
}

}  // namespace
