// DEFLATE codec (RFC 1951) and packed records.
// The decoder handles stored, fixed and dynamic blocks; the encoder writes fixed-code blocks.
// Every entry point takes explicit lengths and is total on bad input: it never reads past
// the input nor writes past the output, and always returns.
// The codec keeps its working state in process-wide values: one decode or encode at a time.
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

// Returns every decoding-table resource to its initial state.
void InflateResetPool();

// Decodes raw DEFLATE data into out (room for E bytes). Bits past the end of the input
// read as 0; decoding ends at the final block, at E bytes, at the end of the input or at
// the first invalid code. Output that the stream does not produce is zero-filled.
// Returns the number of bytes the stream produced.
uint32_t InflateRaw(const uint8_t* in, size_t inLength, uint8_t* out);

// A zlib stream (RFC 1950): skips the 2-byte header, decodes the rest with InflateRaw.
// The Adler-32 trailer is not read.
uint32_t InflateStream(const uint8_t* in, size_t inLength, uint8_t* out);

// Encodes n bytes (n may be 0) into a new record with filter 0; the caller owns it.
CPackedBlock* DeflateBuffer(const uint8_t* in, uint32_t n);

// Decodes a record and undoes its filter: a new[] buffer of unpackedSize bytes, owned by the
// caller. Null when the record is empty, too large (above kMaxUnpackedSize) or memory runs out.
uint8_t* UnpackChunk(const CPackedBlock* block);

// Frees a record made by DeflateBuffer (or built by hand with new / new[]).
void FreePackedBlock(CPackedBlock* block);
