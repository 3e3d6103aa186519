// The model readers' cursor: bounded little-endian reads, packed records and whole files.
#include "lib3d/model/model_read_cursor.h"

#include <cstring>
#include <new>

#include "common/deflate.h"
#include "platform/sys/files.h"

void ModelReadCursor::View(const uint8_t* bytes, size_t size) {
  Free();
  data_ = bytes;
  size_ = bytes ? size : 0;
}

void ModelReadCursor::Adopt(uint8_t* bytes, size_t size) {
  Free();
  owned_ = bytes;
  data_ = bytes;
  size_ = bytes ? size : 0;
}

void ModelReadCursor::Free() {
  delete[] owned_;
  owned_ = nullptr;
  data_ = nullptr;
  size_ = position_ = 0;
  failed_ = false;
}

bool ModelReadCursor::Need(uint64_t n) {
  if (failed_ || n > Left()) {
    failed_ = true;
    return false;
  }
  return true;
}

bool ModelReadCursor::ReadBytes(void* out, size_t n) {
  if (!Need(n)) return false;
  if (n) std::memcpy(out, data_ + position_, n);
  position_ += n;
  return true;
}

bool ModelReadCursor::ReadLE32(uint32_t* out) {
  if (!Need(4)) return false;
  const uint8_t* p = data_ + position_;
  *out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
  position_ += 4;
  return true;
}

bool ModelReadCursor::ReadLE16(uint16_t* out) {
  if (!Need(2)) return false;
  const uint8_t* p = data_ + position_;
  *out = static_cast<uint16_t>(p[0] | p[1] << 8);
  position_ += 2;
  return true;
}

bool ModelReadCursor::ReadI32(int32_t* out) {
  uint32_t v;
  if (!ReadLE32(&v)) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

bool ModelReadCursor::ReadFloat(float* out) {
  uint32_t v;
  if (!ReadLE32(&v)) return false;
  std::memcpy(out, &v, 4);
  return true;
}

bool ModelReadCursor::ReadFloats(float* out, int n) {
  if (!Need(4ull * n)) return false;
  for (int i = 0; i < n; ++i) ReadFloat(out + i);
  return true;
}

bool ModelReadCursor::ReadString(std::string* out, size_t maxLength) {
  if (failed_ || AtEnd()) {
    failed_ = true;
    return false;
  }
  const void* nul = std::memchr(data_ + position_, '\0', Left());
  if (!nul) {
    failed_ = true;
    return false;
  }
  const size_t length = static_cast<const uint8_t*>(nul) - (data_ + position_);
  out->assign(reinterpret_cast<const char*>(data_ + position_), length < maxLength ? length : maxLength);
  position_ += length + 1;
  return true;
}

bool ModelReadCursor::Skip(uint64_t n) {
  if (!Need(n)) return false;
  position_ += static_cast<size_t>(n);
  return true;
}

bool ModelReadCursor::ReadPackedRecord(ModelReadCursor& file) {
  Free();
  CPackedBlock block;
  if (file.Left() < 8 || !ReadPackedSizes(file.Here(), file.Left(), PackedSizeOrder::kPackedFirst,
                                          file.Left() - 8, &block)) {
    file.failed_ = true;
    return false;
  }
  file.Skip(8);
  if (block.packedSize == 0 || block.unpackedSize == 0) return true;
  // DEFLATE makes at most 258 bytes of two bits (a length and a distance code of one bit each):
  // an unpacked size beyond that ratio cannot come from the packed bytes and is refused, rather
  // than decoded into a long run of zeros.
  if (block.unpackedSize > 1032ull * block.packedSize + 64) {
    file.Skip(block.packedSize);
    return false;
  }
  block.data = const_cast<uint8_t*>(file.Here());
  uint8_t* unpacked = UnpackChunk(&block);
  file.Skip(block.packedSize);
  if (!unpacked) return false;
  Adopt(unpacked, block.unpackedSize);
  return true;
}

bool ModelReadCursor::Join(const ModelReadCursor& second) {
  const uint64_t total = static_cast<uint64_t>(size_) + second.size_;
  if (total == 0) {
    Free();
    return true;
  }
  uint8_t* joined = new (std::nothrow) uint8_t[total];
  if (!joined) return false;
  if (size_) std::memcpy(joined, data_, size_);
  if (second.size_) std::memcpy(joined + size_, second.data_, second.size_);
  Adopt(joined, static_cast<size_t>(total));
  return true;
}

CVector3* ReadVector3(ModelReadCursor* cursor, CVector3* out) {
  float v[3];
  if (cursor->ReadFloats(v, 3)) out->Set(v[0], v[1], v[2]);
  return out;
}

bool ReadWholeFile(const char* path, size_t maxSize, ModelReadCursor* out) {
  out->Free();
  FILE* f = SysOpenFile(path, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(f) : -1;
  ok = ok && length >= 0 && static_cast<unsigned long>(length) <= maxSize && std::fseek(f, 0, SEEK_SET) == 0;
  uint8_t* bytes = ok ? new (std::nothrow) uint8_t[length ? length : 1] : nullptr;
  ok = bytes && std::fread(bytes, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
  std::fclose(f);
  if (!ok) {
    delete[] bytes;
    return false;
  }
  out->Adopt(bytes, static_cast<size_t>(length));
  return true;
}
