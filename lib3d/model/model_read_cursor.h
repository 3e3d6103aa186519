// The read position of the model readers over bytes in memory. Every read checks the bytes
// left: a read that would run past the end reads nothing, returns false and leaves the cursor
// failed, so a truncated chunk ends the reading instead of reading garbage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib3d/math/math_types.h"

class ModelReadCursor {
 public:
  ModelReadCursor() = default;
  ~ModelReadCursor() { Free(); }
  ModelReadCursor(const ModelReadCursor&) = delete;
  ModelReadCursor& operator=(const ModelReadCursor&) = delete;

  // Reads views bytes owned elsewhere.
  void View(const uint8_t* bytes, size_t size);
  // Takes ownership of a new[] block.
  void Adopt(uint8_t* bytes, size_t size);
  void Free();

  // One packed record of the model-file form (packed size, unpacked size, raw DEFLATE) at the
  // file cursor `file`, whose unpacked bytes become this cursor's data. An empty record (P or
  // U = 0) leaves the data empty. False when the sizes do not fit the bytes left or the cap, or
  // when U is more than DEFLATE can make of P bytes.
  bool ReadPackedRecord(ModelReadCursor& file);
  // This cursor's bytes followed by the second's, position 0. False when memory runs out.
  bool Join(const ModelReadCursor& second);

  bool ReadLE32(uint32_t* out);
  bool ReadLE16(uint16_t* out);
  bool ReadI32(int32_t* out);
  bool ReadFloat(float* out);
  bool ReadFloats(float* out, int n);
  bool ReadBytes(void* out, size_t n);
  // The NUL-terminated text at the position; false when the end comes before a NUL. Texts
  // longer than maxLength characters are cut (the whole text is still passed over).
  bool ReadString(std::string* out, size_t maxLength = SIZE_MAX);
  bool Skip(uint64_t n);

  const uint8_t* Here() const { return data_ + position_; }
  size_t Left() const { return size_ - position_; }
  bool AtEnd() const { return position_ >= size_; }
  bool Failed() const { return failed_; }
  size_t Size() const { return size_; }
  size_t Position() const { return position_; }

 private:
  bool Need(uint64_t n);

  const uint8_t* data_ = nullptr;
  uint8_t* owned_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
  bool failed_ = false;
};

// Three little-endian floats into out; out is left as it was when they are not there.
CVector3* ReadVector3(ModelReadCursor* cursor, CVector3* out);

// The whole file, at most maxSize bytes (larger files are refused). False when it cannot be
// opened or read.
bool ReadWholeFile(const char* path, size_t maxSize, ModelReadCursor* out);
