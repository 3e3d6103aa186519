// PNG reading: header checks, chunk walk with every length bounded by the bytes left, the
// joined IDAT data through the system's DEFLATE decoder, the row filters undone and each
// row widened to RGBA while it is still in cache.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "common/deflate.h"
#include "lib3d/image/crc32.h"
#include "lib3d/image/png_filters.h"
#include "lib3d/image/png_reader.h"
#include "platform/sys/files.h"

namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;  // signature, IHDR length and type, fields, CRC
// The decoder needs no bytes past its input; the padding keeps a margin all the same.
constexpr size_t kInputPadding = 8;

enum ColourType { kGrey = 0, kRgb = 2, kPalette = 3, kRgba = 6 };

uint32_t ReadBE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

struct Header {
  uint32_t width = 0, height = 0;
  int colourType = 0;
  int bytesPerPixel = 0;
};

bool ReadHeader(const uint8_t* data, size_t size, Header* header) {
  if (size < kHeaderEnd || std::memcmp(data, kSignature, 8) != 0) return false;
  if (ReadBE32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  if (Crc32(data + 12, 4 + 13) != ReadBE32(data + 29)) return false;
  const uint8_t* fields = data + 16;
  header->width = ReadBE32(fields);
  header->height = ReadBE32(fields + 4);
  const uint32_t maxSide = kMaxPngSide;
  if (header->width == 0 || header->height == 0 || header->width > maxSide || header->height > maxSide) return false;
  const int depth = fields[8], compression = fields[10], filterMethod = fields[11], interlace = fields[12];
  if (depth != 8 || compression != 0 || filterMethod != 0 || interlace != 0) return false;
  header->colourType = fields[9];
  switch (header->colourType) {
    case kGrey:
    case kPalette:
      header->bytesPerPixel = 1;
      return true;
    case kRgb:
      header->bytesPerPixel = 3;
      return true;
    case kRgba:
      header->bytesPerPixel = 4;
      return true;
    default:
      return false;
  }
}

bool SameType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Walks the chunks after IHDR: fills the palette (zero where PLTE says nothing) and joins
// the IDAT data whose CRC matches, followed by kInputPadding zeros.
void ReadChunks(const uint8_t* data, size_t size, uint8_t palette[768], std::vector<uint8_t>* joined) {
  joined->reserve(size - kHeaderEnd + kInputPadding);  // the data cannot outgrow the file
  size_t pos = kHeaderEnd;
  while (size - pos >= 8) {
    const uint32_t length = ReadBE32(data + pos);
    const uint8_t* type = data + pos + 4;
    const size_t left = size - pos - 8;
    if (length > left || left - length < 4) break;  // the chunk runs past the end
    const uint8_t* body = type + 4;
    if (SameType(type, "IEND")) break;
    if (SameType(type, "PLTE")) {
      std::memcpy(palette, body, length < 768 ? length : 768);
    } else if (SameType(type, "IDAT") && Crc32(type, 4 + static_cast<size_t>(length)) == ReadBE32(body + length)) {
      joined->insert(joined->end(), body, body + length);
    }
    pos += 12 + static_cast<size_t>(length);
  }
  joined->insert(joined->end(), kInputPadding, 0);
}

// Widens one unfiltered row of 1- or 3-byte pixels to RGBA.
void WidenRow(int colourType, const uint8_t* row, uint32_t width, const uint8_t* palette, uint8_t* out) {
  switch (colourType) {
    case kRgb: {
      uint32_t x = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      // One word a pixel: r, g, b and the next pixel's red, which the opaque alpha replaces.
      for (; x + 1 < width; ++x, row += 3, out += 4) {
        uint32_t pixel;
        std::memcpy(&pixel, row, 4);
        pixel |= 0xFF000000u;
        std::memcpy(out, &pixel, 4);
      }
#endif
      for (; x < width; ++x, row += 3, out += 4) {
        out[0] = row[0];
        out[1] = row[1];
        out[2] = row[2];
        out[3] = 255;
      }
      return;
    }
    case kPalette:
      for (uint32_t x = 0; x < width; ++x, out += 4) {
        const uint8_t* entry = palette + 3 * row[x];
        out[0] = entry[0];
        out[1] = entry[1];
        out[2] = entry[2];
        out[3] = 255;
      }
      return;
    default:
      for (uint32_t x = 0; x < width; ++x, out += 4) {
        out[0] = out[1] = out[2] = row[x];
        out[3] = 255;
      }
      return;
  }
}

}  // namespace

// One buffer holds both the decoded rows and the pixels. RGBA rows are unfiltered straight
// into their final place, each one filter byte further down than the last. Narrower rows
// are decoded into the end of the buffer and widened from a pair of scratch rows; the
// pixels written never reach the decoded rows not yet read.
bool DecodePng(const uint8_t* data, size_t size, CImage* image) {
  *image = CImage{};
  Header header;
  if (!data || !ReadHeader(data, size, &header)) return false;

  uint8_t palette[768] = {};
  std::vector<uint8_t> joined;
  ReadChunks(data, size, palette, &joined);

  // At most (4 x 16384 + 1) x 16384 bytes: the sizes fit 32 bits, computed in 64 anyway.
  const uint32_t width = header.width, height = header.height;
  const int bpp = header.bytesPerPixel;
  const uint64_t rowBytes = static_cast<uint64_t>(width) * bpp;
  const uint64_t rawSize = (rowBytes + 1) * height;
  const uint64_t pixelRowBytes = static_cast<uint64_t>(width) * 4;
  const uint64_t bufferSize = rawSize > pixelRowBytes * height ? rawSize : pixelRowBytes * height;
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bufferSize]);
  std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[2 * rowBytes]());
  if (!pixels || !scratch) return false;
  uint8_t* raw = pixels.get() + (bufferSize - rawSize);

  // Whatever the stream does not produce comes out as zeros.
  InflateSetExpectedSize(static_cast<uint32_t>(rawSize));
  InflateStream(joined.data(), joined.size() - kInputPadding, raw);

  uint8_t* prior = scratch.get();  // zeros above the first row
  uint8_t* current = scratch.get() + rowBytes;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* line = raw + (rowBytes + 1) * y;
    uint8_t* out = pixels.get() + pixelRowBytes * y;
    if (header.colourType == kRgba) {
      UnfilterRow(line[0], line + 1, out, prior, rowBytes, bpp);
      prior = out;
    } else {
      UnfilterRow(line[0], line + 1, current, prior, rowBytes, bpp);
      WidenRow(header.colourType, current, width, palette, out);
      std::swap(prior, current);
    }
  }

  image->pixels = pixels.release();
  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  image->hasAlpha = header.colourType == kRgba;
  image->grey = header.colourType == kGrey;
  return true;
}

bool ReadPng(const char* path, CImage* image, int alphaMode) {
  *image = CImage{};
  FILE* file = path ? SysOpenFile(path, "rb") : nullptr;
  if (!file) return false;
  struct stat status;
  bool ok = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
  const size_t length = ok ? static_cast<size_t>(status.st_size) : 0;
  std::unique_ptr<uint8_t[]> bytes(ok ? new (std::nothrow) uint8_t[length + 1] : nullptr);
  ok = bytes && std::fread(bytes.get(), 1, length, file) == length;
  std::fclose(file);
  return ok && DecodePng(bytes.get(), length, image);
}
