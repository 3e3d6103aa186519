// Loading a script file: plain text, or packed ("zzz" raw DEFLATE, "zzw" packed record).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/deflate.h"
#include "platform/sys/files.h"
#include "server/script/program.h"
#include "server/script/reader.h"

namespace {
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Decodes a packed script; null when the header lies or the payload does not unpack.
char* UnpackScript(const uint8_t* bytes, size_t length, uint32_t* textSize) {
  if (length < 12) return nullptr;
  uint32_t unpacked = ReadU32(bytes + 4);
  uint32_t packed = ReadU32(bytes + 8);
  if (unpacked == 0 || unpacked > kMaxUnpackedSize || packed > length - 12) return nullptr;
  // The decoder may look a few bytes past the payload: give it zeroed room.
  std::vector<uint8_t> payload(bytes + 12, bytes + 12 + packed);
  payload.resize(static_cast<size_t>(packed) + 8, 0);
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(unpacked) + 1));
  if (!text) return nullptr;
  if (bytes[2] == 'z') {
    InflateSetExpectedSize(unpacked);
    InflateResetPool();
    InflateRaw(payload.data(), packed, reinterpret_cast<uint8_t*>(text));
    InflateResetPool();
  } else {
    CPackedBlock block;
    block.filter = 1;
    block.packedSize = packed;
    block.unpackedSize = unpacked;
    block.data = payload.data();
    uint8_t* out = UnpackChunk(&block);
    if (!out) {
      std::free(text);
      return nullptr;
    }
    std::memcpy(text, out, unpacked);
    delete[] out;
  }
  text[unpacked] = 0;
  *textSize = unpacked;
  return text;
}
}  // namespace

void ScriptStream::LoadFileBytes(const uint8_t* bytes, size_t length) {
  Reset();
  bool packed = length >= 4 && bytes[0] == 'z' && bytes[1] == 'z' &&
                (bytes[2] == 'z' || bytes[2] == 'w') && bytes[3] == 0;
  char* text = nullptr;
  uint32_t textSize = 0;
  if (packed) {
    text = UnpackScript(bytes, length, &textSize);
  } else if (length <= kMaxUnpackedSize) {
    text = static_cast<char*>(std::malloc(length + 1));
    if (text) {
      if (length) std::memcpy(text, bytes, length);
      text[length] = 0;
      textSize = static_cast<uint32_t>(length);
    }
  }
  if (!text) return;
  data = text;
  size = textSize;
  owned_ = true;
}

bool ReadScriptFile(const char* path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  FILE* file = SysOpenFile(path, "rb");
  if (!file) return false;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes->insert(bytes->end(), chunk, chunk + got);
    if (bytes->size() > kMaxUnpackedSize) break;
  }
  std::fclose(file);
  return true;
}

void ScriptStream::Open(const char* path) {
  Reset();
  std::vector<uint8_t> bytes;
  if (!ReadScriptFile(path, &bytes)) return;
  LoadFileBytes(bytes.data(), bytes.size());
}

void LoadSections(SectionEntry* table, const char* path) {
  ScriptStream stream;
  stream.Open(path);
  LoadSectionsFromStream(table, &stream);
}
