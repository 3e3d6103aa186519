// Our DEFLATE decoder against zlib's inflate and libdeflate's decompressor on the same level-6
// raw streams: a few MB of text-like and of binary data made at run time. Prints the output
// rate of each (best of several rounds, processor time; the decoders take turns in a round) and
// our rate over each reference's.
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "bench/bench_timing.h"
#include "common/deflate.h"
#include "tests/common/libdeflate_oracle.h"
#include "tests/common/sample_data.h"
#include "tests/common/zlib_oracle.h"

namespace {

constexpr int kRuns = 25;

bool OursDecode(const std::vector<uint8_t>& packed, std::vector<uint8_t>* out) {
  InflateSetExpectedSize(static_cast<uint32_t>(out->size()));
  InflateResetPool();
  const uint32_t produced = InflateRaw(packed.data(), packed.size(), out->data());
  InflateResetPool();
  return produced == out->size();
}

bool ZlibDecode(z_stream* s, const std::vector<uint8_t>& packed, std::vector<uint8_t>* out) {
  inflateReset(s);
  s->next_in = const_cast<Bytef*>(packed.data());
  s->avail_in = static_cast<uInt>(packed.size());
  s->next_out = out->data();
  s->avail_out = static_cast<uInt>(out->size());
  return inflate(s, Z_FINISH) == Z_STREAM_END;
}

}  // namespace

int main() {
  struct Set {
    const char* name;
    std::vector<uint8_t> data;
  };
  const Set sets[] = {{"text", TextLikeData(6 << 20, 1)}, {"binary", BinaryLikeData(6 << 20, 2)}};
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) return 1;
  libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
  if (!ld) return 1;
  double oursTotal = 0, zlibTotal = 0, libdeflateTotal = 0, bytesTotal = 0;
  std::printf("%-8s %7s %7s %10s %10s %10s %8s %8s\n", "data", "MB", "packed", "ours MB/s", "zlib MB/s",
              "ldfl MB/s", "vs zlib", "vs ldfl");
  const auto row = [](const char* name, double mb, const char* packed, double ours, double zlib, double libdeflate) {
    std::printf("%-8s %7.2f %7s %10.1f %10.1f %10.1f %8.2f %8.2f\n", name, mb, packed, mb / ours, mb / zlib,
                mb / libdeflate, zlib / ours, libdeflate / ours);
  };
  for (const Set& set : sets) {
    const std::vector<uint8_t> packed = ZlibDeflateRaw(set.data, 6);
    std::vector<uint8_t> ours(set.data.size()), theirs(set.data.size()), libdeflates(set.data.size());
    if (!OursDecode(packed, &ours) || ours != set.data || !ZlibDecode(&zs, packed, &theirs) || theirs != set.data ||
        !LibdeflateInflateRaw(ld, packed.data(), packed.size(), &libdeflates) || libdeflates != set.data) {
      std::printf("%s: decoded bytes differ\n", set.name);
      return 1;
    }
    // The three decoders take turns in each round, so that a busy spell of the machine falls on
    // all of them alike; each keeps its best round.
    double oursSeconds = 1e9, zlibSeconds = 1e9, libdeflateSeconds = 1e9;
    const auto keepBest = [](double* best, double start) {
      const double t = CpuSeconds() - start;
      if (t < *best) *best = t;
    };
    for (int run = 0; run < kRuns; ++run) {
      double start = CpuSeconds();
      OursDecode(packed, &ours);
      keepBest(&oursSeconds, start);
      start = CpuSeconds();
      ZlibDecode(&zs, packed, &theirs);
      keepBest(&zlibSeconds, start);
      start = CpuSeconds();
      LibdeflateInflateRaw(ld, packed.data(), packed.size(), &libdeflates);
      keepBest(&libdeflateSeconds, start);
    }
    const double mb = set.data.size() / 1e6;
    char packedMb[16];
    std::snprintf(packedMb, sizeof packedMb, "%.2f", packed.size() / 1e6);
    row(set.name, mb, packedMb, oursSeconds, zlibSeconds, libdeflateSeconds);
    oursTotal += oursSeconds;
    zlibTotal += zlibSeconds;
    libdeflateTotal += libdeflateSeconds;
    bytesTotal += mb;
  }
  inflateEnd(&zs);
  libdeflate_free_decompressor(ld);
  row("all", bytesTotal, "", oursTotal, zlibTotal, libdeflateTotal);
  return 0;
}
