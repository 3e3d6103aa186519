#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/deflate.h"
#include "tests/common/sample_data.h"
#include "tests/common/zlib_oracle.h"

namespace {

// Unpacks bytes that zlib packed, with a filter.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& decoded, uint32_t filter) {
  std::vector<uint8_t> packed = ZlibDeflateRaw(decoded, 6);
  CPackedBlock block;
  block.filter = filter;
  block.packedSize = static_cast<uint32_t>(packed.size());
  block.unpackedSize = static_cast<uint32_t>(decoded.size());
  block.data = packed.data();
  std::unique_ptr<uint8_t[]> out(UnpackChunk(&block));
  if (!out) return {};
  return std::vector<uint8_t>(out.get(), out.get() + decoded.size());
}

}  // namespace

TEST(PackedRecord, FiltersAreUndone) {
  struct Case {
    const char* why;
    uint32_t filter;
    std::vector<uint8_t> decoded, result;
  };
  const Case cases[] = {
      {"none", 0, {9, 8, 7}, {9, 8, 7}},
      {"delta 1", 2, {1, 1, 1}, {1, 2, 3}},
      {"delta 1 wraps", 2, {200, 100}, {200, 44}},
      {"de-interleave and delta 2", 1, {1, 2, 3, 4}, {1, 3, 3, 7}},
      {"odd size: the last byte keeps its place", 1, {1, 2, 3, 4, 5}, {1, 3, 3, 7, 8}},
      {"one byte under filter 1", 1, {5}, {5}},
      {"delta 4", 3, {1, 2, 3, 4, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 2, 3, 4, 5, 3}},
      {"delta 3", 4, {1, 2, 3, 1, 1, 1, 1}, {1, 2, 3, 2, 3, 4, 3}},
      {"shorter than the stride", 3, {6, 7}, {6, 7}},
      {"unknown filters act as none", 5, {1, 1, 1}, {1, 1, 1}},
      {"unknown filters act as none", 0xFFFFFFFFu, {4, 4}, {4, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(Unpack(c.decoded, c.filter), c.result) << c.why;
}

TEST(PackedRecord, EncoderOutputUnpacks) {
  const std::vector<uint8_t> data = BinaryLikeData(40000, 1);
  CPackedBlock* block = DeflateBuffer(data.data(), static_cast<uint32_t>(data.size()));
  ASSERT_TRUE(block);
  std::unique_ptr<uint8_t[]> out(UnpackChunk(block));
  ASSERT_TRUE(out);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.get()));
  FreePackedBlock(block);
  FreePackedBlock(nullptr);
}

TEST(PackedRecord, BadRecordsGiveNullOrZeros) {
  std::vector<uint8_t> packed = ZlibDeflateRaw(TextLikeData(1000, 2), 6);
  CPackedBlock block;
  block.packedSize = static_cast<uint32_t>(packed.size());
  block.unpackedSize = 1000;
  EXPECT_EQ(UnpackChunk(nullptr), nullptr);
  EXPECT_EQ(UnpackChunk(&block), nullptr);  // no data
  block.data = packed.data();
  block.unpackedSize = 0;
  EXPECT_EQ(UnpackChunk(&block), nullptr);
  block.unpackedSize = kMaxUnpackedSize + 1;
  EXPECT_EQ(UnpackChunk(&block), nullptr);
  block.packedSize = 0;
  block.unpackedSize = 1000;
  EXPECT_EQ(UnpackChunk(&block), nullptr);
  // A size larger than the data decodes to: the rest reads as 0.
  block.packedSize = static_cast<uint32_t>(packed.size());
  block.unpackedSize = 3000;
  std::unique_ptr<uint8_t[]> out(UnpackChunk(&block));
  ASSERT_TRUE(out);
  for (int i = 1000; i < 3000; ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(PackedRecord, StoredSizesAreBoundedByTheFile) {
  const uint8_t sizes[8] = {0x10, 0, 0, 0, 0x20, 0, 0, 0};  // 16, then 32
  struct Case {
    const char* why;
    size_t length;
    PackedSizeOrder order;
    uint64_t available;
    bool ok;
    uint32_t packed, unpacked;
  };
  const Case cases[] = {
      {"model file: packed size first", 8, PackedSizeOrder::kPackedFirst, 16, true, 16, 32},
      {"script file: unpacked size first", 8, PackedSizeOrder::kUnpackedFirst, 32, true, 32, 16},
      {"packed size beyond the file", 8, PackedSizeOrder::kPackedFirst, 15, false, 0, 0},
      {"packed size beyond the file", 8, PackedSizeOrder::kUnpackedFirst, 31, false, 0, 0},
      {"sizes cut short", 7, PackedSizeOrder::kPackedFirst, 100, false, 0, 0},
  };
  for (const Case& c : cases) {
    CPackedBlock block;
    EXPECT_EQ(ReadPackedSizes(sizes, c.length, c.order, c.available, &block), c.ok) << c.why;
    EXPECT_EQ(block.packedSize, c.packed) << c.why;
    EXPECT_EQ(block.unpackedSize, c.unpacked) << c.why;
  }
  // An unpacked size above the cap, in either order.
  const uint8_t huge[8] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  CPackedBlock block;
  EXPECT_FALSE(ReadPackedSizes(huge, 8, PackedSizeOrder::kPackedFirst, 100, &block));
  const uint8_t hugeFirst[8] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
  EXPECT_FALSE(ReadPackedSizes(hugeFirst, 8, PackedSizeOrder::kUnpackedFirst, 100, &block));
  const uint8_t empty[8] = {};
  EXPECT_TRUE(ReadPackedSizes(empty, 8, PackedSizeOrder::kPackedFirst, 0, &block));
  EXPECT_EQ(block.packedSize, 0u);
}
