// Adler-32 (RFC 1950), the checksum that ends a zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a checksum over n more bytes; a new checksum starts from 1.
uint32_t Adler32Update(uint32_t adler, const uint8_t* data, size_t n);

inline uint32_t Adler32(const uint8_t* data, size_t n) { return Adler32Update(1, data, n); }
