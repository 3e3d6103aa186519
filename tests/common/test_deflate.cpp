#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/deflate.h"
#include "common/deflate_tables.h"
#include "tests/common/sample_data.h"
#include "tests/common/test_bits.h"
#include "tests/common/zlib_oracle.h"

using namespace deflate_format;

namespace {

struct BlockDeleter {
  void operator()(CPackedBlock* b) const { FreePackedBlock(b); }
};
using Packed = std::unique_ptr<CPackedBlock, BlockDeleter>;

Packed Deflate(const std::vector<uint8_t>& in) {
  return Packed(DeflateBuffer(in.empty() ? nullptr : in.data(), static_cast<uint32_t>(in.size())));
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> Repeat(uint8_t b, size_t n) { return std::vector<uint8_t>(n, b); }

// Bytes whose three-byte sequences repeat only 256 positions later, out of the window's
// reach: every byte is a literal.
std::vector<uint8_t> NoRepeats(size_t n, uint8_t step = 7) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * step);
  return v;
}

// A symbol of the expected encoding: a literal byte, or a match (length, distance).
struct Sym {
  int literal;  // -1 for a match
  uint32_t length, distance;
};
Sym L(uint8_t b) { return {b, 0, 0}; }
Sym M(uint32_t length, uint32_t distance) { return {-1, length, distance}; }

// One final fixed-code block holding the symbols.
std::vector<uint8_t> FixedBlock(const std::vector<Sym>& symbols) {
  TestBits b;
  b.Put(1, 1);
  b.Put(1, 2);
  for (const Sym& s : symbols) {
    if (s.literal >= 0) {
      b.PutFixedLiteral(static_cast<uint32_t>(s.literal));
      continue;
    }
    int l = 27;  // the longest match, 257, is below the last base 258
    while (kLengthBase[l] > s.length) --l;
    int d = 29;
    while (kDistanceBase[d] > s.distance) --d;
    b.PutFixedLiteral(257 + l);
    b.Put(s.length - kLengthBase[l], kLengthExtra[l]);
    b.PutCode(d, 5);
    b.Put(s.distance - kDistanceBase[d], kDistanceExtra[d]);
  }
  b.PutFixedLiteral(256);
  return b.Bytes();
}

std::vector<Sym> Literals(const std::vector<uint8_t>& bytes) {
  std::vector<Sym> s;
  for (uint8_t b : bytes) s.push_back(L(b));
  return s;
}

}  // namespace

TEST(Deflate, OutputInflatesInZlibToTheInput) {
  std::vector<std::vector<uint8_t>> inputs = {
      {}, {7}, Bytes("ab"), Bytes("abc"), Bytes("abcd"), Bytes("aaaaa"),
      Repeat('a', 10), Repeat(0, 600), Repeat(0xFF, 100000),
      RandomData(10000, 1), TextLikeData(200000, 2), BinaryLikeData(100000, 3), SkewedData(80000, 4),
      NoRepeats(1024), NoRepeats(1025)};
  for (const std::vector<uint8_t>& in : inputs) {
    Packed p = Deflate(in);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->filter, 0u);
    EXPECT_EQ(p->unpackedSize, in.size());
    std::vector<uint8_t> out(in.size());
    EXPECT_TRUE(ZlibInflateRaw(p->data, p->packedSize, &out)) << in.size();
    EXPECT_TRUE(out == in) << in.size();
  }
}

TEST(Deflate, EncodesTheExpectedSymbols) {
  std::vector<uint8_t> farRepeat = {'X', 'Y', 'Z'};  // its only earlier occurrence lies 300 back
  for (uint8_t b : NoRepeats(297, 11)) farRepeat.push_back(b);
  farRepeat.insert(farRepeat.end(), {'X', 'Y', 'Z', 'X'});
  struct Case {
    const char* why;
    std::vector<uint8_t> in;
    std::vector<Sym> expected;
  };
  const Case cases[] = {
      {"empty input: one empty final block", {}, {}},
      {"one byte", {'q'}, {L('q')}},
      {"two bytes", Bytes("qr"), Literals(Bytes("qr"))},
      {"three bytes", Bytes("qqq"), Literals(Bytes("qqq"))},
      {"ten equal bytes", Repeat('a', 10), {L('a'), L('a'), L('a'), L('a'), L('a'), M(4, 1), L('a')}},
      {"positions 0 to 4 are literals", Bytes("abababababab"), {L('a'), L('b'), L('a'), L('b'), L('a'), M(6, 2), L('b')}},
      {"a run: matches of at most 257",
       Repeat('r', 600),
       {L('r'), L('r'), L('r'), L('r'), L('r'), M(257, 1), M(257, 1), M(80, 1), L('r')}},
      {"no match beyond 255 bytes back", farRepeat, Literals(farRepeat)},
      {"the first match found, the nearest", Bytes("abcdeXabcYabcab"),
       [] {
         std::vector<Sym> s = Literals(Bytes("abcdeXabcY"));
         s.push_back(M(3, 4));  // "abc" 4 back, not 10 back
         for (uint8_t b : Bytes("ab")) s.push_back(L(b));
         return s;
       }()},
  };
  for (const Case& c : cases) {
    Packed p = Deflate(c.in);
    ASSERT_TRUE(p) << c.why;
    const std::vector<uint8_t> expected = FixedBlock(c.expected);
    EXPECT_EQ(std::vector<uint8_t>(p->data, p->data + p->packedSize), expected) << c.why;
  }
}

TEST(Deflate, BlocksHoldAtMost1024Symbols) {
  struct Case {
    std::vector<uint8_t> in;
    std::vector<size_t> blockOutputs;  // bytes each block produces
  };
  const Case cases[] = {
      {NoRepeats(1024), {1024}},
      {NoRepeats(1025), {1024, 1}},
      {NoRepeats(2048), {1024, 1024}},
      {NoRepeats(2049), {1024, 1024, 1}},
  };
  for (const Case& c : cases) {
    Packed p = Deflate(c.in);
    ASSERT_TRUE(p);
    EXPECT_EQ(ZlibBlockSizes(p->data, p->packedSize, c.in.size()), c.blockOutputs) << c.in.size();
  }
}

TEST(Deflate, RoundTripThroughOurDecoder) {
  for (const std::vector<uint8_t>& in : {TextLikeData(300000, 5), BinaryLikeData(70000, 6), Repeat('z', 5000)}) {
    Packed p = Deflate(in);
    ASSERT_TRUE(p);
    std::vector<uint8_t> out(in.size());
    InflateSetExpectedSize(static_cast<uint32_t>(in.size()));
    InflateResetPool();
    EXPECT_EQ(InflateRaw(p->data, p->packedSize, out.data()), in.size());
    InflateResetPool();
    EXPECT_TRUE(out == in);
  }
}
