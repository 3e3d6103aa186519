// The fixed tables of the DEFLATE format shared by the decoder and the encoder:
// base values and extra-bit counts of the length symbols 257-285 and distance symbols 0-29.
#pragma once

#include <cstdint>

namespace deflate_format {

constexpr int kLengthSymbols = 29;    // symbols 257..285
constexpr int kDistanceSymbols = 30;  // symbols 0..29
constexpr int kEndOfBlock = 256;

constexpr uint16_t kLengthBase[kLengthSymbols] = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23,  27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[kLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

constexpr uint16_t kDistanceBase[kDistanceSymbols] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[kDistanceSymbols] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Each byte value with its bits in reverse order.
struct ReversedBytes {
  uint8_t byte[256] = {};
  constexpr ReversedBytes() {
    for (int i = 0; i < 256; ++i)
      for (int b = 0; b < 8; ++b)
        if (i & (1 << b)) byte[i] |= static_cast<uint8_t>(0x80 >> b);
  }
};
inline constexpr ReversedBytes kReversedBytes{};

// The low `length` bits (at most 16) of code in reverse order: Huffman codes travel first bit
// first.
inline uint32_t ReverseBits(uint32_t code, unsigned length) {
  const uint32_t reversed = static_cast<uint32_t>(kReversedBytes.byte[code & 0xff]) << 8 | kReversedBytes.byte[(code >> 8) & 0xff];
  return reversed >> (16 - length);
}

}  // namespace deflate_format
