// Exact-area polygon filling into an accumulation buffer.
#include "tools/assets/raster/coverage.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

// Accumulation rows of stride width + 2: an edge clamped to the right border deposits into the
// two spare columns, which the running sum never reaches.
class Accumulator {
 public:
  Accumulator(int width, int height)
      : width_(width), height_(height), stride_(width + 2),
        cells_(static_cast<size_t>(stride_) * height, 0.0f) {}

  // An edge in window pixels with 0 ≤ x ≤ width.
  void Edge(Vec2 p0, Vec2 p1) {
    if (p0.y == p1.y) return;
    double dir = 1;
    if (p0.y > p1.y) {
      std::swap(p0, p1);
      dir = -1;
    }
    const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    double x = p0.x;
    if (p0.y < 0) x -= p0.y * dxdy;
    const int yStart = std::max(0, static_cast<int>(std::floor(p0.y)));
    const int yEnd = std::min(height_, static_cast<int>(std::ceil(p1.y)));
    for (int y = yStart; y < yEnd; ++y) {
      float* row = &cells_[static_cast<size_t>(y) * stride_];
      const double dy = std::min(y + 1.0, p1.y) - std::max(static_cast<double>(y), p0.y);
      const double xNext = std::clamp(x + dxdy * dy, 0.0, static_cast<double>(width_));
      const double d = dy * dir;
      const double xa = std::min(x, xNext), xb = std::max(x, xNext);
      const double xaFloor = std::floor(xa);
      const int ia = static_cast<int>(xaFloor);
      const int ib = static_cast<int>(std::ceil(xb));
      if (ib <= ia + 1) {
        // The edge stays within one pixel column on this row.
        const double mid = 0.5 * (x + xNext) - xaFloor;
        row[ia] += static_cast<float>(d - d * mid);
        row[ia + 1] += static_cast<float>(d * mid);
      } else {
        const double s = 1.0 / (xb - xa);
        const double fa = xa - xaFloor;
        const double a0 = 0.5 * s * (1 - fa) * (1 - fa);
        const double fb = xb - std::ceil(xb) + 1;
        const double am = 0.5 * s * fb * fb;
        row[ia] += static_cast<float>(d * a0);
        if (ib == ia + 2) {
          row[ia + 1] += static_cast<float>(d * (1 - a0 - am));
        } else {
          const double a1 = s * (1.5 - fa);
          row[ia + 1] += static_cast<float>(d * (a1 - a0));
          for (int i = ia + 2; i < ib - 1; ++i) row[i] += static_cast<float>(d * s);
          const double a2 = a1 + (ib - ia - 3) * s;
          row[ib - 1] += static_cast<float>(d * (1 - a2 - am));
        }
        row[ib] += static_cast<float>(d * am);
      }
      x = xNext;
    }
  }

  void Resolve(Mask& mask) const {
    mask.coverage.assign(static_cast<size_t>(width_) * height_, 0.0f);
    for (int y = 0; y < height_; ++y) {
      const float* row = &cells_[static_cast<size_t>(y) * stride_];
      float* out = &mask.coverage[static_cast<size_t>(y) * width_];
      double sum = 0;
      for (int x = 0; x < width_; ++x) {
        sum += row[x];
        out[x] = static_cast<float>(std::min(1.0, std::fabs(sum)));
      }
    }
  }

 private:
  int width_, height_, stride_;
  std::vector<float> cells_;
};

// Cuts an edge where it crosses the window's left and right borders and clamps each piece into
// them: what lies left of the window still counts for every pixel right of it.
void ClippedEdge(Accumulator& acc, Vec2 p0, Vec2 p1, double width) {
  double ts[2];
  int n = 0;
  const double dx = p1.x - p0.x;
  if (dx != 0) {
    for (double border : {0.0, width}) {
      const double t = (border - p0.x) / dx;
      if (t > 0 && t < 1) ts[n++] = t;
    }
  }
  if (n == 2 && ts[0] > ts[1]) std::swap(ts[0], ts[1]);
  Vec2 prev = p0;
  for (int i = 0; i <= n; ++i) {
    const Vec2 next = i < n ? p0 + ts[i] * (p1 - p0) : p1;
    const Vec2 a{std::clamp(prev.x, 0.0, width), prev.y};
    const Vec2 b{std::clamp(next.x, 0.0, width), next.y};
    acc.Edge(a, b);
    prev = next;
  }
}

}  // namespace

Mask RasterizePolygons(const std::vector<Polygon>& polygons, int pictureWidth, int pictureHeight) {
  Mask mask;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const Polygon& p : polygons) {
    for (const Vec2& v : p) {
      minX = std::min(minX, v.x);
      minY = std::min(minY, v.y);
      maxX = std::max(maxX, v.x);
      maxY = std::max(maxY, v.y);
    }
  }
  if (minX > maxX) return mask;
  const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int x1 = std::min(pictureWidth, static_cast<int>(std::ceil(maxX)) + 1);
  const int y1 = std::min(pictureHeight, static_cast<int>(std::ceil(maxY)) + 1);
  if (x1 <= x0 || y1 <= y0) return mask;
  mask.x0 = x0;
  mask.y0 = y0;
  mask.width = x1 - x0;
  mask.height = y1 - y0;
  Accumulator acc(mask.width, mask.height);
  const Vec2 origin{static_cast<double>(x0), static_cast<double>(y0)};
  for (const Polygon& p : polygons) {
    for (size_t i = 0, n = p.size(); i < n; ++i) {
      ClippedEdge(acc, p[i] - origin, p[(i + 1) % n] - origin, mask.width);
    }
  }
  acc.Resolve(mask);
  return mask;
}

Mask RasterizePath(const Path& path, const Affine& toPixels, int pictureWidth, int pictureHeight) {
  return RasterizePolygons(path.Flatten(toPixels), pictureWidth, pictureHeight);
}

}  // namespace assets
