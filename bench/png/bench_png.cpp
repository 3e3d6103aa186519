// Our PNG decoder against libpng on the same files: RGB and RGBA pictures of 256 x 256 and
// 1024 x 1024 made at run time (gradients, discs, flat areas and a little noise), written by
// libpng with its default compression and adaptive row filters. Both decode from memory to
// RGBA. Prints the pixel rate of each (best of several runs, processor time) and libpng's
// time over ours: above 1.0 ours is faster.

#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_timing.h"
#include "lib3d/image/png_reader.h"
#include "tests/image/libpng_oracle.h"


namespace {

constexpr int kRuns = 15;

// A texture-like picture: a diagonal gradient, a few soft discs, flat bands, and noise of
// a few levels so that the filters and the compressor have real work.
OracleImage Picture(int side, int colourType, uint32_t seed) {
  OracleImage image;
  image.width = image.height = side;
  image.colourType = colourType;
  const int channels = OracleChannels(colourType);
  image.samples.resize(static_cast<size_t>(side) * side * channels);
  std::mt19937 random(seed);
  struct Disc {
    float x, y, r;
    uint8_t colour[4];
  } discs[6];
  for (Disc& d : discs) {
    d.x = static_cast<float>(random() % side);
    d.y = static_cast<float>(random() % side);
    d.r = static_cast<float>(side / 10 + random() % (side / 4));
    for (uint8_t& c : d.colour) c = static_cast<uint8_t>(random());
  }
  size_t i = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool band = (y / (side / 8)) % 3 == 2;
      const Disc* inside = nullptr;
      for (const Disc& d : discs) {
        if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) < d.r * d.r) inside = &d;
      }
      for (int c = 0; c < channels; ++c, ++i) {
        int v = band ? 90 + 40 * c : (x + y) * 255 / (2 * side) + 30 * c;
        if (inside) v = inside->colour[c];
        if (!band) v += static_cast<int>(random() % 7) - 3;
        if (c == 3) v = inside ? 255 : 128 + (x * 127) / side;
        image.samples[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  }
  return image;
}

}  // namespace

int main() {
  std::printf("%-6s %6s %9s %12s %12s %7s\n", "image", "side", "file KB", "ours Mpx/s", "libpng Mpx/s", "ratio");
  double oursTotal = 0, libpngTotal = 0;
  for (const int colourType : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA}) {
    for (const int side : {256, 1024}) {
      const OracleImage picture = Picture(side, colourType, static_cast<uint32_t>(side + colourType));
      OracleWriteOptions options;
      options.filter = PNG_ALL_FILTERS;
      const std::vector<uint8_t> png = LibpngEncode(picture, options);
      std::vector<uint8_t> reference;
      int w = 0, h = 0;
      CImage image;
      if (png.empty() || !LibpngDecodeRgba(png.data(), png.size(), &reference, &w, &h) ||
          !DecodePng(png.data(), png.size(), &image) ||
          !std::equal(reference.begin(), reference.end(), image.pixels)) {
        std::printf("%d x %d: the decoders disagree\n", side, side);
        return 1;
      }
      FreeImage(&image);
      const double ours = BestSeconds(kRuns, [&] {
        CImage decoded;
        DecodePng(png.data(), png.size(), &decoded);
        FreeImage(&decoded);
      });
      const double theirs = BestSeconds(kRuns, [&] { LibpngDecodeRgba(png.data(), png.size(), &reference, &w, &h); });
      const double mpx = static_cast<double>(side) * side / 1e6;
      std::printf("%-6s %6d %9.1f %12.1f %12.1f %7.2f\n", colourType == PNG_COLOR_TYPE_RGB ? "RGB" : "RGBA", side,
                  png.size() / 1024.0, mpx / ours, mpx / theirs, theirs / ours);
      oursTotal += ours;
      libpngTotal += theirs;
    }
  }
  std::printf("all: libpng time over ours %.2f (goal >= 1.0)\n", libpngTotal / oursTotal);
  return 0;
}
