// DEFLATE encoder: greedy first-match LZ77 over a 255-byte window, guided by a bitmap of
// the three-byte sequences seen, written as fixed-code blocks of 1,024 symbols.
#include <cstring>
#include <memory>
#include <new>

#include "common/deflate.h"
#include "common/deflate_tables.h"

namespace {

using namespace deflate_format;

constexpr uint32_t kWindow = 255;
constexpr uint32_t kMaxMatch = 257;
constexpr size_t kBlockSymbols = 1024;
constexpr size_t kTrigramBitmapBytes = (1u << 24) / 8;

// The symbol list: a literal is one word (its byte); a match is four words: length symbol
// (257-285), distance symbol (0-29), length extra value, distance extra value.
struct SymbolList {
  std::unique_ptr<uint32_t[]> words;
  size_t size = 0;     // words used
  size_t symbols = 0;  // literals and matches
};

uint32_t Trigram(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

// Index of the table entry with the largest base not above value.
int SymbolIndex(const uint16_t* base, int count, uint32_t value) {
  int i = count - 1;
  while (base[i] > value) --i;
  return i;
}

void AddLiteral(SymbolList* list, uint8_t byte) {
  list->words[list->size++] = byte;
  ++list->symbols;
}

void AddMatch(SymbolList* list, uint32_t length, uint32_t distance) {
  // The longest match is 257, below the base 258 of the last length symbol.
  const int l = SymbolIndex(kLengthBase, kLengthSymbols - 1, length);
  const int d = SymbolIndex(kDistanceBase, kDistanceSymbols, distance);
  uint32_t* w = &list->words[list->size];
  w[0] = 257 + l;
  w[1] = d;
  w[2] = length - kLengthBase[l];
  w[3] = distance - kDistanceBase[d];
  list->size += 4;
  ++list->symbols;
}

// Turns the input into literals and matches. Positions 0-4 are always literals; a later
// position whose three bytes were seen before takes the nearest earlier occurrence within
// the window (never position 0). The last byte is never part of a match.
bool FindSymbols(const uint8_t* in, uint32_t n, SymbolList* list) {
  std::unique_ptr<uint8_t[]> seen(new (std::nothrow) uint8_t[kTrigramBitmapBytes]());
  // A literal is one word per byte and a match four words for at least three bytes.
  list->words.reset(new (std::nothrow) uint32_t[2 * static_cast<size_t>(n) + 4]);
  if (!seen || !list->words) return false;
  auto mark = [&seen](uint32_t t) { seen[t >> 3] |= static_cast<uint8_t>(1u << (t & 7)); };
  uint32_t p = 0;
  while (p + 3 < n) {
    const uint32_t t = Trigram(in + p);
    if (p <= 4 || !(seen[t >> 3] & (1u << (t & 7)))) {
      mark(t);
      AddLiteral(list, in[p++]);
      continue;
    }
    const uint32_t lowest = p > kWindow + 1 ? p - kWindow : 1;
    uint32_t c = p - 1;
    while (Trigram(in + c) != t && c > lowest) --c;
    if (Trigram(in + c) != t) {
      AddLiteral(list, in[p++]);
      continue;
    }
    const uint32_t limit = n - 1 - p < kMaxMatch ? n - 1 - p : kMaxMatch;
    uint32_t length = 3;
    while (length < limit && in[c + length] == in[p + length]) ++length;
    const uint32_t distance = p - c;
    p += length;
    mark(Trigram(in + p - 3));
    mark(Trigram(in + p - 2));
    AddMatch(list, length, distance);
  }
  while (p < n) AddLiteral(list, in[p++]);
  return true;
}

// Counts the bits that a write would take.
struct BitCounter {
  size_t bits = 0;
  void Put(uint32_t, unsigned count) { bits += count; }
};

// Writes bits from the lowest up into a buffer sized by a BitCounter pass.
struct BitWriter {
  uint8_t* out;
  size_t position = 0;
  uint64_t pending = 0;
  unsigned pendingBits = 0;
  void Put(uint32_t value, unsigned count) {
    pending |= static_cast<uint64_t>(value) << pendingBits;
    pendingBits += count;
    while (pendingBits >= 8) {
      out[position++] = static_cast<uint8_t>(pending);
      pending >>= 8;
      pendingBits -= 8;
    }
  }
  void Finish() {
    if (pendingBits) out[position++] = static_cast<uint8_t>(pending);
  }
};

// The fixed literal/length code of RFC 1951, 3.2.6, sent first bit first.
template <class Sink>
void PutFixedCode(Sink* sink, uint32_t symbol) {
  if (symbol < 144) sink->Put(ReverseBits(0x30 + symbol, 8), 8);
  else if (symbol < 256) sink->Put(ReverseBits(0x190 + symbol - 144, 9), 9);
  else if (symbol < 280) sink->Put(ReverseBits(symbol - 256, 7), 7);
  else sink->Put(ReverseBits(0xC0 + symbol - 280, 8), 8);
}

// Blocks of 1,024 symbols (a match is one), the last one final; an empty list gives one
// empty final block.
template <class Sink>
void WriteBlocks(const SymbolList& list, Sink* sink) {
  const size_t blocks = list.symbols == 0 ? 1 : (list.symbols + kBlockSymbols - 1) / kBlockSymbols;
  size_t w = 0;
  for (size_t b = 0; b < blocks; ++b) {
    sink->Put(b + 1 == blocks ? 1 : 0, 1);  // BFINAL
    sink->Put(1, 2);                        // BTYPE: fixed codes
    for (size_t s = 0; s < kBlockSymbols && w < list.size; ++s) {
      const uint32_t symbol = list.words[w];
      PutFixedCode(sink, symbol);
      if (symbol < 256) {
        ++w;
        continue;
      }
      const uint32_t* m = &list.words[w];
      sink->Put(m[2], kLengthExtra[m[0] - 257]);
      sink->Put(ReverseBits(m[1], 5), 5);
      sink->Put(m[3], kDistanceExtra[m[1]]);
      w += 4;
    }
    PutFixedCode(sink, kEndOfBlock);
  }
}

}  // namespace

CPackedBlock* DeflateBuffer(const uint8_t* in, uint32_t n) {
  if (!in) n = 0;
  SymbolList list;
  if (!FindSymbols(in, n, &list)) return nullptr;
  BitCounter counter;
  WriteBlocks(list, &counter);
  const size_t packedSize = (counter.bits + 7) / 8;
  std::unique_ptr<CPackedBlock> block(new (std::nothrow) CPackedBlock);
  if (!block) return nullptr;
  block->data = new (std::nothrow) uint8_t[packedSize];
  if (!block->data) return nullptr;
  BitWriter writer{block->data};
  WriteBlocks(list, &writer);
  writer.Finish();
  block->filter = 0;
  block->packedSize = static_cast<uint32_t>(packedSize);
  block->unpackedSize = n;
  return block.release();
}
