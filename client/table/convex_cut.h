// The cut of a convex polygon of the plane into triangles whose edges inside are shortest: the
// rasterizer shades the blocks of pixels along such an edge once for each of its two triangles,
// so that of two cuts of one polygon the one with the shorter edges inside costs fewer fragments.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct PlanePoint {  // a point of a plane, in (x, z)
  float x, z;
};

// Twice the signed area of the triangle p, q, r.
float Turn(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r);

// The triangles, as corner numbers of `polygon` in its own order, that cover the convex polygon
// once, none of them flat (twice its area `least` or less: a flat triangle would leave a corner
// in the middle of its long side out of the other triangles' edges), whose edges inside the
// polygon are shortest in all. Empty when every cut has a flat triangle or the polygon has fewer
// than three corners.
std::vector<std::array<int32_t, 3>> ShortestCut(const std::vector<PlanePoint>& polygon, float least);
