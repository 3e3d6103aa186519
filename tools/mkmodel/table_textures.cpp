// The table's textures, drawn from periodic value noise so that they tile without seams:
// a felt of fine fibres over a faint mottle, and wood with wavy grain running along u.
#include <cmath>
#include <cstdint>

#include "tools/mkmodel/table_model.h"

namespace {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

float Random01(uint32_t x, uint32_t y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f; }

// Smooth value noise on a lattice of cellsX × cellsY cells over the unit square, wrapping at its
// edges; x and y in [0, 1).
float PeriodicNoise(float x, float y, int cellsX, int cellsY, uint32_t seed) {
  const float fx = x * cellsX, fy = y * cellsY;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - ix, ty = fy - iy;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int cx, int cy) {
    return Random01(static_cast<uint32_t>((cx % cellsX + cellsX) % cellsX),
                    static_cast<uint32_t>((cy % cellsY + cellsY) % cellsY), seed);
  };
  const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

float Octaves(float x, float y, int cellsX, int cellsY, int octaves, uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * PeriodicNoise(x, y, cellsX << o, cellsY << o, seed + o);
    total += weight;
    weight *= 0.5f;
  }
  return sum / total;
}

uint8_t Channel(float v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5f); }

}  // namespace

std::vector<uint8_t> MakeFeltPixels(int size) {
  std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      const float mottle = Octaves(u, v, 4, 4, 3, 11) - 0.5f;
      const float fibre = Random01(x, y, 7) - 0.5f;
      const float shade = 1.0f + 0.10f * mottle + 0.07f * fibre;
      uint8_t* p = &rgb[(static_cast<size_t>(y) * size + x) * 3];
      p[0] = Channel(30 * shade);
      p[1] = Channel(112 * shade);
      p[2] = Channel(64 * shade);
    }
  }
  return rgb;
}

std::vector<uint8_t> MakeWoodPixels(int size, bool dark) {
  const float light[3] = {dark ? 104.0f : 188.0f, dark ? 62.0f : 124.0f, dark ? 34.0f : 72.0f};
  const float deep[3] = {dark ? 62.0f : 128.0f, dark ? 34.0f : 76.0f, dark ? 18.0f : 40.0f};
  const int rings = 6;
  std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      // Grain lines run along u; the noise bends them, stretched along u.
      const float warp = Octaves(u, v, 2, 8, 3, dark ? 23 : 29);
      const float t = v * rings + 1.5f * warp;
      float ring = 0.5f + 0.5f * std::sin(2 * 3.14159265f * t);
      ring = ring * ring;
      const float streak = 0.06f * (Octaves(u, v, 8, 64, 2, 31) - 0.5f);
      uint8_t* p = &rgb[(static_cast<size_t>(y) * size + x) * 3];
      for (int c = 0; c < 3; ++c) p[c] = Channel((light[c] + (deep[c] - light[c]) * ring) * (1.0f + streak));
    }
  }
  return rgb;
}
