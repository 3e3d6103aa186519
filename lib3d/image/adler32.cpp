// Adler-32 with the modulo taken once per run of bytes that cannot overflow 32 bits.
#include "lib3d/image/adler32.h"

namespace {

constexpr uint32_t kBase = 65521;
// The longest run for which b stays below 2^32 before the modulo (zlib's NMAX).
constexpr size_t kRun = 5552;

}  // namespace

uint32_t Adler32Update(uint32_t adler, const uint8_t* data, size_t n) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (n > 0) {
    const size_t run = n < kRun ? n : kRun;
    for (size_t i = 0; i < run; ++i) {
      a += data[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
    data += run;
    n -= run;
  }
  return b << 16 | a;
}
