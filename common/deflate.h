// DEFLATE codec (RFC 1951) and packed records.
// The decoder handles stored, fixed and dynamic blocks; the encoder writes fixed-code blocks.
// Every entry point takes explicit lengths and is total on bad input: it never reads past
// the input nor writes past the output, and always returns.
// The expected output size E is process-wide; the codec serves one caller at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// Packed bytes with their sizes and the byte filter applied before packing.
// Whoever creates a record owns it and its data (allocated with new[]).
struct CPackedBlock {
  uint32_t filter = 0;        // 0 none, 1 de-interleave + delta 2, 2 delta 1, 3 delta 4, 4 delta 3
  uint32_t packedSize = 0;    // bytes of raw DEFLATE data in data
  uint32_t unpackedSize = 0;  // bytes the data decodes to, before the filter is undone
  uint8_t* data = nullptr;
};

// Largest unpacked size that UnpackChunk and the packed-file readers accept.
constexpr uint32_t kMaxUnpackedSize = 256u * 1024u * 1024u;

// The expected output size E: decoding stops once E bytes are out.
void InflateSetExpectedSize(uint32_t expected);
uint32_t InflateExpectedSize();

// Returns every decoding-table resource to its initial state. The decoder builds its tables
// per call and keeps none between calls, so this leaves nothing behind to reset; callers
// still call it around a raw decode.
void InflateResetPool();

// Decodes raw DEFLATE data into out (room for E bytes). Bits past the end of the input
// read as 0; decoding ends at the final block, at E bytes, at the end of the input (a
// symbol that runs past it is not output) or at the first invalid code: block type 3,
// over-subscribed code lengths, a repeat with nothing before it or past the last length,
// a code that no symbol has, symbols 286-287 and distances 30-31, a distance before the
// start of the output. Output that the stream does not produce is zero-filled. The input
// needs no readable bytes past inLength. Returns the number of bytes the stream produced.
uint32_t InflateRaw(const uint8_t* in, size_t inLength, uint8_t* out);

// A zlib stream (RFC 1950): skips the 2-byte header, decodes the rest with InflateRaw.
// The Adler-32 trailer is not read.
uint32_t InflateStream(const uint8_t* in, size_t inLength, uint8_t* out);

// Encodes n bytes (n may be 0: one empty final block) into a new record with filter 0 whose
// data holds exactly packedSize bytes; the caller owns it. Null when memory runs out.
CPackedBlock* DeflateBuffer(const uint8_t* in, uint32_t n);

// Decodes a record and undoes its filter: a new[] buffer of unpackedSize bytes, owned by the
// caller. Null when the record is empty (no data, or a size of 0), too large (above
// kMaxUnpackedSize) or memory runs out. Bytes the data does not produce read as 0. With
// filter 1 and an odd size the last byte keeps its place before the delta is undone;
// filters above 4 act as 0.
uint8_t* UnpackChunk(const CPackedBlock* block);

// Frees a record made by DeflateBuffer (or built by hand with new / new[]).
void FreePackedBlock(CPackedBlock* block);

// Which size comes first in a stored record: model files put the packed size first, packed
// script files ("zzz\0", "zzw\0", after the magic) the unpacked size.
enum class PackedSizeOrder { kPackedFirst, kUnpackedFirst };

// Reads the two little-endian sizes at bytes[0..8) into block (filter and data untouched).
// payloadAvailable is the number of bytes present after the sizes. False when length < 8,
// when the packed size exceeds payloadAvailable or the unpacked size kMaxUnpackedSize.
bool ReadPackedSizes(const uint8_t* bytes, size_t length, PackedSizeOrder order, uint64_t payloadAvailable,
                     CPackedBlock* block);
