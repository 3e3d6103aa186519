// CRC-32 as PNG chunks carry it: reflected polynomial 0xEDB88320, start value all ones,
// result inverted.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a CRC over n more bytes: start with crc = 0, feed the result back in for the next
// piece. Crc32Update(Crc32Update(0, a), b) equals the CRC of a followed by b.
uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t n);

inline uint32_t Crc32(const uint8_t* data, size_t n) { return Crc32Update(0, data, n); }
