// libdeflate as a second reference decoder of the tests and benchmarks (never linked into the
// product).
#pragma once

#include <libdeflate.h>

#include <cstdint>
#include <vector>

// Decodes raw DEFLATE data into out; true when the stream ends cleanly with exactly out's size.
inline bool LibdeflateInflateRaw(libdeflate_decompressor* d, const uint8_t* in, size_t inLength,
                                 std::vector<uint8_t>* out) {
  size_t produced = 0;
  return libdeflate_deflate_decompress(d, in, inLength, out->data(), out->size(), &produced) ==
             LIBDEFLATE_SUCCESS &&
         produced == out->size();
}

// The same with a decompressor of its own.
inline bool LibdeflateInflateRaw(const uint8_t* in, size_t inLength, std::vector<uint8_t>* out) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const bool ok = d && LibdeflateInflateRaw(d, in, inLength, out);
  libdeflate_free_decompressor(d);
  return ok;
}
