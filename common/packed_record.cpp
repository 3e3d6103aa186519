// Packed records: unpacking with the byte filters undone, freeing, and the stored sizes.
#include <memory>
#include <new>

#include "common/deflate.h"

namespace {

// R[i] = A[i] + R[i - stride] (mod 256), in place; the first stride bytes stay.
void UndoDelta(uint8_t* bytes, uint32_t n, uint32_t stride) {
  for (uint32_t i = stride; i < n; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + bytes[i - stride]);
}

uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint8_t* UnpackChunk(const CPackedBlock* block) {
  if (!block || !block->data || block->packedSize == 0 || block->unpackedSize == 0 ||
      block->unpackedSize > kMaxUnpackedSize)
    return nullptr;
  const uint32_t n = block->unpackedSize;
  std::unique_ptr<uint8_t[]> decoded(new (std::nothrow) uint8_t[n]);
  if (!decoded) return nullptr;
  InflateSetExpectedSize(n);
  InflateResetPool();
  InflateRaw(block->data, block->packedSize, decoded.get());
  InflateResetPool();
  switch (block->filter) {
    case 1: {
      // The even-position bytes come first, then the odd ones; with an odd size the last
      // byte has no place in either half and keeps its own.
      uint8_t* result = new (std::nothrow) uint8_t[n];
      if (!result) return nullptr;
      const uint32_t half = n / 2;
      for (uint32_t i = 0; i < half; ++i) {
        result[2 * i] = decoded[i];
        result[2 * i + 1] = decoded[half + i];
      }
      if (n & 1) result[n - 1] = decoded[n - 1];
      UndoDelta(result, n, 2);
      return result;
    }
    case 2: UndoDelta(decoded.get(), n, 1); break;
    case 3: UndoDelta(decoded.get(), n, 4); break;
    case 4: UndoDelta(decoded.get(), n, 3); break;
    default: break;  // 0, and unknown filters, leave the bytes as decoded
  }
  return decoded.release();
}

void FreePackedBlock(CPackedBlock* block) {
  if (!block) return;
  delete[] block->data;
  delete block;
}

bool ReadPackedSizes(const uint8_t* bytes, size_t length, PackedSizeOrder order, uint64_t payloadAvailable,
                     CPackedBlock* block) {
  if (!bytes || !block || length < 8) return false;
  const uint32_t first = ReadLE32(bytes);
  const uint32_t second = ReadLE32(bytes + 4);
  const uint32_t packed = order == PackedSizeOrder::kPackedFirst ? first : second;
  const uint32_t unpacked = order == PackedSizeOrder::kPackedFirst ? second : first;
  if (packed > payloadAvailable || unpacked > kMaxUnpackedSize) return false;
  block->packedSize = packed;
  block->unpackedSize = unpacked;
  return true;
}
