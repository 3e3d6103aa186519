// CRC-32 and Adler-32 against zlib's, over lengths around the Adler-32 modulo run and in pieces.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "lib3d/image/adler32.h"
#include "lib3d/image/crc32.h"

namespace {

TEST(Checksums, MatchZlibWholeAndInPieces) {
  std::mt19937 random(77);
  const size_t lengths[] = {0, 1, 3, 4, 255, 5551, 5552, 5553, 11104, 100003};
  for (const size_t length : lengths) {
    for (const int fill : {-1, 0xFF, 0x00}) {  // -1: random bytes; 0xFF: Adler's worst case
      std::vector<uint8_t> data(length);
      for (uint8_t& b : data) b = static_cast<uint8_t>(fill < 0 ? random() : fill);
      SCOPED_TRACE("length " + std::to_string(length) + ", fill " + std::to_string(fill));
      const uint32_t zlibCrc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(length)));
      const uint32_t zlibAdler = static_cast<uint32_t>(adler32(1, data.data(), static_cast<uInt>(length)));
      EXPECT_EQ(Crc32(data.data(), length), zlibCrc);
      EXPECT_EQ(Adler32(data.data(), length), zlibAdler);
      const size_t cut = length / 3;
      EXPECT_EQ(Crc32Update(Crc32(data.data(), cut), data.data() + cut, length - cut), zlibCrc);
      EXPECT_EQ(Adler32Update(Adler32(data.data(), cut), data.data() + cut, length - cut), zlibAdler);
    }
  }
  // The CRC every IEND chunk carries.
  const uint8_t iend[4] = {'I', 'E', 'N', 'D'};
  EXPECT_EQ(Crc32(iend, 4), 0xAE426082u);
}

}  // namespace
