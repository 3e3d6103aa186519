// The outline reader and the tube sweep on small tables: counts, materials, radii, tips, the
// cleaning, degenerate contours, the budget and a repeated sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <set>
#include <vector>

#include "client/logo/logo_extrusion.h"
#include "tests/client_logo/mesh_checks.h"

namespace {

constexpr float T = -1.0f;  // terminator z

using Table = std::vector<float>;

void Point(Table& t, float x, float y) { t.insert(t.end(), {x, y, 0.0f}); }
void End(Table& t) { t.insert(t.end(), {0.0f, 0.0f, T}); }

void Segment(Table& t) {
  Point(t, 0, 0);
  Point(t, 1, 0);
  End(t);
}
void Square(Table& t, float x = 0) {
  Point(t, x, 0);
  Point(t, x + 1, 0);
  Point(t, x + 1, 1);
  Point(t, x, 1);
  Point(t, x, 0);
  End(t);
}
void Line(Table& t, float y, int points) {
  for (int i = 0; i < points; ++i) Point(t, 0.1f * static_cast<float>(i), y);
  End(t);
}

std::unique_ptr<CObject3D> Sweep(const Table& table) {
  return std::unique_ptr<CObject3D>(ExtrudeContours(ReadLogoOutline(table.data(), table.size()), 8, 0.05f));
}

std::set<int32_t> Materials(const CObject3D& mesh) {
  std::set<int32_t> m;
  for (int32_t f = 0; f < mesh.faceCount; ++f) m.insert(mesh.faces[f].material);
  return m;
}

void Release(CObject3D* mesh) {
  mesh->Clear();
  mesh->FreeExtension();
}

struct MeshDeleter {
  void operator()(CObject3D* m) const {
    Release(m);
    delete m;
  }
};

TEST(LogoReader, ContoursAndTheirClosedFlags) {
  Table t;
  Segment(t);
  Square(t);
  End(t);
  Point(t, 9, 9);  // after the double terminator: not read
  const LogoContourList c = ReadLogoOutline(t.data(), t.size());
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].points.size(), 2u);
  EXPECT_EQ(c[0].closed, 0);
  EXPECT_EQ(c[1].points.size(), 5u);
  EXPECT_EQ(c[1].closed, 1);
}

TEST(LogoReader, StopsAtTheTablesEndWithoutTerminators) {
  const struct {
    Table table;
    std::vector<size_t> sizes;
  } cases[] = {
      {{0, 0, 0, 1, 0, 0}, {2}},                 // no terminator at all
      {{0, 0, 0, 1, 0, 0, 0, 0, T}, {2}},        // one terminator
      {{0, 0, 0, 1, 0, 0, 0, 0, T, 2, 2}, {2}},  // a partial triplet is ignored
      {{0, 0, T, 0, 0, T}, {0}},                 // an empty contour, then the end
      {{0, 0, T, 5, 5, 0, 6, 6, 0, 0, 0, T, 0, 0, T}, {0, 2}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    const LogoContourList contours = ReadLogoOutline(c.table.data(), c.table.size());
    ASSERT_EQ(contours.size(), c.sizes.size());
    for (size_t i = 0; i < contours.size(); ++i) EXPECT_EQ(contours[i].points.size(), c.sizes[i]);
  }
  EXPECT_TRUE(ReadLogoOutline(nullptr, 12).empty());
}

TEST(LogoExtrusion, TwoPointContour) {
  Table t;
  Segment(t);
  End(t);
  std::unique_ptr<CObject3D, MeshDeleter> mesh(Sweep(t).release());
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertexCount, 66);
  EXPECT_EQ(mesh->faceCount, 128);
  EXPECT_EQ(Materials(*mesh), (std::set<int32_t>{0}));
  const CVector3 start = mesh->vertices[0].position, end = mesh->vertices[65].position;
  EXPECT_NEAR(start.x, -0.0462f, 1e-4f);
  EXPECT_NEAR(start.y, 0.0f, 1e-6f);
  EXPECT_NEAR(start.z, 0.0f, 1e-6f);
  EXPECT_NEAR(end.x, 1.05f, 1e-5f);
  EXPECT_NEAR(end.y, 0.0f, 1e-6f);
  EXPECT_TRUE(logotest::IsClosedSurface(*mesh));
  EXPECT_TRUE(logotest::NormalsPointOutward(*mesh, ReadLogoOutline(t.data(), t.size())));
  // The rings along the path have the tube's radius; vertex 0 of the ring at P0 lies on the
  // side vector (0, 1, 0) of a path along +x.
  const CVector3 ring0 = mesh->vertices[1 + 3 * 8].position;
  EXPECT_NEAR(ring0.x, 0.0f, 1e-6f);
  EXPECT_NEAR(ring0.y, 0.05f, 1e-6f);
  EXPECT_NEAR(ring0.z, 0.0f, 1e-6f);
  const CVector3 ring0Up = mesh->vertices[1 + 3 * 8 + 2].position;  // theta = 90 degrees: +z
  EXPECT_NEAR(ring0Up.z, 0.05f, 1e-6f);
}

TEST(LogoExtrusion, ClosedSquareMaterialAndRadius) {
  const struct {
    int squaresBefore;
    int32_t material;
    float radius;
  } cases[] = {{0, 1, 0.025f}, {1, 2, 0.035f}, {2, 2, 0.035f}};
  for (const auto& c : cases) {
    Table t;
    for (int i = 0; i < c.squaresBefore; ++i) Square(t, 10.0f * static_cast<float>(i + 1));
    Square(t);
    End(t);
    std::unique_ptr<CObject3D, MeshDeleter> mesh(Sweep(t).release());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount, 32 * (c.squaresBefore + 1));
    EXPECT_EQ(mesh->faceCount, 64 * (c.squaresBefore + 1));
    EXPECT_TRUE(logotest::IsClosedSurface(*mesh));
    EXPECT_TRUE(logotest::NormalsPointOutward(*mesh, ReadLogoOutline(t.data(), t.size())));
    // The last square's faces and its rings (the last 32 vertices, the last 64 faces).
    const int32_t firstFace = mesh->faceCount - 64, firstVertex = mesh->vertexCount - 32;
    for (int32_t f = firstFace; f < mesh->faceCount; ++f) ASSERT_EQ(mesh->faces[f].material, c.material);
    float radius = 0;
    for (int32_t v = firstVertex; v < mesh->vertexCount; ++v) {
      const CVector3& p = mesh->vertices[v].position;
      const CVector3 d{p.x - std::round(p.x), p.y - std::round(p.y), p.z};  // from the corner it rings
      radius = std::fmax(radius, d.Length());
    }
    EXPECT_NEAR(radius, c.radius, 1e-5f);
  }
}

TEST(LogoExtrusion, MaterialsFollowTheContourNumbers) {
  // open x5, closed, open, closed, closed
  Table t;
  for (int i = 0; i < 5; ++i) Line(t, static_cast<float>(i), 2);
  Square(t, 10);
  Line(t, 7, 2);
  Square(t, 20);
  Square(t, 30);
  End(t);
  std::unique_ptr<CObject3D, MeshDeleter> mesh(Sweep(t).release());
  ASSERT_TRUE(mesh);
  std::vector<int32_t> perContour;
  const int faces[] = {128, 128, 128, 128, 128, 64, 128, 64, 64};
  int32_t f = 0;
  for (int n : faces) {
    perContour.push_back(mesh->faces[f].material);
    for (int k = 0; k < n; ++k) ASSERT_EQ(mesh->faces[f + k].material, perContour.back());
    f += n;
  }
  EXPECT_EQ(f, mesh->faceCount);
  EXPECT_EQ(perContour, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 2, 2, 2}));
  EXPECT_TRUE(logotest::IsClosedSurface(*mesh));
}

TEST(LogoExtrusion, CleaningRemovesRepeatedPoints) {
  const struct {
    const char* what;
    Table table;
    int vertices;
  } cases[] = {
      // a point repeated right after itself gives one ring: 3 points, not 4
      {"repeat", {0, 0, 0, 0.5f, 0, 0, 0.5f + 5e-6f, 0, 0, 1, 0, 0, 0, 0, T, 0, 0, T}, 8 * (3 + 6) + 2},
      // a duplicate just before the closing point: still closed, 4 rings
      {"closed after duplicate", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1 + 5e-6f, 0, 0, 0, 0, 0, 0, T, 0, 0, T}, 32},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CObject3D, MeshDeleter> mesh(Sweep(c.table).release());
    ASSERT_TRUE(mesh) << c.what;
    EXPECT_EQ(mesh->vertexCount, c.vertices) << c.what;
    EXPECT_TRUE(logotest::IsClosedSurface(*mesh)) << c.what;
  }
  LogoContour closedAfterDuplicate;
  closedAfterDuplicate.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1 + 5e-6f, 0}, {0, 0, 0}};
  CleanContour(&closedAfterDuplicate);
  EXPECT_EQ(closedAfterDuplicate.closed, 1);
  ASSERT_EQ(closedAfterDuplicate.points.size(), 4u);
  EXPECT_EQ(closedAfterDuplicate.points.back().x, 0.0f);  // last = first
}

TEST(LogoExtrusion, DegenerateContoursAreSkippedAndKeepTheirNumber) {
  const struct {
    const char* what;
    Table degenerate;
  } cases[] = {
      {"one point", {3, 3, 0, 0, 0, T}},
      {"one point twice", {3, 3, 0, 3, 3, 0, 0, 0, T}},
      {"closed with two points", {3, 3, 0, 4, 3, 0, 3, 3, 0, 0, 0, T}},
  };
  for (const auto& c : cases) {
    // four open lines, the degenerate contour as number 5, then an open line as number 6
    Table t;
    for (int i = 0; i < 4; ++i) Line(t, static_cast<float>(i), 2);
    t.insert(t.end(), c.degenerate.begin(), c.degenerate.end());
    Line(t, 9, 2);
    End(t);
    std::unique_ptr<CObject3D, MeshDeleter> mesh(Sweep(t).release());
    ASSERT_TRUE(mesh) << c.what;
    EXPECT_EQ(mesh->vertexCount, 5 * 66) << c.what;
    EXPECT_EQ(mesh->faceCount, 5 * 128) << c.what;
    EXPECT_EQ(mesh->faces[mesh->faceCount - 1].material, 2) << c.what;  // still the sixth contour
    EXPECT_TRUE(mesh->IndicesValid()) << c.what;
    EXPECT_TRUE(logotest::IsClosedSurface(*mesh)) << c.what;
  }
  // An empty contour can only open the table (a second terminator ends it): it is number 1.
  Table t{0, 0, T};
  for (int i = 0; i < 5; ++i) Line(t, static_cast<float>(i), 2);
  End(t);
  std::unique_ptr<CObject3D, MeshDeleter> mesh(Sweep(t).release());
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->faceCount, 5 * 128);
  EXPECT_EQ(mesh->faces[mesh->faceCount - 1].material, 2);
}

TEST(LogoExtrusion, HairpinTakesTheIncomingDirection) {
  CMatrix frame;
  JointFrame(&frame, CVector3{0, 0, 0}, CVector3{1, 0, 0}, CVector3{0, 0, 0});
  EXPECT_FLOAT_EQ(frame.m[8], 1.0f);  // direction row: incoming +x
  EXPECT_FLOAT_EQ(frame.m[9], 0.0f);
  EXPECT_FLOAT_EQ(frame.m[0], 0.0f);  // side row (0, 1, 0)
  EXPECT_FLOAT_EQ(frame.m[1], 1.0f);
  EXPECT_FLOAT_EQ(frame.m[12], 1.0f);  // centre q
  // The hairpin's ring keeps the tube's radius instead of collapsing onto a line.
  Table open{0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0, T, 0, 0, T};
  std::unique_ptr<CObject3D, MeshDeleter> mesh(Sweep(open).release());
  ASSERT_TRUE(mesh);
  const int32_t hairpinRing = 1 + 4 * 8;  // tip, 3 cap rings, the ring at P0, then P1's
  float spread = 0;
  for (int j = 0; j < 8; ++j) spread = std::fmax(spread, std::fabs(mesh->vertices[hairpinRing + j].position.y));
  EXPECT_NEAR(spread, 0.05f, 1e-6f);
}

TEST(LogoExtrusion, SegmentFrameRows) {
  CMatrix frame;
  SegmentFrame(&frame, CVector3{0, 0, 0}, CVector3{0, 2, 0}, CVector3{5, 6, 7});
  const float expected[16] = {-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 5, 6, 7, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(frame.m[i], expected[i]) << i;
}

TEST(LogoExtrusion, BudgetRefusesBeforeWriting) {
  const struct {
    int points;
    bool accepted;
  } cases[] = {{619, true}, {620, false}};
  for (const auto& c : cases) {
    Table t;
    Line(t, 0, c.points);
    End(t);
    const LogoContourList contours = ReadLogoOutline(t.data(), t.size());
    const LogoMeshCounts counts = CountLogoMesh(contours, 8);
    EXPECT_EQ(counts.faces, 16 * (c.points + 6));
    testing::internal::CaptureStderr();
    std::unique_ptr<CObject3D, MeshDeleter> mesh(ExtrudeContours(contours, 8, 0.05f));
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.accepted) {
      ASSERT_TRUE(mesh);
      EXPECT_EQ(mesh->faceCount, kLogoMeshBudget);
      EXPECT_EQ(mesh->vertexCount, 8 * (c.points + 6) + 2);
      EXPECT_TRUE(err.empty());
    } else {
      EXPECT_FALSE(mesh);
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
  // Vertices bind too: many closed squares have as many faces as twice their vertices.
  Table squares;
  for (int i = 0; i < 157; ++i) Square(squares, 2.0f * static_cast<float>(i));  // 157 * 64 faces > 10000
  End(squares);
  EXPECT_FALSE(Sweep(squares));
}

TEST(LogoExtrusion, SecondSweepIsIdentical) {
  Table t;
  Segment(t);
  Point(t, 0, 0);
  Point(t, 0.5f, 0.2f);
  Point(t, 0.5f, 0.2f);  // removed by the cleaning of each sweep's own copy
  Point(t, 1, 0);
  Point(t, 0, 0);
  End(t);
  End(t);
  const LogoContourList contours = ReadLogoOutline(t.data(), t.size());
  std::unique_ptr<CObject3D, MeshDeleter> first(ExtrudeContours(contours, 8, 0.05f));
  std::unique_ptr<CObject3D, MeshDeleter> second(ExtrudeContours(contours, 8, 0.05f));
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->vertexCount, second->vertexCount);
  ASSERT_EQ(first->faceCount, second->faceCount);
  EXPECT_EQ(contours[1].points.size(), 5u);  // the caller's list is untouched
  for (int32_t v = 0; v < first->vertexCount; ++v) {
    EXPECT_EQ(first->vertices[v].position.x, second->vertices[v].position.x);
    EXPECT_EQ(first->vertices[v].normal.y, second->vertices[v].normal.y);
  }
  for (int32_t f = 0; f < first->faceCount; ++f) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(first->faces[f].indices[k], second->faces[f].indices[k]);
  }
}

TEST(LogoExtrusion, ExplicitReleaseThenDestructor) {
  // The scene clears the mesh and frees its extension itself; the destructor frees it again.
  Table t;
  Segment(t);
  CObject3D* mesh = Sweep(t).release();
  ASSERT_TRUE(mesh);
  mesh->auxiliary.buffer = std::malloc(16);
  mesh->Clear();
  mesh->FreeExtension();
  EXPECT_EQ(mesh->auxiliary.buffer, nullptr);
  delete mesh;
}

}  // namespace
