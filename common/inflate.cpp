// DEFLATE decoder: table-driven Huffman decoding over a 64-bit bit buffer.
// A fast loop runs while the input and the output have room for a whole symbol and its
// copy; the last bytes of either go through a careful loop that checks every step.
#include <cstring>

#include "common/deflate.h"
#include "common/deflate_tables.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the bit buffer loads little-endian words");

namespace {

using namespace deflate_format;

uint32_t expectedSize = 0;

// A decoding-table entry:
//   bits 0-7    bits the entry takes from the stream: its code (in a subtable, the code's bits
//               past the first level) and the extra bits after it; a subtable link takes the
//               first level's bits
//   bits 8-11   of those, the code's own bits; for a subtable link, the subtable's index bits
//   bit  13     end of block
//   bit  14     subtable link
//   bit  15     exceptional: end of block, subtable link or invalid code
//   bits 16-30  value: the base length or distance, or the subtable's start
//   bit  31     literal, with the byte in bits 16-23
// A literal's entry is negative as a signed word; a length's is taken whole by one shift of the
// bit buffer by its low byte.
constexpr uint32_t kEndBlock = 1u << 13;
constexpr uint32_t kLink = 1u << 14;
constexpr uint32_t kExceptional = 1u << 15;
constexpr uint32_t kLiteral = 1u << 31;
constexpr uint32_t kInvalid = kExceptional;

constexpr int kMaxCodeLength = 15;
constexpr int kLitSymbols = 288;
constexpr int kDistSymbols = 32;
constexpr int kPrecodeSymbols = 19;
constexpr int kLitTableBits = 10;
constexpr int kDistTableBits = 8;
constexpr int kPrecodeTableBits = 7;  // the longest code-length code
// A subtable is made by the first code of its prefix, so each symbol adds at most one.
constexpr int kLitTableSize = (1 << kLitTableBits) + kLitSymbols * (1 << (kMaxCodeLength - kLitTableBits));
constexpr int kDistTableSize =
    (1 << kDistTableBits) + kDistSymbols * (1 << (kMaxCodeLength - kDistTableBits));

constexpr int kMaxMatch = 258;
constexpr int kCopyOvershoot = 32;  // the fast copy writes whole words past the match
constexpr int kFastOutputRoom = kMaxMatch + kCopyOvershoot;
constexpr int kFastInputRoom = 32;  // the word loads of the three refills a step may take

constexpr uint8_t kPrecodeOrder[kPrecodeSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

inline unsigned TakenBits(uint32_t e) { return e & 0xff; }
inline unsigned CodeBits(uint32_t e) { return (e >> 8) & 15; }
inline uint32_t Value(uint32_t e) { return e >> 16; }
inline bool IsLiteral(uint32_t e) { return static_cast<int32_t>(e) < 0; }
inline uint8_t LiteralByte(uint32_t e) { return static_cast<uint8_t>(e >> 16); }

// The low bits of x, as many as the low byte of n says (below 64). With BMI2 it is one
// instruction, bzhi, which the compiler does not find in the fast loop by itself.
template <bool kBmi2 = false>
inline uint64_t LowBits(uint64_t x, uint32_t n) {
#if defined(__x86_64__)
  if constexpr (kBmi2) {
    uint64_t low;
    asm("bzhi %q2, %1, %0" : "=r"(low) : "r"(x), "r"(n));
    return low;
  }
#endif
  return x & ((uint64_t(1) << static_cast<uint8_t>(n)) - 1);
}

// The length or distance of an entry from the bit buffer as it was before the entry's bits
// were taken: its base plus the extra bits after its code. The flags above the code's bits are
// clear in a length's or a distance's entry.
template <bool kBmi2 = false>
inline uint32_t BasePlusExtra(uint32_t e, uint64_t before) {
  return Value(e) + static_cast<uint32_t>(LowBits<kBmi2>(before, e) >> static_cast<uint8_t>(e >> 8));
}

// What each symbol of an alphabet decodes to, before its code length is added: flags, value and
// the count of extra bits in the low byte.
struct SymbolEntries {
  uint32_t lit[kLitSymbols];
  uint32_t dist[kDistSymbols];
  uint32_t precode[kPrecodeSymbols];
};

SymbolEntries MakeSymbolEntries() {
  SymbolEntries s;
  for (int i = 0; i < 256; ++i) s.lit[i] = kLiteral | static_cast<uint32_t>(i) << 16;
  s.lit[kEndOfBlock] = kExceptional | kEndBlock;
  for (int i = 0; i < kLengthSymbols; ++i)
    s.lit[257 + i] = static_cast<uint32_t>(kLengthBase[i]) << 16 | kLengthExtra[i];
  s.lit[286] = s.lit[287] = kInvalid;
  for (int i = 0; i < kDistanceSymbols; ++i)
    s.dist[i] = static_cast<uint32_t>(kDistanceBase[i]) << 16 | kDistanceExtra[i];
  s.dist[30] = s.dist[31] = kInvalid;
  for (int i = 0; i < kPrecodeSymbols; ++i) s.precode[i] = static_cast<uint32_t>(i) << 16;
  return s;
}

const SymbolEntries& Symbols() {
  static const SymbolEntries symbols = MakeSymbolEntries();
  return symbols;
}

// The code after `reversed` among the codes of `length` bits, both bit-reversed as the stream
// gives them (RFC 1951, 3.2.2: codes of a length count up): one added at the top bit, carried
// down. A code grows by a zero bit at its end, which leaves its reversed value as it is. The
// last code (all ones) has no next.
inline uint32_t NextReversedCode(uint32_t reversed, unsigned length) {
  const uint32_t zeros = reversed ^ ((1u << length) - 1);
  if (zeros == 0) return 0;
  const uint32_t carry = 1u << (31 - __builtin_clz(zeros));  // the highest zero bit
  return (reversed & (carry - 1)) | carry;
}

// Builds the decoding table of a canonical code (RFC 1951, 3.2.2) from its code lengths.
// The first level is indexed by tableBits stream bits; longer codes go through a link to a
// subtable indexed by the bits that follow. Slots that no code reaches hold kInvalid. False when
// the lengths over-subscribe the code space; an incomplete code is accepted.
bool BuildTable(const uint8_t* lengths, int symbols, const uint32_t* entries, int tableBits,
                uint32_t* table, int tableSize) {
  int count[kMaxCodeLength + 1] = {};
  for (int s = 0; s < symbols; ++s) ++count[lengths[s]];
  count[0] = 0;
  int left = 1;
  for (int len = 1; len <= kMaxCodeLength; ++len) {
    left = (left << 1) - count[len];
    if (left < 0) return false;
  }
  int offset[kMaxCodeLength + 2] = {};
  for (int len = 1; len <= kMaxCodeLength; ++len) offset[len + 1] = offset[len] + count[len];
  uint16_t sorted[kLitSymbols];
  for (int s = 0; s < symbols; ++s)
    if (lengths[s]) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);

  // The first level grows from 2 slots to 2^tableBits: the codes of each length are stored once
  // each, at their reversed code in a table of as many slots as the length has codes, and the
  // table then doubles by a copy of itself, which repeats every entry in each slot whose low bits
  // are its code. Slots left for longer codes are overwritten by them or by their links.
  int k = 0;  // the next symbol in code order
  uint32_t reversed = 0;
  uint32_t size = 2;
  table[0] = table[1] = kInvalid;
  for (unsigned len = 1; len <= static_cast<unsigned>(tableBits); ++len) {
    if (len > 1) {
      std::memcpy(table + size, table, size * sizeof(table[0]));
      size <<= 1;
    }
    for (int n = count[len]; n > 0; --n) {
      table[reversed] = entries[sorted[k++]] + len + (len << 8);
      reversed = NextReversedCode(reversed, len);
    }
  }

  // Longer codes: a link in the first level to a subtable for each prefix, sized to hold every
  // remaining code of that prefix.
  const bool complete = left == 0;
  const uint32_t mainSize = 1u << tableBits;
  uint32_t next = mainSize;
  uint32_t prefix = mainSize;  // no subtable yet
  uint32_t subStart = 0;
  unsigned subBits = 0;
  for (unsigned len = tableBits + 1; len <= kMaxCodeLength; ++len) {
    while (count[len] > 0) {
      const int s = sorted[k++];
      if ((reversed & (mainSize - 1)) != prefix) {
        prefix = reversed & (mainSize - 1);
        subBits = len - tableBits;
        int room = 1 << subBits;
        while (subBits + tableBits < kMaxCodeLength) {
          room -= count[subBits + tableBits];
          if (room <= 0) break;
          ++subBits;
          room <<= 1;
        }
        subStart = next;
        next += 1u << subBits;
        if (next > static_cast<uint32_t>(tableSize)) return false;
        if (!complete)
          for (uint32_t i = subStart; i < next; ++i) table[i] = kInvalid;
        table[prefix] = kExceptional | kLink | subStart << 16 | subBits << 8 | static_cast<uint32_t>(tableBits);
      }
      const unsigned rest = len - tableBits;
      if (rest > subBits) return false;
      const uint32_t entry = entries[s] + rest + (rest << 8);
      for (uint32_t i = reversed >> tableBits; i < (1u << subBits); i += 1u << rest) table[subStart + i] = entry;
      reversed = NextReversedCode(reversed, len);
      --count[len];
    }
  }
  return true;
}

// A block's tables. pairs has a word for each slot of the literal/length table's first level: when
// the slot's bits hold a length code with its extra bits and then a whole distance code, that
// length in the high half and the distance code's entry in the low half, so that the fast loop
// has both from one lookup; 0 otherwise.
struct HuffmanTables {
  uint32_t lit[kLitTableSize];
  uint32_t dist[kDistTableSize];
  uint64_t pairs[1 << kLitTableBits];
  bool hasPairs;
};

// Pairs pay only where most lengths have one: where many have none, whether a length has a pair is
// a branch the processor often guesses wrong, which costs more than the lookup a pair saves. Slots
// stand for codes as often as the code expects them, so the share of length slots with a pair is
// the share of lengths that would find one; below 3 in 4, the block gets no pairs, and a fast loop
// built without them.
void BuildPairs(HuffmanTables* t) {
  constexpr uint32_t distMask = (1u << kDistTableBits) - 1;
  unsigned lengthSlots = 0;
  unsigned pairSlots = 0;
  for (uint32_t slot = 0; slot < (1u << kLitTableBits); ++slot) {
    const uint32_t e = t->lit[slot];
    uint64_t pair = 0;
    if (!(e & (kLiteral | kExceptional))) {
      ++lengthSlots;
      // The distance code starts at bit TakenBits(e); the slot holds the rest of its bits.
      const unsigned lengthBits = TakenBits(e);
      const uint32_t d = t->dist[(slot >> lengthBits) & distMask];
      if (lengthBits < static_cast<unsigned>(kLitTableBits) && !(d & kExceptional) &&
          CodeBits(d) <= kLitTableBits - lengthBits) {
        pair = static_cast<uint64_t>(BasePlusExtra(e, slot)) << 32 | d;
        ++pairSlots;
      }
    }
    t->pairs[slot] = pair;
  }
  t->hasPairs = pairSlots * 4 >= lengthSlots * 3;
}

HuffmanTables MakeFixedTables() {
  uint8_t lengths[kLitSymbols + kDistSymbols];
  std::memset(lengths, 8, 144);
  std::memset(lengths + 144, 9, 256 - 144);
  std::memset(lengths + 256, 7, 280 - 256);
  std::memset(lengths + 280, 8, kLitSymbols - 280);
  std::memset(lengths + kLitSymbols, 5, kDistSymbols);
  HuffmanTables t;
  BuildTable(lengths, kLitSymbols, Symbols().lit, kLitTableBits, t.lit, kLitTableSize);
  BuildTable(lengths + kLitSymbols, kDistSymbols, Symbols().dist, kDistTableBits, t.dist, kDistTableSize);
  BuildPairs(&t);
  return t;
}

const HuffmanTables& FixedTables() {
  static const HuffmanTables fixed = MakeFixedTables();
  return fixed;
}

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void Copy8(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 8); }

inline void Copy16(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 16); }

// One decode: input, output and the bit buffer. Bits [0, count) of buf are the next bits of
// the stream; bits above them are zero or the stream's next bits. ip points at the first
// byte not yet in the buffer; overrun counts zero bytes added past the end of the input.
class Inflater {
 public:
  Inflater(const uint8_t* in, size_t inLength, uint8_t* out, uint32_t outLength)
      : ip_(in), end_(in + inLength), out_(out), op_(out), outEnd_(out + outLength) {}

  // Decodes blocks until the final one ends, the output is full, the input runs out or a
  // code is invalid. Returns the number of bytes produced.
  size_t Run() {
    while (op_ < outEnd_) {
      Refill();
      const uint32_t header = Take(3);
      if (PastEnd()) break;
      bool more = false;
      switch (header >> 1) {
        case 0: more = CopyStored(); break;
        case 1: more = DecodeBlock(FixedTables()); break;
        case 2: more = ReadDynamicTables() && DecodeBlock(tables_); break;
        default: break;  // block type 3 does not exist
      }
      if (!more || (header & 1)) break;
    }
    return static_cast<size_t>(op_ - out_);
  }

 private:
  // At least 56 bits in the buffer; zeros past the end of the input.
  void Refill() {
    if (end_ - ip_ >= 8) {
      buf_ |= Load64(ip_) << count_;
      ip_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ < 56) {
      uint64_t byte = 0;
      if (ip_ < end_) byte = *ip_++;
      else ++overrun_;
      buf_ |= byte << count_;
      count_ += 8;
    }
  }

  // True once the bits taken reach past the end of the input.
  bool PastEnd() const { return overrun_ * 8 > count_; }

  void Drop(unsigned n) {
    buf_ >>= n;
    count_ -= n;
  }

  uint32_t Take(unsigned n) {
    const uint32_t v = static_cast<uint32_t>(buf_ & ((1ull << n) - 1));
    Drop(n);
    return v;
  }

  // Takes the next code's entry from the buffer, following a subtable link; the entry's own
  // bits (its code and extra bits) are still to be taken.
  uint32_t Lookup(const uint32_t* table, int tableBits) {
    const uint32_t e = table[buf_ & ((1u << tableBits) - 1)];
    if (!(e & kLink)) return e;
    Drop(TakenBits(e));
    return table[Value(e) + (buf_ & ((1u << CodeBits(e)) - 1))];
  }

  // The length or distance of an entry whose code and extra bits are next in the buffer.
  uint32_t TakeBasePlusExtra(uint32_t e) {
    const uint32_t v = BasePlusExtra(e, buf_);
    Drop(TakenBits(e));
    return v;
  }

  // Stored block: byte-aligned LEN, NLEN (not checked), then LEN bytes.
  bool CopyStored() {
    Drop(count_ & 7);
    const unsigned buffered = count_ / 8;  // whole bytes taken from the input or the overrun
    if (overrun_ >= buffered) {
      overrun_ -= buffered;
    } else {
      ip_ -= buffered - overrun_;
      overrun_ = 0;
    }
    buf_ = 0;
    count_ = 0;
    if (overrun_ > 0 || end_ - ip_ < 4) return false;
    size_t length = ip_[0] | ip_[1] << 8;
    ip_ += 4;
    bool complete = true;
    if (length > static_cast<size_t>(end_ - ip_)) {
      length = static_cast<size_t>(end_ - ip_);
      complete = false;
    }
    if (length > static_cast<size_t>(outEnd_ - op_)) length = static_cast<size_t>(outEnd_ - op_);
    std::memcpy(op_, ip_, length);
    op_ += length;
    ip_ += length;
    return complete;
  }

  // Reads the code lengths of a dynamic block and builds its tables.
  bool ReadDynamicTables() {
    Refill();
    const unsigned litCount = Take(5) + 257;  // up to 288: codes 286 and 287 decode as invalid
    const unsigned distCount = Take(5) + 1;   // up to 32: codes 30 and 31 decode as invalid
    const unsigned precodeCount = Take(4) + 4;
    uint8_t precodeLengths[kPrecodeSymbols] = {};
    for (unsigned i = 0; i < precodeCount; ++i) {
      Refill();
      precodeLengths[kPrecodeOrder[i]] = static_cast<uint8_t>(Take(3));
    }
    uint32_t precode[1 << kPrecodeTableBits];
    if (PastEnd() || !BuildTable(precodeLengths, kPrecodeSymbols, Symbols().precode, kPrecodeTableBits,
                                 precode, 1 << kPrecodeTableBits))
      return false;

    uint8_t lengths[kLitSymbols + kDistSymbols] = {};
    const unsigned total = litCount + distCount;
    unsigned i = 0;
    while (i < total) {
      if (count_ < kPrecodeTableBits + 7) Refill();  // a code and its repeat's extra bits
      const uint32_t e = precode[buf_ & ((1u << kPrecodeTableBits) - 1)];
      if (e & kExceptional) return false;
      Drop(TakenBits(e));
      const unsigned symbol = Value(e);
      if (symbol < 16) {
        lengths[i++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t repeated = 0;
      unsigned run;
      if (symbol == 16) {
        if (i == 0) return false;  // nothing to repeat
        repeated = lengths[i - 1];
        run = 3 + Take(2);
      } else if (symbol == 17) {
        run = 3 + Take(3);
      } else {
        run = 11 + Take(7);
      }
      if (run > total - i) return false;
      std::memset(lengths + i, repeated, run);
      i += run;
    }
    if (PastEnd()) return false;
    if (!BuildTable(lengths, litCount, Symbols().lit, kLitTableBits, tables_.lit, kLitTableSize) ||
        !BuildTable(lengths + litCount, distCount, Symbols().dist, kDistTableBits, tables_.dist, kDistTableSize))
      return false;
    BuildPairs(&tables_);
    return true;
  }

  // Decodes one Huffman block. True when it ended with its end-of-block code.
  bool DecodeBlock(const HuffmanTables& tables) {
    if (!DecodeFast(tables)) return false;
    if (endedBlock_) {
      endedBlock_ = false;
      return true;
    }
    return DecodeCareful(tables.lit, tables.dist);
  }

  // The fast loop: runs while a whole step fits in the input and the output without checks.
  // Returns false on an invalid code; sets endedBlock_ at the end-of-block code; returns true
  // with endedBlock_ clear when the room runs out. It is built for any x86-64 and for processors
  // with BMI2 (shifts by a register and the extraction of low bits in one instruction each, which
  // shortens every step), the processor picking one at run time; and with and without pairs, the
  // block's tables picking.
  bool DecodeFast(const HuffmanTables& tables) {
#if defined(__x86_64__)
    static const bool bmi2 = (__builtin_cpu_init(), __builtin_cpu_supports("bmi2"));
    if (bmi2) return tables.hasPairs ? DecodeFastBmi2<true>(tables) : DecodeFastBmi2<false>(tables);
#endif
    return tables.hasPairs ? DecodeFastLoop<false, true>(tables) : DecodeFastLoop<false, false>(tables);
  }

#if defined(__x86_64__)
  template <bool kPairs>
  __attribute__((target("bmi2"))) bool DecodeFastBmi2(const HuffmanTables& tables) {
    return DecodeFastLoop<true, kPairs>(tables);
  }
#endif

  // Each step starts with at least 56 bits in the buffer and the entry of the next code looked up.
  // An entry's bits are taken before its kind is tested. A code of the first level is at most
  // kLitTableBits long: a literal, then a literal, a length (at most 15 + 5 bits) or a link and its
  // subtable code leave the bits of the distance's lookup; three literals leave the next one. The
  // refill before the distance leaves room for a code of the first level and its extra bits
  // (kDistTableBits + 13) and the next lookup; a link to a subtable, rare, has a refill of its own
  // for the rest of its code. A refill taken only when the bits run short is a branch that goes the
  // same way most of the time; the more it asks for, the more often it goes the other way. Each
  // lookup is made before the refill that follows it, so that it does not wait for the load. The low
  // byte of count is the count of bits; whole entries are subtracted from it.
  // A length whose slot has a pair takes its distance from the pair: no second lookup waits on the
  // first, which halves the chain of loads a match costs. A pair's bits (its slot's, then up to 13
  // extra bits) after a literal leave the next lookup without a refill.
  static_assert(kLitTableBits + 15 + 5 + kDistTableBits <= 56, "a literal and a length leave the distance's lookup");
  static_assert(4 * kLitTableBits <= 56, "three literals leave the next lookup");
  static_assert(kLitTableBits + (kLitTableBits + 13) + kLitTableBits <= 56, "a literal and a pair leave the next lookup");
  template <bool kBmi2, bool kPairs>
  __attribute__((always_inline)) inline bool DecodeFastLoop(const HuffmanTables& tables) {
    const uint32_t* const lit = tables.lit;
    const uint32_t* const dist = tables.dist;
    const uint64_t* const pairs = tables.pairs;
    constexpr uint32_t litMask = (1u << kLitTableBits) - 1;
    constexpr uint32_t distMask = (1u << kDistTableBits) - 1;
    constexpr unsigned kDistanceAndLookupBits = kDistTableBits + 13 + kLitTableBits;
    constexpr unsigned kSubtableDistanceAndLookupBits = kMaxCodeLength - kDistTableBits + 13 + kLitTableBits;
    // Everything the loop changes or compares lives in locals: the output's bytes may alias the
    // members, and a member's value read back after each byte store would cost a load a step.
    const uint8_t* in = ip_;
    uint8_t* op = op_;
    const uint8_t* const outStart = out_;
    const uint8_t* const inLimit = end_ - (end_ - in < kFastInputRoom ? end_ - in : kFastInputRoom);
    uint8_t* const outLimit = outEnd_ - (outEnd_ - op < kFastOutputRoom ? outEnd_ - op : kFastOutputRoom);
    if (in >= inLimit || op >= outLimit) return true;
    uint64_t buf = buf_;
    uint32_t count = count_;
    uint64_t before = 0;
    bool ok = true;
    bool ended = false;
    FastRefill(buf, count, in);
    uint32_t slot = static_cast<uint32_t>(buf & litMask);  // e's, when e comes from the first level
    uint32_t e = lit[slot];
    for (;;) {
      FastTake(e, buf, count, before);
      if (IsLiteral(e)) {
        *op++ = LiteralByte(e);
        slot = static_cast<uint32_t>(buf & litMask);
        e = lit[slot];
        FastTake(e, buf, count, before);
        if (IsLiteral(e)) {
          // The second literal of a step, a third one if it is next, then the next lookup, the
          // refill, and whether another step fits.
          *op++ = LiteralByte(e);
          slot = static_cast<uint32_t>(buf & litMask);
          e = lit[slot];
          if (IsLiteral(e)) {
            FastTake(e, buf, count, before);
            *op++ = LiteralByte(e);
            slot = static_cast<uint32_t>(buf & litMask);
            e = lit[slot];
          }
          FastRefill(buf, count, in);
          if (in < inLimit && op < outLimit) continue;
          break;
        }
      }
      if (e & kExceptional) {
        if (e & kEndBlock) {
          ended = true;
          break;
        }
        if (!(e & kLink)) {
          ok = false;
          break;
        }
        e = lit[Value(e) + (buf & ((1u << CodeBits(e)) - 1))];
        FastTake(e, buf, count, before);
        if (IsLiteral(e)) {
          *op++ = LiteralByte(e);
          slot = static_cast<uint32_t>(buf & litMask);
          e = lit[slot];
          FastRefill(buf, count, in);
          if (in < inLimit && op < outLimit) continue;
          break;
        }
        if (e & kExceptional) {
          ended = (e & kEndBlock) != 0;
          ok = ended;
          break;
        }
      }
      // A length: its pair, when its slot has one, gives the length and the distance code's
      // entry at once; the distance's lookup otherwise. (A link's slot has no pair.)
      const uint64_t pair = kPairs ? pairs[slot] : 0;
      uint32_t length = static_cast<uint32_t>(pair >> 32);
      if (pair) {
        e = static_cast<uint32_t>(pair);
        FastTake(e, buf, count, before);
      } else {
        length = BasePlusExtra<kBmi2>(e, before);
        e = dist[buf & distMask];
        if (static_cast<uint8_t>(count) < kDistanceAndLookupBits) FastRefill(buf, count, in);
        FastTake(e, buf, count, before);
        if (e & kExceptional) {
          if (!(e & kLink)) {
            ok = false;
            break;
          }
          if (static_cast<uint8_t>(count) < kSubtableDistanceAndLookupBits) FastRefill(buf, count, in);
          e = dist[Value(e) + (buf & ((1u << CodeBits(e)) - 1))];
          FastTake(e, buf, count, before);
          if (e & kExceptional) {
            ok = false;
            break;
          }
        }
      }
      const uint32_t distance = BasePlusExtra<kBmi2>(e, before);
      if (distance > static_cast<size_t>(op - outStart)) {
        ok = false;
        break;
      }
      slot = static_cast<uint32_t>(buf & litMask);
      e = lit[slot];
      FastRefill(buf, count, in);
      CopyMatch(op, distance, length);
      op += length;
      if (in >= inLimit || op >= outLimit) break;
    }
    buf_ = buf;
    count_ = static_cast<uint8_t>(count);
    ip_ = in;
    op_ = op;
    endedBlock_ = ended;
    return ok;
  }

  // The fast loop's refill: whole words, at least 56 bits after it. The low byte of count is
  // the count of bits.
  __attribute__((always_inline)) static void FastRefill(uint64_t& buf, uint32_t& count, const uint8_t*& in) {
    buf |= Load64(in) << static_cast<uint8_t>(count);
    in += 7 - ((static_cast<uint8_t>(count) >> 3) & 7);
    count |= 56;
  }

  // Takes an entry's bits from the fast loop's buffer, keeping the buffer as it was before.
  __attribute__((always_inline)) static void FastTake(uint32_t e, uint64_t& buf, uint32_t& count,
                                                      uint64_t& before) {
    before = buf;
    buf >>= static_cast<uint8_t>(e);
    count -= e;
  }

  // Copies a match of the fast loop; may write up to kCopyOvershoot bytes past it. Most
  // matches are at most 24 bytes long, or 32 from 16 bytes back or more: those take no loop.
  static void CopyMatch(uint8_t* op, uint32_t distance, uint32_t length) {
    const uint8_t* from = op - distance;
    uint8_t* const stop = op + length;
    if (distance >= 16) {
      // A 16-byte word from 16 bytes back or more is already written whole.
      Copy16(op, from);
      Copy16(op + 16, from + 16);
      for (op += 32, from += 32; op < stop; op += 16, from += 16) Copy16(op, from);
    } else if (distance >= 8) {
      Copy8(op, from);
      Copy8(op + 8, from + 8);
      Copy8(op + 16, from + 16);
      for (op += 24, from += 24; op < stop; op += 8, from += 8) Copy8(op, from);
    } else if (distance == 1) {
      const uint64_t run = *from * 0x0101010101010101ull;
      std::memcpy(op, &run, 8);
      std::memcpy(op + 8, &run, 8);
      std::memcpy(op + 16, &run, 8);
      std::memcpy(op + 24, &run, 8);
      for (op += 32; op < stop; op += 8) std::memcpy(op, &run, 8);
    } else {
      // A word from distance back holds the pattern's next `distance` bytes.
      for (; op < stop; op += distance) {
        const uint64_t word = Load64(op - distance);
        std::memcpy(op, &word, 8);
      }
    }
  }

  // The careful loop for the last bytes of the input or the output: every symbol is checked
  // against the end of the input, and the output is cut at its end.
  bool DecodeCareful(const uint32_t* lit, const uint32_t* dist) {
    for (;;) {
      if (op_ == outEnd_) return false;
      Refill();
      uint32_t e = Lookup(lit, kLitTableBits);
      if (IsLiteral(e)) {
        Drop(TakenBits(e));
        if (PastEnd()) return false;
        *op_++ = LiteralByte(e);
        continue;
      }
      if (e & kExceptional) {
        Drop(TakenBits(e));
        return (e & kEndBlock) && !PastEnd();
      }
      size_t length = TakeBasePlusExtra(e);
      Refill();
      e = Lookup(dist, kDistTableBits);
      if (e & kExceptional) return false;
      const size_t distance = TakeBasePlusExtra(e);
      if (PastEnd() || distance > static_cast<size_t>(op_ - out_)) return false;
      if (length > static_cast<size_t>(outEnd_ - op_)) length = static_cast<size_t>(outEnd_ - op_);
      const uint8_t* from = op_ - distance;
      for (size_t i = 0; i < length; ++i) op_[i] = from[i];
      op_ += length;
    }
  }

  const uint8_t* ip_;
  const uint8_t* const end_;
  uint8_t* const out_;
  uint8_t* op_;
  uint8_t* const outEnd_;
  uint64_t buf_ = 0;
  unsigned count_ = 0;
  unsigned overrun_ = 0;
  bool endedBlock_ = false;
  HuffmanTables tables_;  // the current dynamic block's
};

}  // namespace

void InflateSetExpectedSize(uint32_t expected) { expectedSize = expected; }

uint32_t InflateExpectedSize() { return expectedSize; }

void InflateResetPool() {}

uint32_t InflateRaw(const uint8_t* in, size_t inLength, uint8_t* out) {
  const uint32_t expected = expectedSize;
  if (!out || expected == 0) return 0;
  if (!in) inLength = 0;
  Inflater inflater(in, inLength, out, expected);
  const size_t produced = inflater.Run();
  std::memset(out + produced, 0, expected - produced);
  return static_cast<uint32_t>(produced);
}

uint32_t InflateStream(const uint8_t* in, size_t inLength, uint8_t* out) {
  InflateResetPool();
  const size_t header = inLength < 2 ? inLength : 2;
  const uint32_t produced = InflateRaw(in ? in + header : in, inLength - header, out);
  InflateResetPool();
  return produced;
}
