// Row filters: what FilterRow makes, UnfilterRow undoes, for every pixel size the reader uses,
// every type, row lengths around the vector widths, and a row moved down its buffer as it is
// unfiltered (the reader's RGBA layout). The reader tests check the same kernels against libpng.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "lib3d/image/png_filters.h"

namespace {

TEST(PngFilters, UnfilterUndoesFilterForEverySizeTypeAndLayout) {
  std::mt19937 random(31);
  for (const int bpp : {1, 3, 4}) {
    for (int type = 0; type <= 4; ++type) {
      for (const size_t pixels : {1, 2, 5, 6, 7, 16, 17, 33}) {
        for (const size_t shift : {0, 1, 3, 4, 9}) {  // 0: separate buffers
          const size_t n = pixels * bpp;
          std::vector<uint8_t> prior(n), row(n), filtered(n);
          for (uint8_t& b : prior) b = static_cast<uint8_t>(random());
          for (uint8_t& b : row) b = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
          FilterRow(type, row.data(), prior.data(), n, bpp, filtered.data());
          std::vector<uint8_t> buffer(n + shift + 8, 0xEE);
          std::copy(filtered.begin(), filtered.end(), buffer.begin() + shift + 4);
          std::vector<uint8_t> separate(n + 8, 0xEE);
          uint8_t* dst = shift ? buffer.data() + 4 : separate.data() + 4;
          UnfilterRow(type, buffer.data() + shift + 4, dst, prior.data(), n, bpp);
          SCOPED_TRACE("bpp " + std::to_string(bpp) + ", type " + std::to_string(type) + ", " +
                       std::to_string(pixels) + " pixels, shift " + std::to_string(shift));
          ASSERT_EQ(std::vector<uint8_t>(dst, dst + n), row);
          // Nothing is written outside the row.
          const std::vector<uint8_t>& around = shift ? buffer : separate;
          for (int i = 0; i < 4; ++i) ASSERT_EQ(around[i], 0xEE);
          if (!shift) {
            for (size_t i = n + 4; i < separate.size(); ++i) ASSERT_EQ(separate[i], 0xEE);
          }
        }
      }
    }
  }
}

TEST(PngFilters, FirstRowAndFirstPixelSeeZeros) {
  // Against a zero row above, Up is None, Paeth is Sub, Average halves the left pixel.
  const std::vector<uint8_t> zero(6, 0);
  const std::vector<uint8_t> raw = {10, 20, 30, 1, 2, 3};
  const struct {
    int type;
    std::vector<uint8_t> expected;
  } cases[] = {{0, {10, 20, 30, 1, 2, 3}},
               {1, {10, 20, 30, 11, 22, 33}},
               {2, {10, 20, 30, 1, 2, 3}},
               {3, {10, 20, 30, 6, 12, 18}},
               {4, {10, 20, 30, 11, 22, 33}},
               {200, {10, 20, 30, 11, 22, 33}}};  // above 4: Paeth
  for (const auto& c : cases) {
    std::vector<uint8_t> out(6);
    UnfilterRow(c.type, raw.data(), out.data(), zero.data(), 6, 3);
    EXPECT_EQ(out, c.expected) << "type " << c.type;
  }
}

}  // namespace
