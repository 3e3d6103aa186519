// The DEFLATE decoder and the packed-record readers on arbitrary bytes. The first two bytes
// choose the expected size E; the output buffers hold exactly what each call may write, so
// the sanitizers catch any write past them. Where zlib decodes the data whole within E bytes,
// the decoder must give the same bytes.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/deflate.h"

namespace {
// The raw stream decoded by zlib up to its final block; false when zlib refuses it or it needs
// more than room bytes.
bool ZlibInflateRaw(const uint8_t* in, size_t inLength, size_t room, std::vector<uint8_t>* out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  out->assign(room + 1, 0);
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(inLength);
  z.next_out = out->data();
  z.avail_out = static_cast<uInt>(out->size());
  const int result = inflate(&z, Z_FINISH);
  out->resize(z.total_out);
  inflateEnd(&z);
  return result == Z_STREAM_END && out->size() <= room;
}

// Records larger than this are skipped: a valid but huge size only costs memory and time.
constexpr uint32_t kLargestTried = 1u << 20;

void TryRecord(const uint8_t* data, size_t size, PackedSizeOrder order, uint32_t filter) {
  CPackedBlock block;
  if (!ReadPackedSizes(data, size, order, size >= 8 ? size - 8 : 0, &block)) return;
  if (block.unpackedSize > kLargestTried) return;
  std::vector<uint8_t> packed(data + 8, data + 8 + block.packedSize);
  block.filter = filter;
  block.data = packed.empty() ? nullptr : packed.data();
  delete[] UnpackChunk(&block);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t expected = static_cast<uint32_t>(data[0] | data[1] << 8);
  data += 2;
  size -= 2;

  InflateSetExpectedSize(expected);
  std::vector<uint8_t> out(expected);
  InflateResetPool();
  const uint32_t raw = InflateRaw(data, size, out.data());
  if (raw > expected) __builtin_trap();
  std::vector<uint8_t> oracle;
  if (ZlibInflateRaw(data, size, expected, &oracle) &&
      (raw != oracle.size() || (raw && std::memcmp(out.data(), oracle.data(), raw) != 0)))
    __builtin_trap();
  const uint32_t stream = InflateStream(data, size, out.data());
  if (stream > expected) __builtin_trap();
  InflateResetPool();

  TryRecord(data, size, PackedSizeOrder::kPackedFirst, expected % 6);
  TryRecord(data, size, PackedSizeOrder::kUnpackedFirst, (expected >> 8) % 6);
  return 0;
}
