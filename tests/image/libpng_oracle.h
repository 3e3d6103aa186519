// libpng as the reference PNG codec of the image tests and benchmark (never linked into the
// product), plus a chunk-level editor built on zlib's CRC to make damaged files.
#pragma once

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// What libpng is asked to write.
struct OracleImage {
  int width = 0, height = 0;
  int colourType = PNG_COLOR_TYPE_RGB;  // PNG_COLOR_TYPE_GRAY, _RGB, _PALETTE, _RGB_ALPHA, _GRAY_ALPHA
  int bitDepth = 8;
  std::vector<uint8_t> samples;  // rows of width x channels samples (16-bit: big-endian pairs)
  std::vector<png_color> palette;
};

struct OracleWriteOptions {
  int filter = PNG_FILTER_NONE;  // one of the PNG_FILTER_* bits: every row uses it
  bool interlaced = false;
  size_t idatBytes = 0;  // > 0: IDAT chunks of at most this many bytes
  bool extraChunks = false;  // text, gamma and background before IDAT, text after it
  int level = 6;
};

inline int OracleChannels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    default:
      return 1;
  }
}

namespace libpng_oracle_detail {

inline void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline void Flush(png_structp) {}

struct Reader {
  const uint8_t* data;
  size_t size, pos;
};

inline void Read(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->size - r->pos < length) png_error(png, "read past the end");
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
}

}  // namespace libpng_oracle_detail

// Encodes with libpng; empty on failure.
inline std::vector<uint8_t> LibpngEncode(const OracleImage& image, const OracleWriteOptions& options) {
  // Everything with a destructor lives before setjmp: a libpng error jumps back over the rest.
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows(image.height);
  png_text before{}, after{};
  char key[] = "Title", text[] = "a card table";
  char afterKey[] = "Comment", afterText[] = "after the image data";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, libpng_oracle_detail::Append, libpng_oracle_detail::Flush);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, options.filter);
  png_set_compression_level(png, options.level);
  if (options.idatBytes) png_set_compression_buffer_size(png, options.idatBytes);
  png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colourType,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  if (!image.palette.empty()) {
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
  }
  if (options.extraChunks) {
    before.compression = PNG_TEXT_COMPRESSION_NONE;
    before.key = key;
    before.text = text;
    png_set_text(png, info, &before, 1);
    png_set_gAMA(png, info, 0.45455);
    if (image.colourType != PNG_COLOR_TYPE_PALETTE) {
      png_color_16 background{};
      png_set_bKGD(png, info, &background);
    }
  }
  png_write_info(png, info);
  const size_t rowBytes = static_cast<size_t>(image.width) * OracleChannels(image.colourType) * (image.bitDepth / 8);
  for (int y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(image.samples.data() + rowBytes * y);
  png_write_image(png, rows.data());
  if (options.extraChunks) {
    after.compression = PNG_TEXT_COMPRESSION_NONE;
    after.key = afterKey;
    after.text = afterText;
    png_set_text(png, info, &after, 1);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Decodes with libpng into 8-bit RGBA (grey and palette expanded, alpha 255 where the file has
// none); false when libpng refuses the file.
inline bool LibpngDecodeRgba(const uint8_t* data, size_t size, std::vector<uint8_t>* rgba, int* width,
                             int* height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  libpng_oracle_detail::Reader reader{data, size, 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, libpng_oracle_detail::Read);
  png_read_info(png, info);
  *width = static_cast<int>(png_get_image_width(png, info));
  *height = static_cast<int>(png_get_image_height(png, info));
  const int colourType = png_get_color_type(png, info);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colourType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_strip_16(png);
  png_read_update_info(png, info);
  rgba->assign(static_cast<size_t>(*width) * *height * 4, 0);
  rows.resize(*height);
  for (int y = 0; y < *height; ++y) rows[y] = rgba->data() + static_cast<size_t>(*width) * 4 * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// A PNG file as its list of chunks, for tests that damage one part of a valid file.
struct PngChunk {
  std::string type;
  std::vector<uint8_t> data;
  uint32_t crc = 0;  // as stored; Serialize recomputes it unless keepCrc
  bool keepCrc = false;
};

inline uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

inline void PutBigEndian32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline std::vector<PngChunk> SplitChunks(const std::vector<uint8_t>& png) {
  std::vector<PngChunk> chunks;
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t length = BigEndian32(&png[pos]);
    PngChunk chunk;
    chunk.type.assign(reinterpret_cast<const char*>(&png[pos + 4]), 4);
    chunk.data.assign(png.begin() + pos + 8, png.begin() + pos + 8 + length);
    chunk.crc = BigEndian32(&png[pos + 8 + length]);
    chunks.push_back(chunk);
    pos += 12 + length;
  }
  return chunks;
}

inline uint32_t ChunkCrc(const PngChunk& chunk) {
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.type.data()), 4);
  // zlib answers a null buffer with its start value, so an empty chunk stops at its type.
  if (chunk.data.empty()) return static_cast<uint32_t>(crc);
  return static_cast<uint32_t>(crc32(crc, chunk.data.data(), static_cast<uInt>(chunk.data.size())));
}

inline std::vector<uint8_t> JoinChunks(const std::vector<PngChunk>& chunks) {
  std::vector<uint8_t> png = {137, 80, 78, 71, 13, 10, 26, 10};
  for (const PngChunk& chunk : chunks) {
    uint8_t word[4];
    PutBigEndian32(word, static_cast<uint32_t>(chunk.data.size()));
    png.insert(png.end(), word, word + 4);
    png.insert(png.end(), chunk.type.begin(), chunk.type.end());
    png.insert(png.end(), chunk.data.begin(), chunk.data.end());
    PutBigEndian32(word, chunk.keepCrc ? chunk.crc : ChunkCrc(chunk));
    png.insert(png.end(), word, word + 4);
  }
  return png;
}
