// The shortest cut of a convex polygon into triangles: it covers the polygon once with triangles
// turned as the polygon, none of them flat, and its edges inside are as short in all as those of
// the best of every cut, counted one by one; a polygon that has no cut without a flat triangle
// gets none.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "client/table/convex_cut.h"

namespace {

using Polygon = std::vector<PlanePoint>;

float Distance(const PlanePoint& p, const PlanePoint& q) { return std::hypot(q.x - p.x, q.z - p.z); }

// Whether i-j is an edge of the polygon's outline.
bool OnOutline(int i, int j, int n) { return std::abs(i - j) == 1 || std::abs(i - j) == n - 1; }

// The least length of the edges inside over every cut of the polygon none of whose triangles
// is flat, found by trying each third corner for the edge from the first corner to the last and
// so on down; infinity when there is no such cut.
float LeastInsideLength(const Polygon& polygon, float least) {
  const int n = static_cast<int>(polygon.size());
  const float none = std::numeric_limits<float>::infinity();
  std::function<float(int, int)> part = [&](int i, int j) -> float {
    if (j - i < 2) return 0.0f;
    float best = none;
    for (int k = i + 1; k < j; ++k) {
      if (std::fabs(Turn(polygon[i], polygon[k], polygon[j])) <= least) continue;
      float total = part(i, k) + part(k, j);
      if (k - i >= 2) total += Distance(polygon[i], polygon[k]);
      if (j - k >= 2) total += Distance(polygon[k], polygon[j]);
      best = std::min(best, total);
    }
    return best;
  };
  return part(0, n - 1);
}

float Area(const Polygon& polygon) {
  float twice = 0.0f;
  for (size_t i = 0; i < polygon.size(); ++i)
    twice += Turn({0.0f, 0.0f}, polygon[i], polygon[(i + 1) % polygon.size()]);
  return 0.5f * twice;
}

Polygon Regular(int corners, float radius) {
  Polygon polygon;
  for (int i = 0; i < corners; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(corners);
    polygon.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  return polygon;
}

struct Case {
  const char* what;
  Polygon polygon;
};

TEST(ConvexCut, CoversThePolygonOnceWithTheShortestEdgesInside) {
  const Case cases[] = {
      {"a triangle", {{0, 0}, {4, 0}, {0, 3}}},
      {"a square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"a long strip with corners along both long sides",
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {40, 3}, {25, 3}, {12, 3}, {0, 3}}},
      {"a rectangle whose corners along one side leave one cut only from the other side",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {0, 1}}},
      {"a regular octagon", Regular(8, 5.0f)},
      {"a regular ten-gon", Regular(10, 2.0f)},
      {"a thin wedge", {{0, 0}, {30, 0.5f}, {60, 2.0f}, {59, 3.0f}, {20, 1.5f}}},
      {"a triangle with a corner in the middle of each side", {{0, 0}, {2, 0}, {4, 0}, {3, 2}, {2, 4}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Polygon& polygon = c.polygon;
    const int n = static_cast<int>(polygon.size());
    const float least = 1e-7f * std::fabs(Area(polygon));
    const std::vector<std::array<int32_t, 3>> cut = ShortestCut(polygon, least);
    ASSERT_EQ(cut.size(), static_cast<size_t>(n - 2));
    float covered = 0.0f, inside = 0.0f;
    for (const std::array<int32_t, 3>& t : cut) {
      for (const int32_t corner : t) ASSERT_TRUE(corner >= 0 && corner < n);
      const float turn = Turn(polygon[t[0]], polygon[t[1]], polygon[t[2]]);
      EXPECT_GT(turn * Area(polygon), 0.0f) << "turned as the polygon";
      EXPECT_GT(std::fabs(turn), least) << "not flat";
      covered += 0.5f * turn;
      for (int k = 0; k < 3; ++k) {
        const int32_t i = t[k], j = t[(k + 1) % 3];
        // Each edge inside has two triangles.
        if (!OnOutline(i, j, n)) inside += 0.5f * Distance(polygon[i], polygon[j]);
      }
    }
    EXPECT_NEAR(covered, Area(polygon), 1e-4f * std::fabs(Area(polygon))) << "the triangles cover it once";
    EXPECT_NEAR(inside, LeastInsideLength(polygon, least), 1e-4f * (1.0f + inside));
  }
}

TEST(ConvexCut, APolygonWithoutACutOfTrianglesThatAreNotFlatGetsNone) {
  const Case cases[] = {
      {"no corner", {}},
      {"two corners", {{0, 0}, {1, 1}}},
      {"corners on one line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"one corner twice", {{0, 0}, {0, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(ShortestCut(c.polygon, 1e-9f).empty());
  }
}

}  // namespace
