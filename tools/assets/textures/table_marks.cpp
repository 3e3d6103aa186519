// Table marks, drawn in texels.
#include "tools/assets/textures/table_marks.h"

#include <cmath>

#include "tools/assets/raster/text_masks.h"

namespace assets {

namespace {

const Affine kTexels;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

const SeatPlateNames kSeatPlateNames[2] = {
    {"fr", {"Nord", "Sud", "Est", "Ouest", "Nord-Est", "Nord-Ouest"}},
    {"en", {"North", "South", "East", "West", "North-East", "North-West"}},
};
const char* const kSeatPlateFiles[kSeatPlateCount] = {"north", "south", "east", "west", "northeast", "northwest"};

Canvas DrawBestMoveArrow() {
  const int n = 64;
  const Polygon arrow = {{23, 5}, {41, 5}, {41, 30}, {56, 30}, {32, 58}, {8, 30}, {23, 30}};
  Canvas c(n, n);
  Path shape;
  shape.AddPolygon(arrow);
  c.Fill(Blurred(RasterizePath(shape, Affine::Translate(1.5, 2), n, n), 2.0, n, n), Solid(Hex(0x000000, 0.35f)),
         Affine());
  Path outline;
  outline.AddPolygonStroke(arrow, 6);
  c.Fill(outline, kTexels, Hex(0x3a2400));
  c.Fill(shape, kTexels, LinearGradient({0, 5}, Hex(0xfff3a0), {0, 58}, Hex(0xffa814)));
  // A highlight along the shaft's left side.
  Path glint;
  glint.AddRect(25.5, 8, 3, 20);
  c.Fill(glint, kTexels, Hex(0xffffff, 0.55f));
  return c;
}

Canvas DrawContainerMark(bool selected) {
  const int n = 128;
  // The mesh's corner radii in texels: 0.15 of the half sides map to the same 9.6 texels on
  // both axes of the stretched square.
  const double inset = 5, width = selected ? 4.5 : 3.5, r = 9.6;
  Canvas c(n, n);
  if (selected) {
    Path fill;
    fill.AddRoundRect(inset, inset, n - 2 * inset, n - 2 * inset, r, r);
    c.Fill(fill, kTexels, Hex(0xfff2c0, 0.18f));
  }
  Path ring;
  ring.AddRoundRect(inset, inset, n - 2 * inset, n - 2 * inset, r, r);
  ring.AddRoundRect(inset + width, inset + width, n - 2 * (inset + width), n - 2 * (inset + width), r - width,
                    r - width, true);
  // A soft glow round the outline, then the outline itself.
  const Mask line = RasterizePath(ring, kTexels, n, n);
  c.Fill(Blurred(line, 3.0, n, n), Solid(selected ? Hex(0xffd86a, 0.7f) : Hex(0xffffff, 0.25f)), Affine());
  c.Fill(line, Solid(selected ? Hex(0xfff6d8, 1.0f) : Hex(0xf2f4f8, 0.7f)), Affine());
  return c;
}

Canvas DrawSeatRing() {
  const int n = 256;
  const double half = n / 2.0;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
      if (d <= 0.75 || d >= 0.95) continue;
      const double t = (d - 0.75) / 0.2;          // 0..1 across the band
      const double bump = std::pow(std::sin(kPi * t), 2.0);
      const double core = std::pow(std::sin(kPi * t), 12.0);
      const Color col = Mix(Hex(0xe8a72a), Hex(0xfff4c8), core);
      c.Set(x, y, WithAlpha(col, static_cast<float>(0.9 * bump)));
    }
  }
  return c;
}

Canvas DrawSeatPlate(const std::string& utf8Name) {
  const int n = 256;
  const double w = 0.70 * n, h = 0.35 * n;
  const double x0 = (n - w) / 2, y0 = (n - h) / 2, r = 18;
  Canvas c(n, n);
  Path badge;
  badge.AddRoundRect(x0, y0, w, h, r, r);
  c.Fill(Blurred(RasterizePath(badge, Affine::Translate(0, 4), n, n), 5.0, n, n), Solid(Hex(0x000000, 0.45f)),
         Affine());
  c.Fill(badge, kTexels, LinearGradient({0, y0}, Hex(0x2c4a80, 0.94f), {0, y0 + h}, Hex(0x111d38, 0.94f)));
  Path frame;
  frame.AddRoundRect(x0, y0, w, h, r, r);
  frame.AddRoundRect(x0 + 4, y0 + 4, w - 8, h - 8, r - 4, r - 4, true);
  c.Fill(frame, kTexels, LinearGradient({0, y0}, Hex(0xf6dc8c), {0, y0 + h}, Hex(0xb3852a)));
  Path inner;
  inner.AddRoundRect(x0 + 7, y0 + 7, w - 14, h - 14, r - 7, r - 7);
  inner.AddRoundRect(x0 + 8.2, y0 + 8.2, w - 16.4, h - 16.4, r - 8.2, r - 8.2, true);
  c.Fill(inner, kTexels, Hex(0xd9b457, 0.6f));
  const TextMask text = RenderText(Face::kSansBold, 120, utf8Name);
  TextPlacement at;
  at.cx = n / 2.0;
  at.cy = n / 2.0;
  at.height = 34;  // cap height; descenders are not in the seat names
  at.maxWidth = w - 40;
  const Mask placed = PlaceText(text, at, kTexels, n, n);
  c.Fill(Blurred(Shifted(placed, 0, 2), 2.0, n, n), Solid(Hex(0x000000, 0.6f)), Affine());
  c.Fill(placed, Solid(Hex(0xfdf8ea)), Affine());
  return c;
}

}  // namespace assets
