#include "client/table/convex_cut.h"

#include <cmath>
#include <cstddef>
#include <utility>

float Turn(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r) {
  return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x);
}

// Over the parts of the polygon from corner i to corner j (i < j), the shortest first: the
// least length of the edges inside the part's cut, with the edge i-j itself when it lies inside
// the polygon, and the third corner of the triangle on i-j in that cut (-1: no cut of the part
// has only triangles that are not flat).
std::vector<std::array<int32_t, 3>> ShortestCut(const std::vector<PlanePoint>& polygon, float least) {
  const int32_t n = static_cast<int32_t>(polygon.size());
  std::vector<std::array<int32_t, 3>> triangles;
  if (n < 3) return triangles;
  const size_t count = static_cast<size_t>(n);
  auto at = [count](int32_t i, int32_t j) { return static_cast<size_t>(i) * count + static_cast<size_t>(j); };
  std::vector<float> length(count * count, 0.0f);
  std::vector<int32_t> apex(length.size(), -1);
  for (int32_t span = 2; span < n; ++span)
    for (int32_t i = 0; i + span < n; ++i) {
      const int32_t j = i + span;
      for (int32_t k = i + 1; k < j; ++k) {
        if (!(std::fabs(Turn(polygon[i], polygon[k], polygon[j])) > least)) continue;
        if ((k - i >= 2 && apex[at(i, k)] < 0) || (j - k >= 2 && apex[at(k, j)] < 0)) continue;
        const float total = length[at(i, k)] + length[at(k, j)];
        if (apex[at(i, j)] < 0 || total < length[at(i, j)]) length[at(i, j)] = total, apex[at(i, j)] = k;
      }
      if (apex[at(i, j)] >= 0 && !(i == 0 && j == n - 1))
        length[at(i, j)] += std::hypot(polygon[j].x - polygon[i].x, polygon[j].z - polygon[i].z);
    }
  if (apex[at(0, n - 1)] < 0) return triangles;
  std::vector<std::pair<int32_t, int32_t>> parts = {{0, n - 1}};
  while (!parts.empty()) {
    const auto [i, j] = parts.back();
    parts.pop_back();
    const int32_t k = apex[at(i, j)];
    triangles.push_back({i, k, j});
    if (k - i >= 2) parts.push_back({i, k});
    if (j - k >= 2) parts.push_back({k, j});
  }
  return triangles;
}
