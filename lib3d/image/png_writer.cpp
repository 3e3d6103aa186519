// PNG encoding: IHDR, one IDAT (zlib header 0x78 0x9C, fixed-code DEFLATE, Adler-32), IEND.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/deflate.h"
#include "lib3d/image/adler32.h"
#include "lib3d/image/crc32.h"
#include "lib3d/image/png_filters.h"
#include "lib3d/image/png_writer.h"
#include "platform/sys/files.h"

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Most significant byte first, as PNG stores integers: 800 is appended as 00 00 03 20.
void PutBE32(std::vector<uint8_t>* out, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  out->insert(out->end(), bytes, bytes + 4);
}

// Appends a chunk whose data the caller has already appended after the 8 header bytes at
// start: fills in the length and adds the CRC over type and data.
void CloseChunk(std::vector<uint8_t>* out, size_t start) {
  const uint32_t length = static_cast<uint32_t>(out->size() - start - 8);
  for (int i = 0; i < 4; ++i) (*out)[start + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  // The CRC is computed before PutBE32 grows the vector, so the pointer taken from data() is still
  // valid while it is read.
  PutBE32(out, Crc32(out->data() + start + 4, length + 4));
}

// Leaves four zero bytes for the length, which CloseChunk fills in once the data is there. The
// chunk is returned as an offset because appending may move the vector's storage.
size_t OpenChunk(std::vector<uint8_t>* out, const char* type) {
  const size_t start = out->size();
  out->insert(out->end(), 4, 0);
  out->insert(out->end(), type, type + 4);
  return start;
}

}  // namespace

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, int filter, std::vector<uint8_t>* png) {
  png->clear();
  if (!pixels || width < 1 || height < 1 || width > kMaxPngSide || height > kMaxPngSide) return false;
  if ((channels != 3 && channels != 4) || filter < 0 || filter > 4) return false;
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  // Each row gains one byte for its filter type. The largest case, 4 channels at 16384 x 16384,
  // gives 65537 x 16384 = 1073758208 bytes, which fits the 32-bit size passed to DeflateBuffer.
  const size_t filteredSize = (rowBytes + 1) * static_cast<size_t>(height);
  std::unique_ptr<uint8_t[]> filtered(new (std::nothrow) uint8_t[filteredSize]);
  std::unique_ptr<uint8_t[]> zeroRow(new (std::nothrow) uint8_t[rowBytes]());
  if (!filtered || !zeroRow) return false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + rowBytes * y;
    // Prediction uses the unfiltered row above, so prior points into pixels and not into the
    // filtered buffer.
    const uint8_t* prior = y > 0 ? row - rowBytes : zeroRow.get();
    uint8_t* out = filtered.get() + (rowBytes + 1) * y;
    out[0] = static_cast<uint8_t>(filter);
    FilterRow(filter, row, prior, rowBytes, channels, out + 1);
  }

  CPackedBlock* packed = DeflateBuffer(filtered.get(), static_cast<uint32_t>(filteredSize));
  if (!packed) return false;
  // Signature 8, IHDR 25 (12 of framing, 13 of data), IDAT framing 12, zlib header and Adler-32 6,
  // IEND 12.
  png->reserve(8 + 25 + 12 + 6 + packed->packedSize + 12);
  png->insert(png->end(), kSignature, kSignature + 8);

  const size_t ihdr = OpenChunk(png, "IHDR");
  PutBE32(png, static_cast<uint32_t>(width));
  PutBE32(png, static_cast<uint32_t>(height));
  // Bit depth, colour type, compression, filter method, interlace.
  const uint8_t fields[5] = {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0};
  png->insert(png->end(), fields, fields + 5);
  CloseChunk(png, ihdr);

  const size_t idat = OpenChunk(png, "IDAT");
  png->push_back(0x78);
  png->push_back(0x9C);
  png->insert(png->end(), packed->data, packed->data + packed->packedSize);
  // The Adler-32 covers the filtered bytes before packing, while the chunk's CRC covers the packed
  // stream, this checksum included.
  PutBE32(png, Adler32(filtered.get(), filteredSize));
  CloseChunk(png, idat);
  FreePackedBlock(packed);

  // IEND has no data, so its length stays 0 and its CRC covers the type alone.
  CloseChunk(png, OpenChunk(png, "IEND"));
  return true;
}

bool WritePngFile(const char* path, const uint8_t* pixels, int width, int height, int channels, int filter) {
  std::vector<uint8_t> png;
  // Encoding finishes in memory before the file is opened, so a refused image leaves an existing
  // file untouched.
  if (!EncodePng(pixels, width, height, channels, filter, &png)) return false;
  FILE* file = SysOpenFile(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose comes first so that the file is closed even after a short write; its result counts
  // because buffered bytes may only fail to reach the file then.
  return std::fclose(file) == 0 && written;
}

bool WritePng(const char* path, const CImage* image, int filter) {
  if (!image || !image->pixels || filter < 0 || filter > 3) return false;
  if (image->width < 1 || image->height < 1 || image->width > kMaxPngSide || image->height > kMaxPngSide) {
    return false;
  }
  const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
  std::unique_ptr<uint8_t[]> rgb(new (std::nothrow) uint8_t[count * 3]);
  if (!rgb) return false;
  const uint8_t* in = image->pixels;
  uint8_t* out = rgb.get();
  for (size_t i = 0; i < count; ++i, in += 4, out += 3) {
    // The low bits are cleared, not rounded: 255 becomes 248 in red and blue and 252 in green.
    out[0] = in[0] & 0xF8;
    out[1] = in[1] & 0xFC;
    out[2] = in[2] & 0xF8;
  }
  return WritePngFile(path, rgb.get(), image->width, image->height, 3, filter);
}
