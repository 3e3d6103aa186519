// Checks of a swept logo mesh shared by the logo tests: closed surface and outward unit normals.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "client/logo/logo_contours.h"
#include "lib3d/model/object3d.h"

namespace logotest {

// Every directed edge appears once, and its reverse once.
inline ::testing::AssertionResult IsClosedSurface(const CObject3D& mesh) {
  std::map<std::pair<uint32_t, uint32_t>, int> directed;
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const uint32_t* i = mesh.faces[f].indices;
    for (int k = 0; k < 3; ++k) {
      if (i[k] >= static_cast<uint32_t>(mesh.vertexCount))
        return ::testing::AssertionFailure() << "face " << f << " indexes vertex " << i[k];
      ++directed[{i[k], i[(k + 1) % 3]}];
    }
  }
  for (const auto& [edge, count] : directed) {
    if (count != 1) return ::testing::AssertionFailure() << "edge " << edge.first << "->" << edge.second << " x" << count;
    const auto reverse = directed.find({edge.second, edge.first});
    if (reverse == directed.end() || reverse->second != 1)
      return ::testing::AssertionFailure() << "edge " << edge.first << "->" << edge.second << " has no reverse";
  }
  return ::testing::AssertionSuccess();
}

inline float DistanceToSegment(CVector3 p, CVector3 a, CVector3 b, CVector3* nearest) {
  const CVector3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ap{p.x - a.x, p.y - a.y, p.z - a.z};
  const float len2 = DotProduct(ab, ab);
  float t = len2 > 0 ? DotProduct(ap, ab) / len2 : 0.0f;
  t = std::fmax(0.0f, std::fmin(1.0f, t));
  *nearest = CVector3{a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z};
  const CVector3 d{p.x - nearest->x, p.y - nearest->y, p.z - nearest->z};
  return d.Length();
}

// Every vertex normal is a unit vector pointing away from the nearest point of the paths.
inline ::testing::AssertionResult NormalsPointOutward(const CObject3D& mesh, const LogoContourList& paths) {
  for (int32_t v = 0; v < mesh.vertexCount; ++v) {
    const CVertex3D& vertex = mesh.vertices[v];
    if (std::fabs(vertex.normal.Length() - 1.0f) > 1e-3f)
      return ::testing::AssertionFailure() << "vertex " << v << " normal length " << vertex.normal.Length();
    float best = 1e30f;
    CVector3 nearest{};
    for (const LogoContour& c : paths) {
      const size_t n = c.points.size();
      for (size_t i = 0; i + 1 < n || (i == 0 && n == 1); ++i) {
        CVector3 q;
        const float d = DistanceToSegment(vertex.position, c.points[i], c.points[n == 1 ? 0 : i + 1], &q);
        if (d < best) best = d, nearest = q;
      }
    }
    const CVector3 out{vertex.position.x - nearest.x, vertex.position.y - nearest.y, vertex.position.z - nearest.z};
    if (DotProduct(out, vertex.normal) <= 0)
      return ::testing::AssertionFailure() << "vertex " << v << " normal points inward";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace logotest
