// Our DEFLATE decoder against zlib's inflate on the same level-6 raw streams: a few MB of
// text-like and of binary data made at run time. Prints the output rate of each (best of
// several runs, processor time) and our rate over zlib's.
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "bench/bench_timing.h"
#include "common/deflate.h"
#include "tests/common/sample_data.h"
#include "tests/common/zlib_oracle.h"


namespace {

constexpr int kRuns = 15;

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
  double oursTotal = 0, zlibTotal = 0, bytesTotal = 0;
  std::printf("%-8s %9s %9s %11s %11s %7s\n", "data", "MB", "packed", "ours MB/s", "zlib MB/s", "ratio");
  for (const Set& set : sets) {
    const std::vector<uint8_t> packed = ZlibDeflateRaw(set.data, 6);
    std::vector<uint8_t> ours(set.data.size()), theirs(set.data.size());
    if (!OursDecode(packed, &ours) || ours != set.data || !ZlibDecode(&zs, packed, &theirs) || theirs != set.data) {
      std::printf("%s: decoded bytes differ\n", set.name);
      return 1;
    }
    const double oursSeconds = BestSeconds(kRuns, [&] { OursDecode(packed, &ours); });
    const double zlibSeconds = BestSeconds(kRuns, [&] { ZlibDecode(&zs, packed, &theirs); });
    const double mb = set.data.size() / 1e6;
    std::printf("%-8s %9.2f %9.2f %11.1f %11.1f %7.2f\n", set.name, mb, packed.size() / 1e6, mb / oursSeconds,
                mb / zlibSeconds, zlibSeconds / oursSeconds);
    oursTotal += oursSeconds;
    zlibTotal += zlibSeconds;
    bytesTotal += mb;
  }
  inflateEnd(&zs);
  std::printf("%-8s %9.2f %9s %11.1f %11.1f %7.2f\n", "all", bytesTotal, "", bytesTotal / oursTotal,
              bytesTotal / zlibTotal, zlibTotal / oursTotal);
  return 0;
}
