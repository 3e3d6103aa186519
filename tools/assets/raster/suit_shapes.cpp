// Suit emblems drawn as Bézier outlines.
#include "tools/assets/raster/suit_shapes.h"

#include <cmath>

namespace assets {

namespace {

// Builds each emblem as a Path and returns it by value. A suit is drawn in a local Path and then
// copied through kToUnit by AddPath, which centres it on the origin; SuitShape picks the suit.
// StarShape skips that step and computes its points already centred.
constexpr double kPi = 3.14159265358979323846;

// The outlines below are drawn in a 0..1 box (y down) and moved to the centred unit box.
const Affine kToUnit = Affine::Translate(-0.5, -0.5);

Path Heart() {
  Path p;
  p.MoveTo(0.5, 1.0);
  p.CubicTo(0.36, 0.83, 0.0, 0.60, 0.0, 0.31);
  p.CubicTo(0.0, 0.12, 0.13, 0.0, 0.27, 0.0);
  p.CubicTo(0.39, 0.0, 0.47, 0.08, 0.5, 0.19);
  p.CubicTo(0.53, 0.08, 0.61, 0.0, 0.73, 0.0);
  p.CubicTo(0.87, 0.0, 1.0, 0.12, 1.0, 0.31);
  p.CubicTo(1.0, 0.60, 0.64, 0.83, 0.5, 1.0);
  Path out;
  out.AddPath(p, kToUnit);
  return out;
}

Path Spade() {
  Path p;
  p.MoveTo(0.5, 0.0);
  p.CubicTo(0.64, 0.19, 1.0, 0.36, 1.0, 0.60);
  p.CubicTo(1.0, 0.76, 0.88, 0.84, 0.76, 0.84);
  p.CubicTo(0.66, 0.84, 0.57, 0.79, 0.535, 0.72);
  p.QuadTo(0.56, 0.93, 0.72, 1.0);
  p.LineTo(0.28, 1.0);
  p.QuadTo(0.44, 0.93, 0.465, 0.72);
  p.CubicTo(0.43, 0.79, 0.34, 0.84, 0.24, 0.84);
  p.CubicTo(0.12, 0.84, 0.0, 0.76, 0.0, 0.60);
  p.CubicTo(0.0, 0.36, 0.36, 0.19, 0.5, 0.0);
  Path out;
  out.AddPath(p, kToUnit);
  return out;
}

Path Club() {
  const double r = 0.235;
  Path p;
  p.AddCircle(0.5, r, r);
  p.AddCircle(r, 0.60, r);
  p.AddCircle(1 - r, 0.60, r);
  // The side circles' centres lie 0.53 apart, more than 2r = 0.47, so they do not touch; this
  // triangle fills the gap between the three circles.
  p.AddPolygon({{0.5, 0.3}, {0.3, 0.62}, {0.7, 0.62}});
  p.MoveTo(0.47, 0.55);
  p.QuadTo(0.46, 0.92, 0.28, 1.0);
  p.LineTo(0.72, 1.0);
  // The stem's top edge, from x = 0.53 back to 0.47, is the line that closes the contour.
  p.QuadTo(0.54, 0.92, 0.53, 0.55);
  Path out;
  out.AddPath(p, kToUnit);
  return out;
}

Path Diamond() {
  const double w = 0.38;  // half width
  Path p;
  p.MoveTo(0.5, 0.0);
  // Control points lie inside the straight edges, so the sides curve inwards: at y = 0.29 the edge
  // would be at x = 0.72, the control is near 0.66.
  p.QuadTo(0.5 + 0.42 * w, 0.29, 0.5 + w, 0.5);
  p.QuadTo(0.5 + 0.42 * w, 0.71, 0.5, 1.0);
  p.QuadTo(0.5 - 0.42 * w, 0.71, 0.5 - w, 0.5);
  p.QuadTo(0.5 - 0.42 * w, 0.29, 0.5, 0.0);
  Path out;
  out.AddPath(p, kToUnit);
  return out;
}

}  // namespace

Path SuitShape(Suit suit) {
  switch (suit) {
    case Suit::kSpades: return Spade();
    case Suit::kHearts: return Heart();
    case Suit::kDiamonds: return Diamond();
    case Suit::kClubs: return Club();
  }
  return Heart();
}

bool IsRed(Suit suit) { return suit == Suit::kHearts || suit == Suit::kDiamonds; }

Path StarShape() {
  Polygon pts;
  // The top point and the two lowest ones span outer · (1 + cos 36°): make that 1.
  const double outer = 1 / (1 + std::cos(kPi / 5));
  const double inner = outer * 0.382;
  // With outer about 0.553, cy is about 0.053, which puts the top point at −0.5 and the two lowest
  // at 0.5.
  const double cy = -0.5 + outer;
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + i * kPi / 5;
    const double r = (i % 2) ? inner : outer;
    pts.push_back({r * std::cos(a), cy + r * std::sin(a)});
  }
  Path p;
  p.AddPolygon(pts);
  return p;
}

}  // namespace assets
