// Hand-built DEFLATE streams for the codec's tests: a bit writer, canonical codes, and the
// fixed codes, written from RFC 1951 independently of the codec.
#pragma once

#include <cstdint>
#include <vector>

class TestBits {
 public:
  // value's low `count` bits, lowest first (header fields and extra bits).
  void Put(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) PutBit((value >> i) & 1);
  }
  // A Huffman code: highest of its `length` bits first.
  void PutCode(uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) PutBit((code >> i) & 1);
  }
  void PutFixedLiteral(uint32_t symbol) {
    if (symbol < 144) PutCode(0x30 + symbol, 8);
    else if (symbol < 256) PutCode(0x190 + symbol - 144, 9);
    else if (symbol < 280) PutCode(symbol - 256, 7);
    else PutCode(0xC0 + symbol - 280, 8);
  }
  void AlignToByte() {
    while (bits_ % 8) PutBit(0);
  }
  void PutByte(uint8_t b) { Put(b, 8); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t BitCount() const { return bits_; }

 private:
  void PutBit(uint32_t bit) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<uint8_t>(bit << (bits_ % 8));
    ++bits_;
  }
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

// The canonical codes of a list of code lengths (RFC 1951, 3.2.2); 0 for absent symbols.
inline std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  uint32_t count[16] = {};
  for (uint8_t l : lengths) ++count[l];
  count[0] = 0;
  uint32_t next[16] = {};
  uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

// A dynamic block header whose code-length code gives every length 0-15 a 4-bit code (and
// no repeat codes), followed by the literal/length and distance code lengths one by one.
// Returns the literal/length and distance codes for writing the block's symbols.
struct DynamicCodes {
  std::vector<uint8_t> litLengths, distLengths;
  std::vector<uint32_t> lit, dist;
};

inline DynamicCodes PutDynamicHeader(TestBits* bits, bool final, const std::vector<uint8_t>& litLengths,
                                     const std::vector<uint8_t>& distLengths) {
  static const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  bits->Put(final ? 1 : 0, 1);
  bits->Put(2, 2);
  bits->Put(static_cast<uint32_t>(litLengths.size() - 257), 5);
  bits->Put(static_cast<uint32_t>(distLengths.size() - 1), 5);
  bits->Put(19 - 4, 4);
  for (uint8_t symbol : kOrder) bits->Put(symbol < 16 ? 4 : 0, 3);
  for (uint8_t l : litLengths) bits->PutCode(l, 4);  // length l has the 4-bit code l
  for (uint8_t l : distLengths) bits->PutCode(l, 4);
  return {litLengths, distLengths, CanonicalCodes(litLengths), CanonicalCodes(distLengths)};
}
