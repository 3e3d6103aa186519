// CObject3D: quads, the face-normal corner rule, smooth and welded normals, the CPU transform,
// the segment pick, material extraction, frame names and release. Expected values are worked
// out by hand from the operations' definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "lib3d/model/object3d.h"

namespace {

struct Mesh {
  CObject3D m;
  ~Mesh() { m.Clear(); }
};

void ExpectVec(const CVector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// A mesh of the given corner positions, one face per three of them, each face its own vertices.
void MakeTriangles(CObject3D& m, const std::vector<CVector3>& corners, const std::vector<int32_t>& materials) {
  const int32_t faces = static_cast<int32_t>(corners.size() / 3);
  ASSERT_TRUE(m.Allocate(static_cast<int32_t>(corners.size()), faces));
  for (size_t i = 0; i < corners.size(); ++i) m.vertices[i].position = corners[i];
  for (int32_t f = 0; f < faces; ++f) {
    m.faces[f].SetIndices(3 * f, 3 * f + 1, 3 * f + 2);
    m.faces[f].material = materials.empty() ? 0 : materials[f];
  }
  m.LinkFaces();
}

TEST(MeshObject, AllocateGivesZeroedArraysAndRefusesNegativeCounts) {
  Mesh mesh;
  ASSERT_TRUE(mesh.m.Allocate(3, 2));
  EXPECT_EQ(mesh.m.vertexCount, 3);
  EXPECT_EQ(mesh.m.faceCount, 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(mesh.m.vertices);
  for (size_t i = 0; i < 3 * sizeof(CVertex3D); ++i) ASSERT_EQ(bytes[i], 0) << i;
  bytes = reinterpret_cast<const uint8_t*>(mesh.m.faces);
  for (size_t i = 0; i < 2 * sizeof(CFace3D); ++i) ASSERT_EQ(bytes[i], 0) << i;

  EXPECT_FALSE(mesh.m.Allocate(-1, 2));
  EXPECT_EQ(mesh.m.vertexCount, 0);
  EXPECT_EQ(mesh.m.faceCount, 0);
  EXPECT_EQ(mesh.m.vertices, nullptr);
  // A count whose byte size does not fit the address space is a failed allocation, not a wrap.
  EXPECT_FALSE(mesh.m.Allocate(INT32_MAX, INT32_MAX));
}

TEST(MeshObject, AddQuadWritesTwoFacesWithTheirCornerUVs) {
  Mesh mesh;
  ASSERT_TRUE(mesh.m.Allocate(4, 2));
  mesh.m.faces[0].material = mesh.m.faces[1].material = 7;
  mesh.m.AddQuad(0, 0, 1, 2, 3);
  const CFace3D& a = mesh.m.faces[0];
  const CFace3D& b = mesh.m.faces[1];
  EXPECT_EQ(a.indices[0], 0u);
  EXPECT_EQ(a.indices[1], 1u);
  EXPECT_EQ(a.indices[2], 2u);
  EXPECT_EQ(b.indices[0], 0u);
  EXPECT_EQ(b.indices[1], 2u);
  EXPECT_EQ(b.indices[2], 3u);
  EXPECT_EQ(a.material, 0);
  EXPECT_EQ(b.material, 0);
  const float uvA[3][2] = {{0, 0}, {1, 0}, {1, 1}}, uvB[3][2] = {{0, 0}, {1, 1}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(a.cornerUV[k].u, uvA[k][0]);
    EXPECT_EQ(a.cornerUV[k].v, uvA[k][1]);
    EXPECT_EQ(b.cornerUV[k].u, uvB[k][0]);
    EXPECT_EQ(b.cornerUV[k].v, uvB[k][1]);
  }
  // A quad that would run past the face array writes nothing.
  mesh.m.AddQuad(1, 9, 9, 9, 9);
  EXPECT_EQ(b.indices[0], 0u);
}

struct NormalCase {
  const char* what;
  CVector3 a, b, c;
  CVector3 normal;
  bool accepted;
};

TEST(MeshObject, FaceNormalFollowsTheCornerRule) {
  const NormalCase cases[] = {
      {"(C - A) x (B - A) at corner a", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, true},
      {"reversed order flips it", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, true},
      {"A, B 0.0005 apart: accepted at corner c", {0, 0, 0}, {0.0005f, 0, 0}, {0, 0, 1}, {0, 1, 0}, true},
      {"B, C 0.0005 apart: corner a's edges are long", {0, 0, 0}, {1, 0, 0}, {1, 0, 0.0005f}, {0, 1, 0}, true},
      {"A = B: degenerate", {1, 1, 1}, {1, 1, 1}, {0, 0, 1}, {0, 0, 0}, false},
      {"all within 0.001: degenerate", {0, 0, 0}, {0.0004f, 0, 0}, {0, 0, 0.0004f}, {0, 0, 0}, false},
      {"collinear: degenerate", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, false},
  };
  for (const NormalCase& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh;
    MakeTriangles(mesh.m, {c.a, c.b, c.c}, {});
    mesh.m.ComputeNormals(-1);
    ExpectVec(mesh.m.faces[0].normal, c.normal.x, c.normal.y, c.normal.z);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(mesh.m.vertices[k].mark, c.accepted ? 1 : 0);
      ExpectVec(mesh.m.vertices[k].normal, c.normal.x, c.normal.y, c.normal.z);
    }
  }
}

TEST(MeshObject, SmoothNormalsAverageTheFacesSharingAVertex) {
  // Two faces folded at the x axis: one facing +y, one facing +z; the shared edge vertices get
  // the normalised sum, the others their face's normal.
  Mesh mesh;
  ASSERT_TRUE(mesh.m.Allocate(4, 2));
  const CVector3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  for (int i = 0; i < 4; ++i) mesh.m.vertices[i].position = p[i];
  mesh.m.faces[0].SetIndices(0, 1, 2);  // +y
  mesh.m.faces[1].SetIndices(0, 3, 1);  // (C - A) x (B - A) = (1,0,0) x (0,-1,0) = (0,0,-1)
  mesh.m.LinkFaces();
  mesh.m.ComputeNormals(-1);
  ExpectVec(mesh.m.faces[0].normal, 0, 1, 0);
  ExpectVec(mesh.m.faces[1].normal, 0, 0, -1);
  const float s = std::sqrt(0.5f);
  ExpectVec(mesh.m.vertices[0].normal, 0, s, -s);
  ExpectVec(mesh.m.vertices[1].normal, 0, s, -s);
  ExpectVec(mesh.m.vertices[2].normal, 0, 1, 0);
  ExpectVec(mesh.m.vertices[3].normal, 0, 0, -1);
  EXPECT_EQ(mesh.m.vertices[0].mark, 2);
  EXPECT_EQ(mesh.m.vertices[3].mark, 1);
}

TEST(MeshObject, NormalsOfOneMaterialLeaveOtherVerticesAlone) {
  Mesh mesh;
  MakeTriangles(mesh.m, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}}, {0, 5});
  for (int i = 0; i < 6; ++i) mesh.m.vertices[i].normal.Set(0, 0, 2);
  mesh.m.ComputeNormals(5);
  // Material-0 vertices: only renormalised; material-5 vertices: their face normal.
  for (int i = 0; i < 3; ++i) ExpectVec(mesh.m.vertices[i].normal, 0, 0, 1);
  for (int i = 3; i < 6; ++i) ExpectVec(mesh.m.vertices[i].normal, 0, 1, 0);
  ExpectVec(mesh.m.faces[0].normal, 0, 0, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mesh.m.vertices[i].mark, 0xFFFF);
}

TEST(MeshObject, WeldedNormalsMatchCornersByPosition) {
  // The fold of the smooth test with each face on vertices of its own: only welding joins them.
  const std::vector<CVector3> corners = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, -1, 0}, {1, 0, 0}};
  const float s = std::sqrt(0.5f);
  {
    Mesh mesh;
    MakeTriangles(mesh.m, corners, {});
    mesh.m.ComputeNormals(-1);
    ExpectVec(mesh.m.vertices[0].normal, 0, 1, 0);
    ExpectVec(mesh.m.vertices[3].normal, 0, 0, -1);
  }
  Mesh mesh;
  MakeTriangles(mesh.m, corners, {});
  mesh.m.ComputeWeldedNormals(-1);
  for (int i : {0, 1, 3, 5}) ExpectVec(mesh.m.vertices[i].normal, 0, s, -s);
  ExpectVec(mesh.m.vertices[2].normal, 0, 1, 0);
  ExpectVec(mesh.m.vertices[4].normal, 0, 0, -1);
}

// The by-material pass must equal one ComputeNormals per material in order of first appearance.
TEST(MeshObject, NormalsByMaterialEqualOnePassPerMaterial) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coordinate(-10, 10);
  std::uniform_int_distribution<int> vertex(0, 39), material(0, 6);
  Mesh fast, reference;
  for (CObject3D* m : {&fast.m, &reference.m}) ASSERT_TRUE(m->Allocate(40, 120));
  for (int i = 0; i < 40; ++i) {
    const CVector3 p{coordinate(rng), coordinate(rng), coordinate(rng)};
    const CVector3 n{coordinate(rng), coordinate(rng), coordinate(rng)};
    for (CObject3D* m : {&fast.m, &reference.m}) {
      m->vertices[i].position = p;
      m->vertices[i].normal = n;
    }
  }
  std::vector<int32_t> order;
  for (int f = 0; f < 120; ++f) {
    const int a = vertex(rng), b = vertex(rng), c = f % 10 == 0 ? a : vertex(rng);
    const int mat = material(rng) * 3 - 4;
    for (CObject3D* m : {&fast.m, &reference.m}) {
      m->faces[f].SetIndices(a, b, c);
      m->faces[f].material = mat;
    }
    if (std::find(order.begin(), order.end(), mat) == order.end()) order.push_back(mat);
  }
  fast.m.LinkFaces();
  reference.m.LinkFaces();
  fast.m.ComputeNormalsByMaterial();
  for (int32_t m : order) reference.m.ComputeNormals(m);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const CVector3& r = reference.m.vertices[i].normal;
    ExpectVec(fast.m.vertices[i].normal, r.x, r.y, r.z);
  }
  for (int f = 0; f < 120; ++f) {
    const CVector3& r = reference.m.faces[f].normal;
    ExpectVec(fast.m.faces[f].normal, r.x, r.y, r.z);
  }
}

TEST(MeshObject, TransformAddsTheTranslationRowWithoutADivide) {
  Mesh mesh;
  MakeTriangles(mesh.m, {{1, 2, 3}, {0, 0, 0}, {0, 0, 1}}, {});
  mesh.m.vertices[0].normal.Set(0, 1, 0);
  mesh.m.faces[0].normal.Set(1, 0, 0);
  CMatrix p, n;
  p.SetIdentity();
  p.Scale(2, 2, 2);
  p.Translate(10, 0, 0);
  p.m[3] = 5;  // a w column that a divide would use
  n.SetIdentity();
  n.Translate(1, 2, 3);
  mesh.m.Transform(&p, &n);
  ExpectVec(mesh.m.vertices[0].transformedPosition, 12, 4, 6);
  ExpectVec(mesh.m.vertices[0].transformedNormal, 1, 3, 3);
  ExpectVec(mesh.m.faces[0].transformedNormal, 2, 2, 3);
  ExpectVec(mesh.m.vertices[0].position, 1, 2, 3);
}

// The unit triangle (0,0,0), (1,0,0), (0,0,1) at height y, facing +y.
void MakeFloor(CObject3D& m, const std::vector<float>& heights) {
  std::vector<CVector3> corners;
  for (float y : heights)
    for (const CVector3& c : {CVector3{0, y, 0}, CVector3{1, y, 0}, CVector3{0, y, 1}}) corners.push_back(c);
  MakeTriangles(m, corners, {});
  m.ComputeNormals(-1);
  CMatrix identity;
  identity.SetIdentity();
  m.Transform(&identity, &identity);
}

struct SegmentCase {
  const char* what;
  CVector3 p, q;
  bool hit;
  float t;
};

TEST(MeshObject, IntersectFaceNeedsAStrictCrossingInsideTheEdges) {
  const SegmentCase cases[] = {
      {"crossing inside", {0.2f, 1, 0.2f}, {0.2f, -3, 0.2f}, true, 0.25f},
      {"crossing from below", {0.2f, -1, 0.2f}, {0.2f, 1, 0.2f}, true, 0.5f},
      {"end exactly on the plane", {0.2f, 1, 0.2f}, {0.2f, 0, 0.2f}, false, 0},
      {"start exactly on the plane", {0.2f, 0, 0.2f}, {0.2f, -1, 0.2f}, false, 0},
      {"both above", {0.2f, 1, 0.2f}, {0.2f, 2, 0.2f}, false, 0},
      {"crossing outside edge AB", {0.2f, 1, -0.1f}, {0.2f, -1, -0.1f}, false, 0},
      {"crossing outside edge BC", {0.6f, 1, 0.6f}, {0.6f, -1, 0.6f}, false, 0},
      {"crossing outside edge CA", {-0.1f, 1, 0.2f}, {-0.1f, -1, 0.2f}, false, 0},
      {"on edge AB counts", {0.5f, 1, 0}, {0.5f, -1, 0}, true, 0.5f},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh mesh;
    MakeFloor(mesh.m, {0});
    mesh.m.hitParameter = -7;
    EXPECT_EQ(mesh.m.IntersectFace(c.p, c.q, &mesh.m.faces[0]), c.hit);
    if (c.hit) {
      EXPECT_NEAR(mesh.m.hitParameter, c.t, 1e-6);
      EXPECT_NEAR(mesh.m.hitPoint.y, 0, 1e-6);
      ExpectVec(mesh.m.hitNormal, 0, 1, 0);
    } else {
      EXPECT_EQ(mesh.m.hitParameter, -7);
    }
  }
}

TEST(MeshObject, PickFaceTakesTheFirstFaceCrossedNotTheNearest) {
  Mesh mesh;
  MakeFloor(mesh.m, {-1, 1, 3});  // face 0 is the farthest from the start
  const CVector3 p{0.2f, 2, 0.2f}, q{0.2f, -2, 0.2f};
  EXPECT_TRUE(mesh.m.PickFace(p, q, p));
  EXPECT_EQ(mesh.m.pickedFace, 0);
  EXPECT_NEAR(mesh.m.hitParameter, 0.75f, 1e-6);
  // A reference point beyond every hit: nothing qualifies, the last hit tested stays.
  EXPECT_FALSE(mesh.m.PickFace(p, q, CVector3{0.2f, 10, 0.2f}));
  EXPECT_EQ(mesh.m.pickedFace, 1);
  EXPECT_NEAR(mesh.m.hitParameter, 0.25f, 1e-6);
  // A reference 2 units away: face 0 (3 away) qualifies first.
  EXPECT_TRUE(mesh.m.PickFace(p, q, CVector3{0.2f, 0, 0.2f}));
  EXPECT_EQ(mesh.m.pickedFace, 0);
}

TEST(MeshObject, ExtractMaterialRenumbersItsVerticesAndFaces) {
  Mesh mesh;
  ASSERT_TRUE(mesh.m.Allocate(5, 3));
  std::strcpy(mesh.m.name, "box");
  mesh.m.position.Set(1, 2, 3);
  for (int i = 0; i < 5; ++i) {
    mesh.m.vertices[i].position.Set(static_cast<float>(i), 0, 0);
    mesh.m.vertices[i].SetUV(0.1f * i, 0.2f * i, 0.3f * i, 0.4f * i);
    mesh.m.vertices[i].SetColor(1, 0.5f, 0.25f, 1);
    mesh.m.vertices[i].boneIndices[2] = static_cast<uint8_t>(i);
  }
  mesh.m.faces[0].SetIndices(0, 1, 2);
  mesh.m.faces[1].SetIndices(2, 3, 4);
  mesh.m.faces[2].SetIndices(4, 1, 3);
  mesh.m.faces[0].material = 1;
  mesh.m.faces[1].material = 2;
  mesh.m.faces[2].material = 2;
  mesh.m.faces[2].texture = 9;
  mesh.m.faces[2].words[1] = 77;
  mesh.m.faces[2].alpha = 1;
  mesh.m.LinkFaces();

  CObject3D part = mesh.m.SplitByMaterial(2);
  EXPECT_STREQ(part.name, "box");
  EXPECT_EQ(part.vertexCount, 4);  // 1, 2, 3, 4 → 0, 1, 2, 3
  ASSERT_EQ(part.faceCount, 2);
  const uint32_t expected[2][3] = {{1, 2, 3}, {3, 0, 2}};
  for (int f = 0; f < 2; ++f)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(part.faces[f].indices[k], expected[f][k]);
  EXPECT_EQ(part.faces[1].texture, 9);
  EXPECT_EQ(part.faces[1].words[1], 77u);
  EXPECT_EQ(part.faces[1].alpha, 1);
  EXPECT_EQ(part.faces[1].corners[0], &part.vertices[3]);
  EXPECT_EQ(part.vertices[0].position.x, 1);
  EXPECT_NEAR(part.vertices[3].uv1.v, 1.6f, 1e-6);
  EXPECT_EQ(part.vertices[2].boneIndices[2], 3);
  ExpectVec(part.position, 1, 2, 3);
  part.Clear();

  // Morph frames follow their vertices; the frame-name block is copied whole, its length kept.
  mesh.m.morphFrames[0] = static_cast<MorphVertex*>(std::calloc(5, sizeof(MorphVertex)));
  mesh.m.morphFrames[0][4].position.Set(7, 8, 9);
  mesh.m.morphFrameCount = 1;
  const char names[] = {'o', 'n', 'e'};  // no NUL: one is added
  ASSERT_TRUE(mesh.m.SetFrameNames(names, 3));
  CObject3D* morphed = mesh.m.ExtractMaterial(2);
  ASSERT_EQ(morphed->morphFrameCount, 1);
  EXPECT_EQ(morphed->morphFrames[0][3].position.z, 9);
  EXPECT_EQ(morphed->frameNamesSize, 4u);
  EXPECT_STREQ(morphed->frameNames, "one");
  morphed->Clear();
  delete morphed;

  CObject3D* none = mesh.m.ExtractMaterial(42);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->vertexCount, 0);
  EXPECT_EQ(none->faceCount, 0);
  none->Clear();
  delete none;
}

TEST(MeshObject, FrameNamesLengthNeverCountsPastTheBlock) {
  Mesh mesh;
  const char names[] = "a\0bb\0c";  // 7 bytes with the final NUL
  ASSERT_TRUE(mesh.m.SetFrameNames(names, sizeof names));
  mesh.m.morphFrameCount = 3;
  EXPECT_EQ(mesh.m.FrameNamesLength(), 6u);
  mesh.m.morphFrameCount = 0;  // no frames: the first name
  EXPECT_EQ(mesh.m.FrameNamesLength(), 1u);
  // Fewer names than frames: the walk ends with the block.
  mesh.m.morphFrameCount = 40;
  EXPECT_EQ(mesh.m.FrameNamesLength(), 6u);
  ASSERT_TRUE(mesh.m.SetFrameNames("xyz", 3));  // a NUL is added
  EXPECT_EQ(mesh.m.frameNamesSize, 4u);
  EXPECT_EQ(mesh.m.FrameNamesLength(), 3u);
  mesh.m.Clear();
  EXPECT_EQ(mesh.m.FrameNamesLength(), 0u);
}

TEST(MeshObject, OutOfRangeIndicesLinkNullAndAreSkipped) {
  Mesh mesh;
  MakeTriangles(mesh.m, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {});
  mesh.m.faces[0].indices[2] = 3;
  EXPECT_FALSE(mesh.m.IndicesValid());
  mesh.m.LinkFaces();
  EXPECT_EQ(mesh.m.faces[0].corners[2], nullptr);
  mesh.m.ComputeNormals(-1);
  mesh.m.ComputeWeldedNormalsByMaterial();
  mesh.m.ComputeNormalsByMaterial();
  ExpectVec(mesh.m.faces[0].normal, 0, 0, 0);
  EXPECT_FALSE(mesh.m.PickFace({0.2f, 1, 0.2f}, {0.2f, -1, 0.2f}, {0.2f, 1, 0.2f}));
}

TEST(MeshObject, ClearAndFreeExtensionNullWhatTheyFree) {
  Mesh mesh;
  ASSERT_TRUE(mesh.m.Allocate(2, 1));
  mesh.m.skin = static_cast<SkinRecord*>(std::calloc(2, sizeof(SkinRecord)));
  mesh.m.morphFrames[0] = static_cast<MorphVertex*>(std::calloc(2, sizeof(MorphVertex)));
  mesh.m.morphFrameCount = 1;
  mesh.m.Clear();
  EXPECT_EQ(mesh.m.vertices, nullptr);
  EXPECT_EQ(mesh.m.faces, nullptr);
  EXPECT_EQ(mesh.m.skin, nullptr);
  EXPECT_EQ(mesh.m.morphFrames[0], nullptr);
  EXPECT_EQ(mesh.m.morphFrameCount, 0);

  // A tree of three levels, a counted array and a buffer: all freed, and a second release is
  // harmless (LeakSanitizer and AddressSanitizer watch both).
  auto node = [] { return static_cast<MeshTreeNode*>(std::calloc(1, sizeof(MeshTreeNode))); };
  MeshTreeNode* root = node();
  root->children[0] = node();
  root->children[2] = node();
  root->children[2]->children[1] = node();
  mesh.m.auxiliary.tree = root;
  mesh.m.auxiliary.array = {4, std::calloc(4, 4)};
  mesh.m.auxiliary.buffer = std::calloc(16, 1);
  mesh.m.FreeExtension();
  EXPECT_EQ(mesh.m.auxiliary.tree, nullptr);
  EXPECT_EQ(mesh.m.auxiliary.array.data, nullptr);
  EXPECT_EQ(mesh.m.auxiliary.array.count, 0u);
  EXPECT_EQ(mesh.m.auxiliary.buffer, nullptr);
  mesh.m.FreeExtension();
  EXPECT_FLOAT_EQ(mesh.m.auxiliary.factor, 0.3f);
  EXPECT_EQ(mesh.m.auxiliary.flags[1], 1);
}

}  // namespace
