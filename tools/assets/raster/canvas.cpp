// Compositing, resampling and export of pictures.
#include "tools/assets/raster/canvas.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace assets {

namespace {

uint8_t ToByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// For each output index, the input indices it covers and their weights, for an output of n
// cells laid over input [start, start + n · step) (step may be negative: the input runs
// backwards). A cell narrower than one input sample is widened to one sample about its
// centre, so that magnification blends neighbours instead of repeating them.
struct Tap {
  int index;
  float weight;
};
std::vector<std::vector<Tap>> AreaTaps(int n, double start, double step, int inputSize) {
  std::vector<std::vector<Tap>> taps(n);
  for (int i = 0; i < n; ++i) {
    double lo = start + i * step, hi = lo + step;
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo < 1) {
      const double mid = 0.5 * (lo + hi);
      lo = mid - 0.5;
      hi = mid + 0.5;
    }
    const double span = hi - lo;
    const int first = std::max(0, static_cast<int>(std::floor(lo)));
    const int last = std::min(inputSize - 1, static_cast<int>(std::ceil(hi)) - 1);
    for (int k = first; k <= last; ++k) {
      const double overlap = std::min(hi, k + 1.0) - std::max(lo, static_cast<double>(k));
      if (overlap > 0) taps[i].push_back({k, static_cast<float>(overlap / span)});
    }
  }
  return taps;
}

}  // namespace

Color Hex(uint32_t rgb, float alpha) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

Color Mix(Color from, Color to, double t) {
  const float u = static_cast<float>(std::clamp(t, 0.0, 1.0));
  return {from.r + (to.r - from.r) * u, from.g + (to.g - from.g) * u, from.b + (to.b - from.b) * u,
          from.a + (to.a - from.a) * u};
}

Color WithAlpha(Color c, float alpha) {
  c.a = alpha;
  return c;
}

Color Shade(Color c, double k) {
  auto f = [k](float v) { return static_cast<float>(std::clamp(v * k, 0.0, 1.0)); };
  return {f(c.r), f(c.g), f(c.b), c.a};
}

Paint Solid(Color c) {
  return [c](Vec2) { return c; };
}

Paint LinearGradient(Vec2 p0, Color from, Vec2 p1, Color to) {
  const Vec2 d = p1 - p0;
  const double len2 = d.x * d.x + d.y * d.y;
  return [=](Vec2 p) {
    const Vec2 q = p - p0;
    return Mix(from, to, len2 > 0 ? (q.x * d.x + q.y * d.y) / len2 : 0);
  };
}

Paint RadialGradient(Vec2 centre, double r, Color inner, Color outer) {
  return [=](Vec2 p) { return Mix(inner, outer, Length(p - centre) / r); };
}

Canvas::Canvas(int width, int height, Color fill)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * height * 4) {
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = fill.r * fill.a;
    px_[i + 1] = fill.g * fill.a;
    px_[i + 2] = fill.b * fill.a;
    px_[i + 3] = fill.a;
  }
}

void Canvas::Fill(const Mask& mask, const Paint& paint, const Affine& pixelsToPaint, float opacity) {
  for (int y = 0; y < mask.height; ++y) {
    const int py = mask.y0 + y;
    if (py < 0 || py >= height_) continue;
    for (int x = 0; x < mask.width; ++x) {
      const int px = mask.x0 + x;
      if (px < 0 || px >= width_) continue;
      const float cov = mask.coverage[static_cast<size_t>(y) * mask.width + x] * opacity;
      if (cov <= 0) continue;
      const Color c = paint(pixelsToPaint.Apply({px + 0.5, py + 0.5}));
      const float a = c.a * cov;
      float* d = &px_[(static_cast<size_t>(py) * width_ + px) * 4];
      d[0] = c.r * a + d[0] * (1 - a);
      d[1] = c.g * a + d[1] * (1 - a);
      d[2] = c.b * a + d[2] * (1 - a);
      d[3] = a + d[3] * (1 - a);
    }
  }
}

void Canvas::Fill(const Path& path, const Affine& toPixels, const Paint& paint, float opacity) {
  Fill(RasterizePath(path, toPixels, width_, height_), paint, toPixels.Inverse(), opacity);
}

void Canvas::Fill(const Path& path, const Affine& toPixels, Color color) {
  Fill(path, toPixels, Solid(color));
}

Color Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const float* s = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
  if (s[3] <= 0) return {};
  return {s[0] / s[3], s[1] / s[3], s[2] / s[3], s[3]};
}

void Canvas::Set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  float* d = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
  d[0] = c.r * c.a;
  d[1] = c.g * c.a;
  d[2] = c.b * c.a;
  d[3] = c.a;
}

void Canvas::Composite(const Canvas& layer, const Mask& clip) {
  for (int y = 0; y < clip.height; ++y) {
    for (int x = 0; x < clip.width; ++x) {
      const int px = clip.x0 + x, py = clip.y0 + y;
      if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
      const float cov = clip.coverage[static_cast<size_t>(y) * clip.width + x];
      const size_t i = (static_cast<size_t>(py) * width_ + px) * 4;
      const float a = layer.px_[i + 3] * cov;
      if (a <= 0) continue;
      for (int k = 0; k < 4; ++k) px_[i + k] = layer.px_[i + k] * cov + px_[i + k] * (1 - a);
    }
  }
}

Canvas Canvas::Resampled(int width, int height) const {
  const auto tx = AreaTaps(width, 0, static_cast<double>(width_) / width, width_);
  const auto ty = AreaTaps(height, 0, static_cast<double>(height_) / height, height_);
  std::vector<float> rows(static_cast<size_t>(width) * height_ * 4, 0.0f);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width; ++x) {
      float* d = &rows[(static_cast<size_t>(y) * width + x) * 4];
      for (const Tap& t : tx[x]) {
        const float* s = &px_[(static_cast<size_t>(y) * width_ + t.index) * 4];
        for (int k = 0; k < 4; ++k) d[k] += s[k] * t.weight;
      }
    }
  }
  Canvas out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float* d = &out.px_[(static_cast<size_t>(y) * width + x) * 4];
      for (const Tap& t : ty[y]) {
        const float* s = &rows[(static_cast<size_t>(t.index) * width + x) * 4];
        for (int k = 0; k < 4; ++k) d[k] += s[k] * t.weight;
      }
    }
  }
  return out;
}

std::vector<uint8_t> Canvas::ToRgb8() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 3);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Color c = At(x, y);
      uint8_t* d = &out[(static_cast<size_t>(y) * width_ + x) * 3];
      d[0] = ToByte(c.r);
      d[1] = ToByte(c.g);
      d[2] = ToByte(c.b);
    }
  }
  return out;
}

std::vector<uint8_t> Canvas::ToRgba8() const {
  const size_t n = static_cast<size_t>(width_) * height_;
  std::vector<uint8_t> out(n * 4);
  std::vector<int> source(n, -1);  // the visible texel whose colour a texel carries
  std::deque<int> frontier;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const size_t i = static_cast<size_t>(y) * width_ + x;
      const Color c = At(x, y);
      uint8_t* d = &out[i * 4];
      d[0] = ToByte(c.r);
      d[1] = ToByte(c.g);
      d[2] = ToByte(c.b);
      d[3] = ToByte(c.a);
      if (d[3] > 0) {
        source[i] = static_cast<int>(i);
        frontier.push_back(static_cast<int>(i));
      }
    }
  }
  // Breadth-first spread from the visible texels, eight neighbours a step.
  while (!frontier.empty()) {
    const int i = frontier.front();
    frontier.pop_front();
    const int x = i % width_, y = i / width_;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
        const int j = ny * width_ + nx;
        if (source[j] >= 0) continue;
        source[j] = source[i];
        for (int k = 0; k < 3; ++k) out[static_cast<size_t>(j) * 4 + k] = out[static_cast<size_t>(source[i]) * 4 + k];
        frontier.push_back(j);
      }
    }
  }
  return out;
}

Mask Blurred(const Mask& mask, double radius, int pictureWidth, int pictureHeight) {
  const int r = std::max(1, static_cast<int>(std::lround(radius / std::sqrt(3.0))));
  const int pad = 3 * r + 1;
  Mask out;
  out.x0 = mask.x0 - pad;
  out.y0 = mask.y0 - pad;
  out.width = mask.width + 2 * pad;
  out.height = mask.height + 2 * pad;
  std::vector<float> a(static_cast<size_t>(out.width) * out.height, 0.0f), b(a.size());
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      a[static_cast<size_t>(y + pad) * out.width + x + pad] = mask.coverage[static_cast<size_t>(y) * mask.width + x];
    }
  }
  auto pass = [&](const std::vector<float>& in, std::vector<float>& res, bool horizontal) {
    const int n = horizontal ? out.width : out.height, lines = horizontal ? out.height : out.width;
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int k) -> float {
        if (k < 0 || k >= n) return 0;
        return horizontal ? in[static_cast<size_t>(l) * out.width + k] : in[static_cast<size_t>(k) * out.width + l];
      };
      double sum = 0;
      for (int k = -r; k <= r; ++k) sum += at(k);
      for (int k = 0; k < n; ++k) {
        const float v = static_cast<float>(sum / (2 * r + 1));
        if (horizontal) res[static_cast<size_t>(l) * out.width + k] = v;
        else res[static_cast<size_t>(k) * out.width + l] = v;
        sum += at(k + r + 1) - at(k - r);
      }
    }
  };
  for (int i = 0; i < 3; ++i) {
    pass(a, b, true);
    pass(b, a, false);
  }
  out.coverage = std::move(a);
  // Clip to the picture.
  const int cx0 = std::max(0, out.x0), cy0 = std::max(0, out.y0);
  const int cx1 = std::min(pictureWidth, out.x0 + out.width), cy1 = std::min(pictureHeight, out.y0 + out.height);
  Mask clipped;
  if (cx1 <= cx0 || cy1 <= cy0) return clipped;
  clipped.x0 = cx0;
  clipped.y0 = cy0;
  clipped.width = cx1 - cx0;
  clipped.height = cy1 - cy0;
  clipped.coverage.resize(static_cast<size_t>(clipped.width) * clipped.height);
  for (int y = 0; y < clipped.height; ++y) {
    for (int x = 0; x < clipped.width; ++x) {
      clipped.coverage[static_cast<size_t>(y) * clipped.width + x] = out.At(cx0 + x, cy0 + y);
    }
  }
  return clipped;
}

Mask Shifted(const Mask& mask, int dx, int dy) {
  Mask out = mask;
  out.x0 += dx;
  out.y0 += dy;
  return out;
}

Mask ResampleMask(const Mask& source, const Affine& sourceToPixels, int pictureWidth, int pictureHeight) {
  Mask out;
  if (source.width <= 0 || source.height <= 0) return out;
  const Vec2 c0 = sourceToPixels.Apply({static_cast<double>(source.x0), static_cast<double>(source.y0)});
  const Vec2 c1 = sourceToPixels.Apply(
      {static_cast<double>(source.x0 + source.width), static_cast<double>(source.y0 + source.height)});
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min(c0.x, c1.x))) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min(c0.y, c1.y))) - 1);
  const int x1 = std::min(pictureWidth, static_cast<int>(std::ceil(std::max(c0.x, c1.x))) + 1);
  const int y1 = std::min(pictureHeight, static_cast<int>(std::ceil(std::max(c0.y, c1.y))) + 1);
  if (x1 <= x0 || y1 <= y0) return out;
  out.x0 = x0;
  out.y0 = y0;
  out.width = x1 - x0;
  out.height = y1 - y0;
  // Output pixel X covers source [(X − e)/a, (X + 1 − e)/a], taken relative to the source window.
  const Affine& m = sourceToPixels;
  const auto tx = AreaTaps(out.width, (x0 - m.e) / m.a - source.x0, 1.0 / m.a, source.width);
  const auto ty = AreaTaps(out.height, (y0 - m.f) / m.d - source.y0, 1.0 / m.d, source.height);
  std::vector<float> rows(static_cast<size_t>(out.width) * source.height, 0.0f);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float sum = 0;
      for (const Tap& t : tx[x]) sum += source.coverage[static_cast<size_t>(y) * source.width + t.index] * t.weight;
      rows[static_cast<size_t>(y) * out.width + x] = sum;
    }
  }
  out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0.0f);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float sum = 0;
      for (const Tap& t : ty[y]) sum += rows[static_cast<size_t>(t.index) * out.width + x] * t.weight;
      out.coverage[static_cast<size_t>(y) * out.width + x] = std::min(1.0f, sum);
    }
  }
  return out;
}

}  // namespace assets
