// zlib as the reference codec of the tests and benchmarks (never linked into the product).
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Raw DEFLATE (no zlib header) of data at a level and strategy; flushEvery > 0 inserts a
// sync flush (an empty stored block) after every that many input bytes.
inline std::vector<uint8_t> ZlibDeflateRaw(const std::vector<uint8_t>& data, int level,
                                           int strategy = Z_DEFAULT_STRATEGY, size_t flushEvery = 0) {
  z_stream s{};
  if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return {};
  std::vector<uint8_t> out(deflateBound(&s, data.size()) + 64 + (flushEvery ? data.size() / flushEvery * 8 : 0));
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  size_t done = 0;
  for (;;) {
    size_t chunk = flushEvery ? std::min(flushEvery, data.size() - done) : data.size() - done;
    s.next_in = const_cast<Bytef*>(data.data()) + done;
    s.avail_in = static_cast<uInt>(chunk);
    done += chunk;
    int flush = done == data.size() ? Z_FINISH : Z_SYNC_FLUSH;
    int rc = deflate(&s, flush);
    if (flush == Z_FINISH) {
      if (rc != Z_STREAM_END) out.clear();
      break;
    }
  }
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Inflates raw DEFLATE data into out; true when the stream ends cleanly with out's size.
inline bool ZlibInflateRaw(const uint8_t* in, size_t inLength, std::vector<uint8_t>* out) {
  std::vector<uint8_t> room(out->size() + 1);  // one more byte: a longer output fails
  z_stream s{};
  if (inflateInit2(&s, -15) != Z_OK) return false;
  s.next_in = const_cast<Bytef*>(in);
  s.avail_in = static_cast<uInt>(inLength);
  s.next_out = room.data();
  s.avail_out = static_cast<uInt>(room.size());
  int rc = inflate(&s, Z_FINISH);
  bool ok = rc == Z_STREAM_END && s.total_out == out->size();
  inflateEnd(&s);
  std::copy(room.begin(), room.end() - 1, out->begin());
  return ok;
}

// The number of bytes each block of a raw DEFLATE stream produces, in stream order.
inline std::vector<size_t> ZlibBlockSizes(const uint8_t* in, size_t inLength, size_t outLength) {
  std::vector<size_t> sizes;
  std::vector<uint8_t> out(outLength + 1);
  z_stream s{};
  if (inflateInit2(&s, -15) != Z_OK) return sizes;
  s.next_in = const_cast<Bytef*>(in);
  s.avail_in = static_cast<uInt>(inLength);
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  size_t before = 0;
  for (;;) {
    int rc = inflate(&s, Z_BLOCK);
    if (rc == Z_OK && (s.data_type & 128)) {  // just after an end-of-block code
      sizes.push_back(s.total_out - before);
      before = s.total_out;
      if (s.data_type & 64) break;  // of the final block
      continue;
    }
    if (rc == Z_STREAM_END) sizes.push_back(s.total_out - before);
    break;
  }
  inflateEnd(&s);
  return sizes;
}
