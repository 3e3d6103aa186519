// Vector outlines: contours of lines and Bézier curves, flattened to polygons for filling.
// A contour is either solid or a hole. Flattening turns every solid contour one way and every
// hole the other, whatever way it was drawn and whatever the map mirrors, so that overlapping
// solids unite and a hole inside one solid cuts it out.
#pragma once

#include <vector>

#include "tools/assets/raster/geometry.h"

namespace assets {

using Polygon = std::vector<Vec2>;

class Path {
 public:
  // Starts a new contour. Each contour closes itself.
  void MoveTo(double x, double y, bool hole = false);
  void LineTo(double x, double y);
  void QuadTo(double cx, double cy, double x, double y);
  void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);

  void AddRect(double x, double y, double w, double h, bool hole = false);
  // Corners are quarter ellipses of radii rx, ry (clamped to half the sides).
  void AddRoundRect(double x, double y, double w, double h, double rx, double ry, bool hole = false);
  void AddEllipse(double cx, double cy, double rx, double ry, bool hole = false);
  void AddCircle(double cx, double cy, double r, bool hole = false) { AddEllipse(cx, cy, r, r, hole); }
  void AddPolygon(const Polygon& points, bool hole = false);
  // A straight stroke of the given width with round ends.
  void AddLine(Vec2 from, Vec2 to, double width);
  // The closed polygon's outline as a stroke of the given width centred on its edges.
  void AddPolygonStroke(const Polygon& points, double width);
  // Every contour of other, mapped by m, keeping their solid or hole kind.
  void AddPath(const Path& other, const Affine& m = Affine());

  bool Empty() const { return contours_.empty(); }

  // Polygons in the map's space, curves cut so that no chord strays more than tolerance
  // (in mapped units) from its curve; solid contours wound positively, holes negatively.
  std::vector<Polygon> Flatten(const Affine& m, double tolerance = 0.05) const;

 private:
  struct Segment {
    int kind;  // 1 line, 2 quadratic, 3 cubic: that many points follow
    Vec2 p[3];
  };
  struct Contour {
    Vec2 start;
    bool hole = false;
    std::vector<Segment> segments;
  };
  std::vector<Contour> contours_;
};

}  // namespace assets
