#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/deflate.h"
#include "tests/common/libdeflate_oracle.h"
#include "tests/common/sample_data.h"
#include "tests/common/test_bits.h"
#include "tests/common/zlib_oracle.h"

namespace {

struct Decoded {
  uint32_t produced;
  std::vector<uint8_t> out;  // exactly E bytes, so that a write past E is an overflow
};

// Decodes from an input buffer of exactly inLength bytes (a read past it is an overflow).
Decoded Inflate(const std::vector<uint8_t>& in, uint32_t expected) {
  std::vector<uint8_t> input(in);
  input.shrink_to_fit();
  Decoded d{0, std::vector<uint8_t>(expected, 0xA5)};
  InflateSetExpectedSize(expected);
  InflateResetPool();
  d.produced = InflateRaw(input.empty() ? nullptr : input.data(), input.size(), d.out.data());
  InflateResetPool();
  return d;
}

bool ZeroFrom(const std::vector<uint8_t>& out, size_t from) {
  for (size_t i = from; i < out.size(); ++i)
    if (out[i] != 0) return false;
  return true;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

struct Sample {
  const char* name;
  std::vector<uint8_t> data;
};

std::vector<Sample> Samples() {
  return {
      {"empty", {}},
      {"one byte", {42}},
      {"text", TextLikeData(200000, 1)},
      {"binary", BinaryLikeData(150000, 2)},
      {"random", RandomData(70000, 3)},       // stored blocks at level 0, plain Huffman above
      {"skewed", SkewedData(120000, 4)},      // codes of up to 15 bits: second-level tables
      {"run", std::vector<uint8_t>(100000, 'x')},
  };
}

}  // namespace

TEST(Inflate, DecodesZlibRawStreamsAtEveryLevelAndStrategy) {
  struct Setting {
    int level, strategy;
    size_t flushEvery;
  };
  const Setting settings[] = {
      {0, Z_DEFAULT_STRATEGY, 0}, {1, Z_DEFAULT_STRATEGY, 0}, {6, Z_DEFAULT_STRATEGY, 0},
      {9, Z_DEFAULT_STRATEGY, 0}, {6, Z_FIXED, 0},            {6, Z_HUFFMAN_ONLY, 0},
      {6, Z_RLE, 0},              {6, Z_FILTERED, 0},
      {6, Z_DEFAULT_STRATEGY, 7777},  // sync flushes: empty stored blocks between blocks
  };
  for (const Sample& sample : Samples()) {
    for (const Setting& s : settings) {
      const std::vector<uint8_t> packed = ZlibDeflateRaw(sample.data, s.level, s.strategy, s.flushEvery);
      ASSERT_FALSE(packed.empty());
      const Decoded d = Inflate(packed, static_cast<uint32_t>(sample.data.size()));
      EXPECT_EQ(d.produced, sample.data.size()) << sample.name << " level " << s.level << " strategy " << s.strategy;
      EXPECT_TRUE(d.out == sample.data) << sample.name << " level " << s.level << " strategy " << s.strategy;
    }
  }
}

// libdeflate's compressor chooses its blocks, codes and matches otherwise than zlib's (its top
// levels parse near-optimally, with long codes and long matches).
TEST(Inflate, DecodesLibdeflateStreamsAtEveryLevel) {
  for (const Sample& sample : Samples()) {
    for (int level = 0; level <= 12; ++level) {
      libdeflate_compressor* c = libdeflate_alloc_compressor(level);
      ASSERT_NE(c, nullptr);
      std::vector<uint8_t> packed(libdeflate_deflate_compress_bound(c, sample.data.size()));
      packed.resize(libdeflate_deflate_compress(c, sample.data.data(), sample.data.size(), packed.data(), packed.size()));
      libdeflate_free_compressor(c);
      ASSERT_FALSE(packed.empty());
      const Decoded d = Inflate(packed, static_cast<uint32_t>(sample.data.size()));
      EXPECT_EQ(d.produced, sample.data.size()) << sample.name << " level " << level;
      EXPECT_TRUE(d.out == sample.data) << sample.name << " level " << level;
    }
  }
}

// Streams with a few bits flipped: whatever libdeflate decodes whole, we decode to the same bytes.
TEST(Inflate, AgreesWithLibdeflateOnDamagedStreams) {
  libdeflate_decompressor* oracle = libdeflate_alloc_decompressor();
  ASSERT_NE(oracle, nullptr);
  std::mt19937 random(21);
  int decodedWhole = 0;
  for (const Sample& sample : Samples()) {
    if (sample.data.size() < 1000) continue;
    for (int level : {1, 6, 9}) {
      const std::vector<uint8_t> packed = ZlibDeflateRaw(sample.data, level);
      for (int trial = 0; trial < 150; ++trial) {
        std::vector<uint8_t> damaged = packed;
        for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
          damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        std::vector<uint8_t> theirs(sample.data.size() * 2 + 1000);
        size_t produced = 0;
        if (libdeflate_deflate_decompress(oracle, damaged.data(), damaged.size(), theirs.data(), theirs.size(),
                                          &produced) != LIBDEFLATE_SUCCESS || produced == 0)
          continue;
        ++decodedWhole;
        theirs.resize(produced);
        const Decoded d = Inflate(damaged, static_cast<uint32_t>(produced));
        ASSERT_EQ(d.produced, produced) << sample.name << " level " << level << " trial " << trial;
        ASSERT_TRUE(d.out == theirs) << sample.name << " level " << level << " trial " << trial;
      }
    }
  }
  libdeflate_free_decompressor(oracle);
  EXPECT_GT(decodedWhole, 20);  // enough damaged streams still decode to make the comparison
}

TEST(Inflate, StreamReaderSkipsTheHeaderAndIgnoresTheTrailer) {
  const std::vector<uint8_t> data = TextLikeData(50000, 5);
  std::vector<uint8_t> z(compressBound(data.size()));
  uLongf zLength = z.size();
  ASSERT_EQ(compress(z.data(), &zLength, data.data(), data.size()), Z_OK);
  z.resize(zLength);
  std::vector<uint8_t> noTrailer(z.begin(), z.end() - 4);
  noTrailer[0] = noTrailer[1] = 0xFF;  // any two header bytes
  for (const std::vector<uint8_t>* stream : {&z, &noTrailer}) {
    std::vector<uint8_t> in(*stream);
    std::vector<uint8_t> out(data.size());
    InflateSetExpectedSize(static_cast<uint32_t>(data.size()));
    EXPECT_EQ(InflateStream(in.data(), in.size(), out.data()), data.size());
    EXPECT_TRUE(out == data);
  }
  // Shorter than a header: nothing produced, the output zero-filled.
  std::vector<uint8_t> out(8, 0xA5);
  InflateSetExpectedSize(8);
  const uint8_t one = 0x78;
  EXPECT_EQ(InflateStream(&one, 1, out.data()), 0u);
  EXPECT_TRUE(ZeroFrom(out, 0));
}

TEST(Inflate, ExpectedSizeCutsTheOutputAnywhere) {
  // Literals, long matches and a stored block, each cut at every size.
  const std::vector<uint8_t> text = Bytes("abcabcabcabcabcabc, the quick brown fox, abcabcabcabcabc!");
  std::vector<uint8_t> data = text;
  data.insert(data.end(), 300, 'z');
  for (int level : {0, 6}) {
    const std::vector<uint8_t> packed = ZlibDeflateRaw(data, level);
    for (uint32_t e = 0; e <= data.size(); ++e) {
      const Decoded d = Inflate(packed, e);
      ASSERT_EQ(d.produced, e) << "level " << level;
      ASSERT_TRUE(std::equal(d.out.begin(), d.out.end(), data.begin())) << "E " << e;
    }
  }
  // A larger stream cut inside the fast loop's range.
  const std::vector<uint8_t> big = TextLikeData(100000, 6);
  const std::vector<uint8_t> packed = ZlibDeflateRaw(big, 6);
  for (uint32_t e : {1000u, 4097u, 65536u, 99999u}) {
    const Decoded d = Inflate(packed, e);
    ASSERT_EQ(d.produced, e);
    ASSERT_TRUE(std::equal(d.out.begin(), d.out.end(), big.begin()));
  }
}

TEST(Inflate, OutputTheStreamDoesNotProduceIsZero) {
  const std::vector<uint8_t> data = Bytes("short content");
  const Decoded d = Inflate(ZlibDeflateRaw(data, 6), 100);
  EXPECT_EQ(d.produced, data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), d.out.begin()));
  EXPECT_TRUE(ZeroFrom(d.out, data.size()));
}

TEST(Inflate, StoredBlockIgnoresNlen) {
  const std::vector<uint8_t> stream = {0x01, 0x03, 0x00, 0x12, 0x34, 'a', 'b', 'c'};
  const Decoded d = Inflate(stream, 3);
  EXPECT_EQ(d.produced, 3u);
  EXPECT_EQ(std::string(d.out.begin(), d.out.end()), "abc");
}

TEST(Inflate, InvalidStreamsStopAtTheFaultAndKeepWhatCameBefore) {
  struct Case {
    const char* why;
    std::vector<uint8_t> stream;
    std::string before;  // what is output before the fault
  };
  std::vector<Case> cases;
  {
    TestBits b;  // block type 3
    b.Put(1, 1);
    b.Put(3, 2);
    cases.push_back({"block type 3", b.Bytes(), ""});
  }
  {
    TestBits b;  // fixed block: 'a', then a match reaching before the start
    b.Put(1, 1);
    b.Put(1, 2);
    b.PutFixedLiteral('a');
    b.PutFixedLiteral(257);  // length 3
    b.PutCode(1, 5);         // distance 2
    b.PutFixedLiteral(256);
    cases.push_back({"distance before the start", b.Bytes(), "a"});
  }
  {
    TestBits b;  // fixed block: symbol 286 does not exist
    b.Put(1, 1);
    b.Put(1, 2);
    b.PutFixedLiteral('q');
    b.PutFixedLiteral(286);
    cases.push_back({"literal/length symbol 286", b.Bytes(), "q"});
  }
  {
    TestBits b;  // fixed block: distance symbol 30 does not exist
    b.Put(1, 1);
    b.Put(1, 2);
    b.PutFixedLiteral('q');
    b.PutFixedLiteral('r');
    b.PutFixedLiteral(257);
    b.PutCode(30, 5);
    cases.push_back({"distance symbol 30", b.Bytes(), "qr"});
  }
  // Dynamic blocks with 288 literal/length and 32 distance codes (HLIT 31, HDIST 31): every
  // symbol has a code, and the ones that do not exist stop the decoding when used.
  const std::vector<uint8_t> lit288(288, 9), dist32(32, 5);  // 288 codes of 9 bits: incomplete
  for (uint32_t bad : {30u, 31u}) {
    TestBits b;
    DynamicCodes c = PutDynamicHeader(&b, true, lit288, dist32);
    b.PutCode(c.lit['x'], 9);
    b.PutCode(c.lit[257], 9);  // length 3
    b.PutCode(c.dist[0], 5);   // distance 1: "xxx"
    b.PutCode(c.lit[257], 9);
    b.PutCode(c.dist[bad], 5);
    cases.push_back({"HDIST 31, distance symbol 30 or 31", b.Bytes(), "xxxx"});
  }
  {
    TestBits b;
    DynamicCodes c = PutDynamicHeader(&b, true, lit288, dist32);
    b.PutCode(c.lit['y'], 9);
    b.PutCode(c.lit[287], 9);
    cases.push_back({"HLIT 31, symbol 287", b.Bytes(), "y"});
  }
  // Code-length codes for the next two cases: 0 "0", 16 "10", 17 "110", 18 "111".
  auto putPrecode = [](TestBits* b) {
    b->Put(1, 1);
    b->Put(2, 2);
    b->Put(0, 5);  // 257 literal/length codes
    b->Put(0, 5);  // 1 distance code
    b->Put(19 - 4, 4);
    const uint32_t lengths[19] = {2, 3, 3, 1};  // in transmission order: 16, 17, 18, 0, ...
    for (uint32_t l : lengths) b->Put(l, 3);
  };
  {
    TestBits b;
    putPrecode(&b);
    b.PutCode(2, 2);  // 16: repeat the previous length, but there is none
    b.Put(0, 2);
    cases.push_back({"repeat code first", b.Bytes(), ""});
  }
  {
    TestBits b;
    putPrecode(&b);
    b.PutCode(0, 1);  // one length 0, then runs of 138 zeros past the 258 lengths
    for (int i = 0; i < 3; ++i) {
      b.PutCode(7, 3);
      b.Put(127, 7);
    }
    cases.push_back({"zero run past the end of the lengths", b.Bytes(), ""});
  }
  {
    TestBits b;  // over-subscribed literal/length code: three codes of 1 bit
    std::vector<uint8_t> lit(257, 0);
    lit['a'] = lit['b'] = lit[256] = 1;
    PutDynamicHeader(&b, true, lit, {1});
    b.Put(0, 8);
    cases.push_back({"over-subscribed code", b.Bytes(), ""});
  }
  {
    TestBits b;  // incomplete code: 'a' has "0", "1" belongs to no symbol
    std::vector<uint8_t> lit(257, 0);
    lit['a'] = 1;
    PutDynamicHeader(&b, true, lit, {0});
    b.PutCode(0, 1);
    b.PutCode(0, 1);
    b.PutCode(1, 1);
    cases.push_back({"code of no symbol", b.Bytes(), "aa"});
  }
  for (const Case& c : cases) {
    const Decoded d = Inflate(c.stream, 64);
    EXPECT_EQ(d.produced, c.before.size()) << c.why;
    EXPECT_EQ(std::string(d.out.begin(), d.out.begin() + c.before.size()), c.before) << c.why;
    EXPECT_TRUE(ZeroFrom(d.out, c.before.size())) << c.why;
  }
}

TEST(Inflate, HandBuiltDynamicBlockWithAllCodes) {
  // The same 288/32 code set decodes a valid block, ending at its end-of-block code.
  const std::vector<uint8_t> lit288(288, 9), dist32(32, 5);
  TestBits b;
  DynamicCodes c = PutDynamicHeader(&b, false, lit288, dist32);
  for (char ch : std::string("ab")) b.PutCode(c.lit[static_cast<uint8_t>(ch)], 9);
  b.PutCode(c.lit[265], 9);  // length 11 + 1 extra bit
  b.Put(1, 1);               // 12
  b.PutCode(c.dist[1], 5);   // distance 2
  b.PutCode(c.lit[256], 9);
  b.Put(1, 1);  // a final fixed block: 'z'
  b.Put(1, 2);
  b.PutFixedLiteral('z');
  b.PutFixedLiteral(256);
  const Decoded d = Inflate(b.Bytes(), 32);
  EXPECT_EQ(std::string(d.out.begin(), d.out.begin() + d.produced), "ababababababab" "z");
}

// Steps that take the most bits the fast loop allows: a 10-bit literal, a 15-bit length code (past
// the first level) with 5 extra bits and a distance code of up to 15 bits with up to 13 extra
// bits, at every bit alignment the random extra bits give. The stream is checked against
// libdeflate and against the bytes its symbols stand for.
TEST(Inflate, LongestStepsAtEveryAlignment) {
  // Complete codes: 'b'..'i' take 1..8 bits, 'a', 'k' and the end of the block 10 bits, the
  // length symbol 284 and 31 capitals and digits 15; distance symbol d (0-13) takes d + 1 bits,
  // 28 and 29 take 15.
  std::vector<uint8_t> litLengths(286, 0), distLengths(30, 0);
  for (int i = 0; i < 8; ++i) litLengths['b' + i] = static_cast<uint8_t>(i + 1);
  litLengths['a'] = litLengths['k'] = litLengths[256] = 10;
  litLengths[284] = 15;
  for (int i = 0; i < 31; ++i) litLengths[i < 26 ? 'A' + i : '0' + i - 26] = 15;
  for (int d = 0; d < 14; ++d) distLengths[d] = static_cast<uint8_t>(d + 1);
  distLengths[28] = distLengths[29] = 15;
  struct DistanceSymbol {
    int symbol;
    uint32_t base;
    unsigned extra;
  };  // RFC 1951, 3.2.5
  const DistanceSymbol distances[] = {{0, 1, 0},   {1, 2, 0},   {2, 3, 0},   {3, 4, 0},     {4, 5, 1},
                                      {5, 7, 1},   {6, 9, 2},   {7, 13, 2},  {8, 17, 3},    {9, 25, 3},
                                      {10, 33, 4}, {11, 49, 4}, {12, 65, 5}, {13, 97, 5},   {28, 16385, 13},
                                      {29, 24577, 13}};
  TestBits b;
  const DynamicCodes c = PutDynamicHeader(&b, true, litLengths, distLengths);
  std::vector<uint8_t> expected;
  for (int i = 0; i < 33000; ++i) {  // far enough back for every distance
    const uint8_t literal = static_cast<uint8_t>('b' + i % 8);
    b.PutCode(c.lit[literal], litLengths[literal]);
    expected.push_back(literal);
  }
  std::mt19937 random(12);
  for (int step = 0; step < 3000; ++step) {
    const uint8_t literal = step % 2 ? 'a' : 'k';
    b.PutCode(c.lit[literal], 10);
    expected.push_back(literal);
    const uint32_t lengthExtra = random() % 31;  // 227 + 31 would be 258, which 285 stands for
    b.PutCode(c.lit[284], 15);
    b.Put(lengthExtra, 5);
    const DistanceSymbol& d = distances[random() % (sizeof distances / sizeof distances[0])];
    const uint32_t distanceExtra = d.extra ? random() % (1u << d.extra) : 0;
    b.PutCode(c.dist[d.symbol], distLengths[d.symbol]);
    b.Put(distanceExtra, d.extra);
    const size_t from = expected.size() - (d.base + distanceExtra);
    for (uint32_t i = 0; i < 227 + lengthExtra; ++i) expected.push_back(expected[from + i]);
  }
  b.PutCode(c.lit[256], 10);

  std::vector<uint8_t> theirs(expected.size());
  ASSERT_TRUE(LibdeflateInflateRaw(b.Bytes().data(), b.Bytes().size(), &theirs));
  ASSERT_TRUE(theirs == expected);
  const Decoded d = Inflate(b.Bytes(), static_cast<uint32_t>(expected.size()));
  EXPECT_EQ(d.produced, expected.size());
  EXPECT_TRUE(d.out == expected);
}

// Short codes put a length and its distance code in one slot of the first level, where the fast
// loop takes both at once: a distance symbol that does not exist and a distance before the start
// still stop the decoding there. 600 literals come first, and codes that are never reached after
// the fault, so that the fault falls within the fast loop.
TEST(Inflate, ALengthAndDistanceInOneLookupKeepTheirChecks) {
  struct Case {
    const char* why;
    int distanceSymbol;
    unsigned extraBits;  // all zero
  };
  const Case cases[] = {{"distance symbol 30", 30, 0}, {"distance 1025 after 603 bytes", 20, 9}};
  for (const Case& c : cases) {
    std::vector<uint8_t> litLengths(258, 0), distLengths(31, 0);
    litLengths['a'] = 1;
    litLengths[256] = litLengths[257] = 2;  // 257: length 3
    // Distance codes 0 "0", 1 "10", 2 "110" and the case's "111": at least 7 in 8 of the length
    // slots hold a pair, enough for the block to have them.
    distLengths[0] = 1;
    distLengths[1] = 2;
    distLengths[2] = distLengths[c.distanceSymbol] = 3;
    TestBits b;
    const DynamicCodes codes = PutDynamicHeader(&b, true, litLengths, distLengths);
    for (int i = 0; i < 600; ++i) b.PutCode(codes.lit['a'], 1);
    b.PutCode(codes.lit[257], 2);  // a valid match first: distance 1
    b.PutCode(codes.dist[0], 1);
    b.PutCode(codes.lit[257], 2);
    b.PutCode(codes.dist[c.distanceSymbol], 3);
    b.Put(0, c.extraBits);
    for (int i = 0; i < 600; ++i) b.PutCode(codes.lit['a'], 1);
    b.PutCode(codes.lit[256], 2);
    const Decoded d = Inflate(b.Bytes(), 4096);
    EXPECT_EQ(d.produced, 603u) << c.why;
    EXPECT_TRUE(std::all_of(d.out.begin(), d.out.begin() + 603, [](uint8_t x) { return x == 'a'; })) << c.why;
    EXPECT_TRUE(ZeroFrom(d.out, 603)) << c.why;
  }
}

TEST(Inflate, TruncatedStreamsGiveAPrefixOfTheContent) {
  for (const Sample& sample : {Sample{"text", TextLikeData(3000, 7)}, Sample{"skewed", SkewedData(50000, 8)}}) {
    for (int level : {0, 1, 6}) {
      const std::vector<uint8_t> packed = ZlibDeflateRaw(sample.data, level);
      const size_t step = packed.size() > 3000 ? 97 : 1;
      for (size_t cut = 0; cut < packed.size(); cut += step) {
        const std::vector<uint8_t> prefix(packed.begin(), packed.begin() + cut);
        const Decoded d = Inflate(prefix, static_cast<uint32_t>(sample.data.size()));
        ASSERT_LE(d.produced, sample.data.size()) << sample.name << " cut " << cut;
        ASSERT_TRUE(std::equal(d.out.begin(), d.out.begin() + d.produced, sample.data.begin()))
            << sample.name << " level " << level << " cut " << cut;
        ASSERT_TRUE(ZeroFrom(d.out, d.produced));
      }
    }
  }
}

TEST(Inflate, GarbageEndsQuicklyWithinBounds) {
  const auto start = std::chrono::steady_clock::now();
  // All-zero input: empty stored blocks one after another until the input ends.
  for (size_t n : {1, 2, 3, 4, 5, 6, 100, 1 << 20}) {
    const Decoded d = Inflate(std::vector<uint8_t>(n, 0), 1 << 16);
    EXPECT_EQ(d.produced, 0u);
  }
  EXPECT_EQ(Inflate({}, 16).produced, 0u);
  // Random bytes, and random bytes after a valid dynamic header.
  std::mt19937 random(9);
  const std::vector<uint8_t> header = ZlibDeflateRaw(TextLikeData(5000, 10), 6);
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> in = RandomData(random() % 600, static_cast<uint32_t>(i));
    if (i % 2) in.insert(in.begin(), header.begin(), header.begin() + std::min<size_t>(header.size(), 40));
    const Decoded d = Inflate(in, random() % 2 ? 70000 : random() % 300);
    ASSERT_TRUE(ZeroFrom(d.out, d.produced));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(Inflate, NothingHappensWithoutRoom) {
  InflateSetExpectedSize(0);
  EXPECT_EQ(InflateExpectedSize(), 0u);
  const std::vector<uint8_t> packed = ZlibDeflateRaw(Bytes("abc"), 6);
  EXPECT_EQ(InflateRaw(packed.data(), packed.size(), nullptr), 0u);
  InflateSetExpectedSize(3);
  EXPECT_EQ(InflateRaw(packed.data(), packed.size(), nullptr), 0u);
}
