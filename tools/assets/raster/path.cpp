// Path building and flattening.
#include "tools/assets/raster/path.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

double SignedArea(const Polygon& p) {
  double sum = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) sum += Cross(p[i], p[(i + 1) % n]);
  return 0.5 * sum;
}

// Number of chords for a curve whose control polygon spans `extent` mapped units.
int ChordCount(double extent, double tolerance) {
  const int n = static_cast<int>(std::ceil(std::sqrt(extent / (8 * tolerance)) * 2));
  return std::clamp(n, 1, 256);
}

}  // namespace

void Path::MoveTo(double x, double y, bool hole) {
  Contour c;
  c.start = {x, y};
  c.hole = hole;
  contours_.push_back(c);
}

void Path::LineTo(double x, double y) {
  if (contours_.empty()) MoveTo(x, y);
  contours_.back().segments.push_back({1, {{x, y}, {}, {}}});
}

void Path::QuadTo(double cx, double cy, double x, double y) {
  if (contours_.empty()) MoveTo(cx, cy);
  contours_.back().segments.push_back({2, {{cx, cy}, {x, y}, {}}});
}

void Path::CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  if (contours_.empty()) MoveTo(c1x, c1y);
  contours_.back().segments.push_back({3, {{c1x, c1y}, {c2x, c2y}, {x, y}}});
}

void Path::AddRect(double x, double y, double w, double h, bool hole) {
  MoveTo(x, y, hole);
  LineTo(x + w, y);
  LineTo(x + w, y + h);
  LineTo(x, y + h);
}

void Path::AddRoundRect(double x, double y, double w, double h, double rx, double ry, bool hole) {
  rx = std::clamp(rx, 0.0, w / 2);
  ry = std::clamp(ry, 0.0, h / 2);
  if (rx <= 0 || ry <= 0) return AddRect(x, y, w, h, hole);
  const double k = 0.5522847498;  // cubic handle length of a quarter circle
  MoveTo(x + rx, y, hole);
  LineTo(x + w - rx, y);
  CubicTo(x + w - rx + k * rx, y, x + w, y + ry - k * ry, x + w, y + ry);
  LineTo(x + w, y + h - ry);
  CubicTo(x + w, y + h - ry + k * ry, x + w - rx + k * rx, y + h, x + w - rx, y + h);
  LineTo(x + rx, y + h);
  CubicTo(x + rx - k * rx, y + h, x, y + h - ry + k * ry, x, y + h - ry);
  LineTo(x, y + ry);
  CubicTo(x, y + ry - k * ry, x + rx - k * rx, y, x + rx, y);
}

void Path::AddEllipse(double cx, double cy, double rx, double ry, bool hole) {
  const double k = 0.5522847498;
  MoveTo(cx + rx, cy, hole);
  CubicTo(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
  CubicTo(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
  CubicTo(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
  CubicTo(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
}

void Path::AddPolygon(const Polygon& points, bool hole) {
  if (points.empty()) return;
  MoveTo(points[0].x, points[0].y, hole);
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].x, points[i].y);
}

void Path::AddLine(Vec2 from, Vec2 to, double width) {
  const Vec2 d = to - from;
  const double len = Length(d);
  const double r = width / 2;
  if (len <= 1e-12) return AddCircle(from.x, from.y, r);
  const Vec2 n = (r / len) * Vec2{-d.y, d.x};
  AddPolygon({from + n, to + n, to - n, from - n});
  AddCircle(from.x, from.y, r);
  AddCircle(to.x, to.y, r);
}

void Path::AddPolygonStroke(const Polygon& points, double width) {
  for (size_t i = 0, n = points.size(); i < n; ++i) AddLine(points[i], points[(i + 1) % n], width);
}

void Path::AddPath(const Path& other, const Affine& m) {
  for (const Contour& c : other.contours_) {
    Contour t;
    t.start = m.Apply(c.start);
    t.hole = c.hole;
    for (const Segment& s : c.segments) {
      Segment u = s;
      for (int i = 0; i < s.kind; ++i) u.p[i] = m.Apply(s.p[i]);
      t.segments.push_back(u);
    }
    contours_.push_back(t);
  }
}

std::vector<Polygon> Path::Flatten(const Affine& m, double tolerance) const {
  std::vector<Polygon> out;
  for (const Contour& c : contours_) {
    Polygon poly;
    Vec2 cur = m.Apply(c.start);
    poly.push_back(cur);
    for (const Segment& s : c.segments) {
      if (s.kind == 1) {
        cur = m.Apply(s.p[0]);
        poly.push_back(cur);
        continue;
      }
      const Vec2 p0 = cur;
      const Vec2 p1 = m.Apply(s.p[0]), p2 = m.Apply(s.p[1]);
      const Vec2 p3 = s.kind == 3 ? m.Apply(s.p[2]) : p2;
      const double extent = Length(p1 - p0) + Length(p2 - p1) + (s.kind == 3 ? Length(p3 - p2) : 0);
      const int n = ChordCount(extent, tolerance);
      for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        if (s.kind == 2) {
          poly.push_back(u * u * p0 + 2 * u * t * p1 + t * t * p2);
        } else {
          poly.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
      }
      cur = s.kind == 3 ? p3 : p2;
    }
    if (poly.size() < 3) continue;
    const double area = SignedArea(poly);
    if ((area < 0) != c.hole) std::reverse(poly.begin(), poly.end());
    out.push_back(std::move(poly));
  }
  return out;
}

}  // namespace assets
