// Our outline table: within the mesh budget, the three materials and no other, flat, centred
// and framed for the intro's camera, and an edge buffer that 16-bit indices can address.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "client/logo/logo_extrusion.h"
#include "tests/client_logo/mesh_checks.h"

namespace {

struct Swept {
  Swept() : mesh(ExtrudeContours(BuildLogoContours(), 8, 0.05f)) {}
  ~Swept() {
    if (!mesh) return;
    mesh->Clear();
    delete mesh;
  }
  CObject3D* mesh;
};

TEST(LogoOutlineTable, FitsTheBudgetWithRoomToSpare) {
  const LogoMeshCounts counts = CountLogoMesh(BuildLogoContours(), 8);
  EXPECT_LE(counts.vertices, kLogoMeshBudget);
  EXPECT_LE(counts.faces, kLogoMeshBudget * 6 / 10);  // the edge buffer build grows with faces squared
  EXPECT_GE(counts.faces, 3000);
  Swept swept;
  ASSERT_TRUE(swept.mesh);
  EXPECT_EQ(swept.mesh->faceCount, counts.faces);
  EXPECT_TRUE(logotest::IsClosedSurface(*swept.mesh));
  // Every distinct edge becomes 4 vertices of the edge buffer: 3F/2 edges within 16-bit indices.
  std::set<std::pair<uint32_t, uint32_t>> edges;
  for (int32_t f = 0; f < swept.mesh->faceCount; ++f) {
    const uint32_t* i = swept.mesh->faces[f].indices;
    for (int k = 0; k < 3; ++k) edges.insert(std::minmax(i[k], i[(k + 1) % 3]));
  }
  EXPECT_EQ(edges.size() * 2, static_cast<size_t>(swept.mesh->faceCount) * 3);
  EXPECT_LE(edges.size() * 4, 65536u);
}

TEST(LogoOutlineTable, ThreeMaterialsAndNoOther) {
  Swept swept;
  ASSERT_TRUE(swept.mesh);
  std::map<int32_t, int> faces;
  for (int32_t f = 0; f < swept.mesh->faceCount; ++f) ++faces[swept.mesh->faces[f].material];
  ASSERT_EQ(faces.size(), 3u);
  for (int32_t m = 0; m < 3; ++m) EXPECT_GT(faces[m], 0) << m;
}

TEST(LogoOutlineTable, FlatCentredAndFramed) {
  const LogoContourList contours = BuildLogoContours();
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  size_t points = 0;
  for (const LogoContour& c : contours) {
    ASSERT_GE(c.points.size(), 2u);
    for (size_t i = 0; i < c.points.size(); ++i) {
      const CVector3& p = c.points[i];
      ASSERT_EQ(p.z, 0.0f);
      minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
      minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
      if (i > 0) {
        const CVector3 d{p.x - c.points[i - 1].x, p.y - c.points[i - 1].y, 0};
        EXPECT_GE(d.Length(), 1e-5f);  // no point the cleaning would drop
      }
    }
    points += c.points.size();
  }
  EXPECT_NEAR(0.5f * (minX + maxX), 0.0f, 0.02f);
  EXPECT_NEAR(0.5f * (minY + maxY), 0.0f, 0.02f);
  // About 1.6 to 2 across, well inside the 4.13 x 3.1 units the final camera sees.
  EXPECT_GE(maxX - minX, 1.5f);
  EXPECT_LE(maxX - minX, 2.2f);
  EXPECT_LE(maxY - minY, 1.2f);
  EXPECT_LE(points, 400u);
  // Our drawing's parts: three script strokes, then the frame and the heart.
  ASSERT_EQ(contours.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(contours[i].closed, 0) << i;
  EXPECT_EQ(contours[3].closed, 1);
  EXPECT_EQ(contours[4].closed, 1);
}

TEST(LogoOutlineTable, SmoothNormals) {
  Swept swept;
  ASSERT_TRUE(swept.mesh);
  for (int32_t v = 0; v < swept.mesh->vertexCount; ++v)
    ASSERT_NEAR(swept.mesh->vertices[v].normal.Length(), 1.0f, 1e-3f) << v;
}

}  // namespace
