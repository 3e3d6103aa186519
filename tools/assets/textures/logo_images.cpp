// Logo images, computed texel by texel.
#include "tools/assets/textures/logo_images.h"

#include <cmath>

namespace assets {

namespace {

constexpr int kSize = 128;
constexpr double kPi = 3.14159265358979323846;

struct Metal {
  Color base, shadow, highlight;
};

Metal MetalOf(LogoMetal metal) {
  switch (metal) {
    case LogoMetal::kGold: return {Hex(0xd9a93a), Hex(0x5a3a08), Hex(0xfff6d0)};
    case LogoMetal::kSilver: return {Hex(0xb9c2cf), Hex(0x3a4150), Hex(0xffffff)};
    case LogoMetal::kRuby: return {Hex(0xc8202f), Hex(0x42060c), Hex(0xffd6da)};
  }
  return {};
}

// Shading of a sphere normal (nx, ny down the picture, nz toward the viewer).
Color ShadeSphere(const Metal& m, double nx, double ny, double nz) {
  // Light from the top left, in front.
  const double lx = -0.45, ly = -0.55, lz = 0.70;
  const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  const double diffuse = std::fmax(0, (nx * lx + ny * ly + nz * lz) / ll);
  // Half vector between the light and the viewer (0, 0, 1).
  double hx = lx / ll, hy = ly / ll, hz = lz / ll + 1;
  const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl;
  hy /= hl;
  hz /= hl;
  const double spec = std::pow(std::fmax(0, nx * hx + ny * hy + nz * hz), 36);
  // A soft bounce from below keeps the dark side from going flat.
  const double bounce = 0.18 * std::fmax(0, ny) * (1 - nz);
  Color c = Mix(m.shadow, m.base, std::fmin(1, 0.15 + diffuse + bounce));
  c = Mix(c, m.highlight, spec);
  // The rim darkens where the surface turns away.
  return Mix(c, m.shadow, std::pow(1 - nz, 3) * 0.5);
}

}  // namespace

Canvas DrawSphereMap(LogoMetal metal) {
  const Metal m = MetalOf(metal);
  const Color rim = ShadeSphere(m, 0, 1, 0);
  Canvas c(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double nx = 2 * (x + 0.5) / kSize - 1, ny = 2 * (y + 0.5) / kSize - 1;
      const double r2 = nx * nx + ny * ny;
      if (r2 >= 1) {
        // Beyond the sphere the colour of its edge in that direction, so that the echoes,
        // which scale the normal up, keep the rim's tone.
        const double r = std::sqrt(r2);
        c.Set(x, y, Mix(ShadeSphere(m, nx / r, ny / r, 0), rim, 0.3));
        continue;
      }
      c.Set(x, y, ShadeSphere(m, nx, ny, std::sqrt(1 - r2)));
    }
  }
  return c;
}

Canvas DrawLightStreaks() {
  Canvas c(kSize, kSize);
  for (int x = 0; x < kSize; ++x) {
    const double u = (x + 0.5) / kSize;
    // A few sines of whole periods, so the streaks also join across the texture's edge.
    double s = 0.55 + 0.18 * std::sin(2 * kPi * 3 * u) + 0.12 * std::sin(2 * kPi * 7 * u + 1.3) +
               0.10 * std::sin(2 * kPi * 13 * u + 0.4) + 0.06 * std::sin(2 * kPi * 29 * u + 2.1);
    s = std::fmin(1, std::fmax(0.2, s));
    const Color col = Mix(Hex(0xffd9a0), Hex(0xfffaf0), s);
    const Color shaded = Shade(col, 0.55 + 0.45 * s);
    for (int y = 0; y < kSize; ++y) c.Set(x, y, shaded);
  }
  return c;
}

Canvas DrawBoltStrip() {
  Canvas c(kSize, kSize);
  const double edge = std::exp(-std::pow(0.5 / 0.16, 2));
  for (int x = 0; x < kSize; ++x) {
    const double d = std::fabs((x + 0.5) / kSize - 0.5);  // 0 at the core, 0.5 at the sides
    const double glow = (std::exp(-std::pow(d / 0.16, 2)) - edge) / (1 - edge);
    const double core = std::exp(-std::pow(d / 0.045, 2));
    const Color col = Mix(Hex(0x5d86ff), Hex(0xffffff), core);
    const float alpha = static_cast<float>(std::fmin(1, std::fmax(0, glow * 0.85 + core * 0.15)));
    for (int y = 0; y < kSize; ++y) c.Set(x, y, WithAlpha(col, alpha));
  }
  return c;
}

}  // namespace assets
