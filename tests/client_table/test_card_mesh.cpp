// The playing card's mesh: its counts, the six runs of faces in their order (picking takes the
// first face crossed), the inward winding, the texture coordinates of each part, the texture
// of each run, and the size that CARD_SIZE gives the cards made after it.
#include <gtest/gtest.h>

#include <cmath>

#include "client/table/card.h"
#include "client/table/card_mesh.h"

namespace {

constexpr float kA = 27.5f, kB = 42.5f, kC = 0.25f;

CVector3 Corner(const CObject3D& m, int face, int k) { return m.vertices[m.faces[face].indices[k]].position; }

CVector3 Centroid(const CObject3D& m, int face) {
  CVector3 s{0, 0, 0};
  for (int k = 0; k < 3; ++k) s = CVector3{s.x + Corner(m, face, k).x, s.y + Corner(m, face, k).y, s.z + Corner(m, face, k).z};
  return CVector3{s.x / 3, s.y / 3, s.z / 3};
}

class CardMesh : public ::testing::Test {
 protected:
  CardMesh() { EXPECT_TRUE(BuildCardMesh(mesh, 55, 85, 0.5f)); }
  ~CardMesh() override { mesh.Clear(); }
  CObject3D mesh;
};

TEST_F(CardMesh, HasSixtyFourVerticesAndSixtyTriangles) {
  EXPECT_EQ(mesh.vertexCount, 64);
  EXPECT_EQ(mesh.faceCount, 60);
  EXPECT_TRUE(mesh.IndicesValid());
}

// A card of no width, or so narrow or so wide that rounding puts its outline's points on lines,
// still gets a whole mesh.
TEST(CardMeshOfNoWidthOrExtremeProportions, HasItsCountsAndEveryFaceIndexesItsVertices) {
  for (const float width : {0.0f, 1e-44f, 1e30f}) {
    SCOPED_TRACE(width);
    CObject3D mesh;
    ASSERT_TRUE(BuildCardMesh(mesh, width, 85, 0.5f));
    EXPECT_EQ(mesh.vertexCount, 64);
    EXPECT_EQ(mesh.faceCount, 60);
    EXPECT_TRUE(mesh.IndicesValid());
    mesh.Clear();
  }
}

// What each run of faces is, told by the faces' heights and where they lie.
enum Part { kFaceSide, kBackSide, kRim };
Part PartOf(const CObject3D& m, int face) {
  float ys[3];
  for (int k = 0; k < 3; ++k) ys[k] = Corner(m, face, k).y;
  if (ys[0] == kC && ys[1] == kC && ys[2] == kC) return kFaceSide;
  if (ys[0] == -kC && ys[1] == -kC && ys[2] == -kC) return kBackSide;
  return kRim;
}
// Whether the face lies in a corner region (beyond 0.85 of both half sizes).
bool InCorner(const CObject3D& m, int face) {
  const CVector3 c = Centroid(m, face);
  return std::fabs(c.x) > 0.85f * kA - 1e-3f && std::fabs(c.z) > 0.85f * kB - 1e-3f;
}

// The area of the card's outline: the rectangle inside the straight parts, the four bands
// between them and the edges, and the four corners, each sampled at 0, 30, 60 and 90 degrees of
// its quarter ellipse of half sizes 0.15a and 0.15b: three triangles from the ellipse's centre,
// each of half their product times sin 30 degrees.
float OutlineArea() {
  const float a = 0.85f * kA, b = 0.85f * kB, ra = 0.15f * kA, rb = 0.15f * kB;
  return 4 * a * b + 4 * a * rb + 4 * ra * b + 4 * 3 * (0.5f * ra * rb * 0.5f);
}

TEST_F(CardMesh, TheRunsComeInTheirOrder) {
  enum Where { kAnywhere, kStraight, kCorner };
  struct Run {
    int count;
    Part part;
    Where where;
  };
  const Run runs[] = {
      {14, kFaceSide, kAnywhere}, {14, kBackSide, kAnywhere}, {8, kRim, kStraight}, {24, kRim, kCorner}};
  int face = 0;
  for (const Run& run : runs) {
    float area = 0;
    for (int i = 0; i < run.count; ++i, ++face) {
      ASSERT_LT(face, mesh.faceCount);
      EXPECT_EQ(PartOf(mesh, face), run.part) << face;
      if (run.where != kAnywhere) {
        EXPECT_EQ(InCorner(mesh, face), run.where == kCorner) << face;
      }
      const CVector3 a = Corner(mesh, face, 0), b = Corner(mesh, face, 1), c = Corner(mesh, face, 2);
      area += 0.5f * std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
    }
    // Each side's triangles cover its outline once.
    if (run.part != kRim) {
      EXPECT_NEAR(area, OutlineArea(), 1e-3f * OutlineArea()) << "side " << run.part;
    }
  }
  EXPECT_EQ(face, 60);
}

TEST_F(CardMesh, EveryTriangleIsWoundIntoTheCard) {
  for (int f = 0; f < mesh.faceCount; ++f) {
    const CVector3 a = Corner(mesh, f, 0), b = Corner(mesh, f, 1), c = Corner(mesh, f, 2);
    const CVector3 n = CrossProduct(CVector3{b.x - a.x, b.y - a.y, b.z - a.z}, CVector3{c.x - a.x, c.y - a.y, c.z - a.z});
    const CVector3 centre = Centroid(mesh, f);
    // Into the card: towards the card's middle plane for the sides, towards its axis for the rim.
    const CVector3 in = PartOf(mesh, f) == kRim ? CVector3{-centre.x, 0, -centre.z} : CVector3{0, -centre.y, 0};
    EXPECT_GT(DotProduct(n, in), 0.0f) << "face " << f;
  }
}

// The vertex at that position on that side (y), or -1.
int VertexAt(const CObject3D& m, float x, float y, float z, bool rim) {
  for (int i = 0; i < m.vertexCount; ++i) {
    const CVector3& p = m.vertices[i].position;
    if (std::fabs(p.x - x) > 1e-3f || std::fabs(p.y - y) > 1e-4f || std::fabs(p.z - z) > 1e-3f) continue;
    if ((i >= 32) == rim) return i;  // the rim's vertices follow the two sides' 16 each
  }
  return -1;
}

TEST_F(CardMesh, FaceAndBackCoordinatesCoverTheCardTheBackMirroredAcross) {
  struct Case {
    float x, z;
  } cases[] = {{0.85f * kA, -kB}, {kA, 0.85f * kB}, {-0.85f * kA, kB}, {-kA, -0.85f * kB}};
  for (const Case& c : cases) {
    const int face = VertexAt(mesh, c.x, kC, c.z, false), back = VertexAt(mesh, c.x, -kC, c.z, false);
    ASSERT_GE(face, 0);
    ASSERT_GE(back, 0);
    EXPECT_NEAR(mesh.vertices[face].uv0.u, 0.5f + c.x / 55, 1e-5);
    EXPECT_NEAR(mesh.vertices[face].uv0.v, 0.5f + c.z / 85, 1e-5);
    EXPECT_NEAR(mesh.vertices[back].uv0.u, 0.5f - c.x / 55, 1e-5);
    EXPECT_NEAR(mesh.vertices[back].uv0.v, 0.5f + c.z / 85, 1e-5);
  }
}

TEST_F(CardMesh, TheRimStripFollowsItsTable) {
  const float c30 = std::sqrt(3.0f) / 2;
  struct Case {
    const char* part;
    float x, z;
    float topU, bottomU;
  } cases[] = {
      {"edge x=+a at z=+0.85b", kA, 0.85f * kB, 0, 1},
      {"edge x=+a at z=-0.85b", kA, -0.85f * kB, 1, 0},
      {"edge x=-a at z=+0.85b", -kA, 0.85f * kB, 0, 1},
      {"edge x=-a at z=-0.85b", -kA, -0.85f * kB, 1, 0},
      {"edge z=-b at x=-0.85a", -0.85f * kA, -kB, 0, 1},
      {"edge z=-b at x=+0.85a", 0.85f * kA, -kB, 1, 0},
      {"edge z=+b at x=+0.85a", 0.85f * kA, kB, 0, 1},
      {"edge z=+b at x=-0.85a", -0.85f * kA, kB, 1, 0},
      {"corner (-a,-b) at 30", -(0.85f * kA + 0.15f * kA * c30), -(0.85f * kB + 0.15f * kB * 0.5f), 0, 1},
      {"corner (+a,-b) at 60", 0.85f * kA + 0.15f * kA * 0.5f, -(0.85f * kB + 0.15f * kB * c30), 1, 0},
      {"corner (+a,+b) at 30", 0.85f * kA + 0.15f * kA * c30, 0.85f * kB + 0.15f * kB * 0.5f, 0, 1},
      {"corner (-a,+b) at 60", -(0.85f * kA + 0.15f * kA * 0.5f), 0.85f * kB + 0.15f * kB * c30, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const int top = VertexAt(mesh, c.x, kC, c.z, true), bottom = VertexAt(mesh, c.x, -kC, c.z, true);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    EXPECT_EQ(mesh.vertices[top].uv0.u, c.topU);
    EXPECT_EQ(mesh.vertices[bottom].uv0.u, c.bottomU);
    EXPECT_EQ(mesh.vertices[top].uv0.v, 0.0f);
    EXPECT_EQ(mesh.vertices[bottom].uv0.v, 0.0f);
  }
}

TEST_F(CardMesh, EachRunCarriesItsTextureAndEveryFaceTheCardsMaterial) {
  SetCardMeshTextures(mesh, 11, 22, 33);
  for (int f = 0; f < mesh.faceCount; ++f) {
    const Part part = PartOf(mesh, f);
    EXPECT_EQ(mesh.faces[f].texture, part == kFaceSide ? 11 : part == kBackSide ? 22 : 33) << f;
    EXPECT_EQ(mesh.faces[f].material, 2);
    EXPECT_EQ(mesh.faces[f].alpha, 1);
    EXPECT_FLOAT_EQ(mesh.faces[f].colour[3], 0.5f);
    EXPECT_EQ(mesh.faces[f].corners[0], &mesh.vertices[mesh.faces[f].indices[0]]);
  }
}

// The card's extent along X and Z.
void Extent(const CObject3D& m, float& width, float& height) {
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (int i = 0; i < m.vertexCount; ++i) {
    minX = std::fmin(minX, m.vertices[i].position.x);
    maxX = std::fmax(maxX, m.vertices[i].position.x);
    minZ = std::fmin(minZ, m.vertices[i].position.z);
    maxZ = std::fmax(maxZ, m.vertices[i].position.z);
  }
  width = maxX - minX;
  height = maxZ - minZ;
}

TEST(CardSize, CardSizeShapesTheCardsMadeAfterItAndIgnoresSizesOfZeroOrLess) {
  struct Case {
    int width, height;
    float expectedWidth, expectedHeight;
  } cases[] = {{60, 90, 60, 90}, {0, 85, 60, 90}, {-5, 85, 60, 90}, {70, 0, 60, 90}, {55, 85, 55, 85}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    CCard::SetCardSize(c.width, c.height);
    CCard* card = new CCard(nullptr, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, "", "", 0, 1);
    float w, h;
    Extent(*card, w, h);
    EXPECT_NEAR(w, c.expectedWidth, 1e-4);
    EXPECT_NEAR(h, c.expectedHeight, 1e-4);
    EXPECT_EQ(CCard::GetCardThickness(), 0.5f);
    CCard::FreeList();
  }
}

}  // namespace
