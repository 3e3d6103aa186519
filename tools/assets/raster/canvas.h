// The picture being drawn: premultiplied RGBA floats composited "source over", as a painter
// lays paint on paint. Colours are sRGB values from 0 to 1; blending happens on those values.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/assets/raster/coverage.h"

namespace assets {

// A straight (not premultiplied) colour.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB with an alpha.
Color Hex(uint32_t rgb, float alpha = 1.0f);
Color Mix(Color from, Color to, double t);
Color WithAlpha(Color c, float alpha);
// Multiplies the colour's r, g, b (not alpha) by k, clamped.
Color Shade(Color c, double k);

// A colour per point of the shape's own space (a gradient, a pattern).
using Paint = std::function<Color(Vec2)>;
Paint Solid(Color c);
// Linear from `from` at p0 to `to` at p1, clamped beyond.
Paint LinearGradient(Vec2 p0, Color from, Vec2 p1, Color to);
// From `inner` at the centre to `outer` at radius r, clamped beyond.
Paint RadialGradient(Vec2 centre, double r, Color inner, Color outer);

class Canvas {
 public:
  Canvas(int width, int height, Color fill = {});

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Composites paint through the mask; the paint is evaluated at each pixel centre mapped by
  // pixelsToPaint into the paint's own space.
  void Fill(const Mask& mask, const Paint& paint, const Affine& pixelsToPaint, float opacity = 1.0f);
  // Fills a path given in a space that toPixels maps to this picture; the paint shares that space.
  void Fill(const Path& path, const Affine& toPixels, const Paint& paint, float opacity = 1.0f);
  void Fill(const Path& path, const Affine& toPixels, Color color);

  // Straight colour of a pixel (transparent outside the picture).
  Color At(int x, int y) const;
  // Puts a straight colour at a pixel, replacing what is there.
  void Set(int x, int y, Color c);

  // Lays a picture of the same size over this one, only where the clip covers it (a pattern
  // drawn freely, then kept inside a shape).
  void Composite(const Canvas& layer, const Mask& clip);

  // Area-weighted resampling to another size (each output pixel averages the input area it
  // covers), so a picture drawn at one aspect ratio can be squeezed into a square texture.
  Canvas Resampled(int width, int height) const;

  // 8-bit RGB, alpha dropped.
  std::vector<uint8_t> ToRgb8() const;
  // 8-bit RGBA. Texels whose alpha rounds to 0 take the colour of their nearest visible texel,
  // so that filtering between texels never darkens an edge.
  std::vector<uint8_t> ToRgba8() const;

 private:
  int width_, height_;
  std::vector<float> px_;  // premultiplied r, g, b, a
};

// Coverage of a mask, softened: a box blur of the given radius run three times (close to a
// Gaussian); the window grows to hold the spread.
Mask Blurred(const Mask& mask, double radius, int pictureWidth, int pictureHeight);
// The mask moved by whole pixels.
Mask Shifted(const Mask& mask, int dx, int dy);
// Area-weighted resampling of a mask through an axis-aligned map (scales may be negative, for
// a half turn) onto a picture of the given size.
Mask ResampleMask(const Mask& source, const Affine& sourceToPixels, int pictureWidth, int pictureHeight);

}  // namespace assets
