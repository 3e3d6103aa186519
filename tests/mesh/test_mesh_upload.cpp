// CRenderer::UploadMesh on the recording backend: vertices per material, grouping by render
// state and the order of the draw ranges, the range bounds, the vertex map, and the refusals.
#include "lib3d/model/object3d.h"
#include "tests/mesh/recording_device.h"

namespace {

using MeshUpload = RecordingDevice;

constexpr uint32_t kClientFlags = 0x1 | 0x4 | 0x8 | 0x80 | 0x200000;

// A cube of 8 corners and 12 faces; face f gets texture textures[f % n].
void MakeCube(CObject3D& m, const std::vector<int16_t>& textures = {1}) {
  ASSERT_TRUE(m.Allocate(8, 12));
  for (int i = 0; i < 8; ++i)
    m.vertices[i].position.Set(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1),
                               static_cast<float>((i >> 2) & 1));
  const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int q = 0; q < 6; ++q) m.AddQuad(2 * q, quads[q][0], quads[q][1], quads[q][2], quads[q][3]);
  for (int f = 0; f < 12; ++f) m.faces[f].texture = textures[f % textures.size()];
  m.LinkFaces();
  m.ComputeNormals(-1);
}

TEST_F(MeshUpload, CubeGivesEightVerticesThirtySixIndicesAndARangePerState) {
  CObject3D cube;
  MakeCube(cube);
  CVertexBuffer* b = renderer.UploadMesh(&cube, kClientFlags);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->vertexCount, 8);
  EXPECT_EQ(b->indexCount, 36);
  EXPECT_EQ(b->format, 5);
  EXPECT_EQ(b->prepared, 1);
  ASSERT_EQ(b->drawRanges.size(), 1u);
  EXPECT_EQ(b->drawRanges[0].firstIndex, 0u);
  EXPECT_EQ(b->drawRanges[0].endIndex, 36u);
  EXPECT_EQ(b->drawRanges[0].texture, 1);
  EXPECT_EQ(b->drawRanges[0].lowestVertex, 0u);  // 0 - 1, at least 0
  EXPECT_EQ(b->drawRanges[0].vertexEnd, 8u);     // 7 + 1, at most the vertex count
  // Mesh vertex 6 is buffer vertex 6: position (0, 1, 1).
  const std::vector<uint8_t> v6 = VertexBytes(*b, 6);
  EXPECT_EQ(FloatAt(v6, 4), 1);
  EXPECT_EQ(FloatAt(v6, 8), 1);
  Free(b);

  // Textures 1, 1, 2 in turn and alpha on every fourth face: the states (texture, alpha) come
  // as (1,1) (1,0) (2,0) (1,0) (1,1) (2,0) (1,0) (1,0) (2,1) ... The fifth face's search starts
  // at the group of (1,0) and walks on towards the tail, so (1,1) gets a second group.
  cube.Clear();
  MakeCube(cube, {1, 1, 2});
  for (int f = 0; f < 12; f += 4) cube.faces[f].alpha = 1;
  b = renderer.UploadMesh(&cube, kClientFlags);
  ASSERT_NE(b, nullptr);
  const int32_t states[5][2] = {{1, 1}, {1, 0}, {2, 0}, {1, 1}, {2, 1}};
  ASSERT_EQ(b->drawRanges.size(), 5u);
  uint32_t covered = 0;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(b->drawRanges[i].texture, states[i][0]) << i;
    EXPECT_EQ(b->drawRanges[i].alpha, states[i][1]) << i;
    EXPECT_EQ(b->drawRanges[i].firstIndex, covered);
    covered = b->drawRanges[i].endIndex;
  }
  EXPECT_EQ(covered, 36u);
  Free(b);
  cube.Clear();
}

// Faces whose textures come in the given order, one triangle each on vertices of their own.
std::vector<int32_t> RangeTexturesFor(CRenderer& renderer, const std::vector<int16_t>& order) {
  CObject3D m;
  EXPECT_TRUE(m.Allocate(3 * static_cast<int32_t>(order.size()), static_cast<int32_t>(order.size())));
  for (size_t f = 0; f < order.size(); ++f) {
    m.faces[f].SetIndices(3 * f, 3 * f + 1, 3 * f + 2);
    m.faces[f].texture = order[f];
  }
  m.LinkFaces();
  CVertexBuffer* b = renderer.UploadMesh(&m, kClientFlags);
  std::vector<int32_t> textures;
  for (const DrawRange& r : b->drawRanges) textures.push_back(r.texture);
  b->Release();
  delete b;
  m.Clear();
  return textures;
}

TEST_F(MeshUpload, RangesFollowTheGroupSearchFromItsCursor) {
  EXPECT_EQ(RangeTexturesFor(renderer, {5, 3, 7, 3}), (std::vector<int32_t>{5, 3, 7}));
  // The last 5 starts at the group of 3, walks towards the tail and misses the first 5.
  EXPECT_EQ(RangeTexturesFor(renderer, {5, 3, 7, 3, 5}), (std::vector<int32_t>{5, 3, 7, 5}));
  // A key below the cursor's walks towards the head and is put first.
  EXPECT_EQ(RangeTexturesFor(renderer, {5, 9, 2}), (std::vector<int32_t>{2, 5, 9}));
  EXPECT_EQ(RangeTexturesFor(renderer, {4, 4, 4}), (std::vector<int32_t>{4}));
}

TEST_F(MeshUpload, VerticesAreCopiedOncePerMaterialWithAMapBack) {
  // Face 0 (material 0) and face 1 (material 1) share vertices 1 and 2.
  CObject3D m;
  ASSERT_TRUE(m.Allocate(4, 2));
  for (int i = 0; i < 4; ++i) {
    m.vertices[i].position.Set(static_cast<float>(i), 0, 0);
    m.vertices[i].SetUV(0.25f * i, 1);
  }
  m.faces[0].SetIndices(0, 1, 2);
  m.faces[1].SetIndices(1, 3, 2);
  m.faces[1].material = 1;
  m.LinkFaces();
  CVertexBuffer* b = renderer.UploadMesh(&m, kClientFlags | 0x2000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->vertexCount, 6);
  ASSERT_NE(b->vertexMap, nullptr);
  const int32_t map[6] = {0, 1, 2, 1, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b->vertexMap[i], map[i]) << i;
  // Both copies of mesh vertex 2 carry its attributes.
  EXPECT_EQ(FloatAt(VertexBytes(*b, 2), 24), 0.5f);
  EXPECT_EQ(FloatAt(VertexBytes(*b, 4), 24), 0.5f);
  ASSERT_EQ(b->drawRanges.size(), 2u);
  EXPECT_EQ(b->drawRanges[1].material, 1);
  const std::vector<uint16_t> idx = Indices(*b);
  EXPECT_EQ(idx[3], 3);
  EXPECT_EQ(idx[4], 5);
  EXPECT_EQ(idx[5], 4);
  EXPECT_EQ(b->drawRanges[1].lowestVertex, 2u);
  EXPECT_EQ(b->drawRanges[1].vertexEnd, 6u);
  Free(b);
  m.Clear();
}

TEST_F(MeshUpload, ARangeRecordsItsVertexSpanWidenedByOne) {
  // One face of material 1 on mesh vertices 4..9 of 10, material 0 on 0..3: the material-1
  // copies are buffer vertices 4..9 exactly when material 0 uses 0..3.
  CObject3D m;
  ASSERT_TRUE(m.Allocate(10, 4));
  m.faces[0].SetIndices(0, 1, 2);
  m.faces[1].SetIndices(1, 2, 3);
  m.faces[2].SetIndices(4, 5, 9);
  m.faces[3].SetIndices(6, 7, 8);
  m.faces[2].material = m.faces[3].material = 1;
  m.faces[2].texture = m.faces[3].texture = 3;
  m.LinkFaces();
  CVertexBuffer* b = renderer.UploadMesh(&m, kClientFlags);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->drawRanges.size(), 2u);
  EXPECT_EQ(b->drawRanges[1].lowestVertex, 3u);
  EXPECT_EQ(b->drawRanges[1].vertexEnd, 10u);
  EXPECT_EQ(b->drawRanges[1].firstIndex, 6u);
  EXPECT_EQ(b->drawRanges[1].endIndex, 12u);
  Free(b);
  m.Clear();
}

TEST_F(MeshUpload, OutOfRangeMaterialsLargeHandlesAndTooManyVertices) {
  CObject3D m;
  ASSERT_TRUE(m.Allocate(6, 2));
  m.faces[0].SetIndices(0, 1, 2);
  m.faces[1].SetIndices(3, 4, 5);
  m.faces[0].material = 9;   // past the eight material lists: counts as material 0
  m.faces[1].material = -2;
  m.faces[0].texture = 3000 - 4096;  // handles that a packed key could not hold apart
  m.faces[1].texture = 3000 - 4096;
  m.faces[0].secondTexture = 600;
  m.faces[1].secondTexture = 88;
  m.LinkFaces();
  CVertexBuffer* b = renderer.UploadMesh(&m, kClientFlags | 0x800);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->vertexCount, 6);
  ASSERT_EQ(b->drawRanges.size(), 2u);
  EXPECT_EQ(b->drawRanges[0].secondTexture, 600);
  EXPECT_EQ(b->drawRanges[1].secondTexture, 88);
  EXPECT_EQ(b->drawRanges[0].texture, 3000 - 4096);
  EXPECT_EQ(b->drawRanges[0].material, 0);
  const std::vector<uint16_t> idx = Indices(*b);
  for (uint16_t i : idx) EXPECT_LT(i, 6);
  Free(b);
  m.Clear();

  // A mesh without faces, or with an index past its vertices, uploads nothing.
  CObject3D none;
  EXPECT_EQ(renderer.UploadMesh(&none, kClientFlags), nullptr);
  ASSERT_TRUE(none.Allocate(3, 1));
  none.faces[0].SetIndices(0, 1, 3);
  EXPECT_EQ(renderer.UploadMesh(&none, kClientFlags), nullptr);
  none.Clear();

  // 65,537 buffer vertices would wrap the 16-bit indices: refused. 65,536 fit.
  for (int32_t extra : {0, 1}) {
    CObject3D big;
    const int32_t faces = 65536 / 2 + extra;
    ASSERT_TRUE(big.Allocate(65536 + extra, faces));
    for (int32_t f = 0; f < faces; ++f) {
      const uint32_t a = (2u * f) % (65536 + extra);
      big.faces[f].SetIndices(a, a + 1 < static_cast<uint32_t>(65536 + extra) ? a + 1 : 0, 65535 + extra);
    }
    big.LinkFaces();
    CVertexBuffer* large = renderer.UploadMesh(&big, kClientFlags);
    if (extra) {
      EXPECT_EQ(large, nullptr);
    } else {
      ASSERT_NE(large, nullptr);
      EXPECT_EQ(large->vertexCount, 65536);
    }
    Free(large);
    big.Clear();
  }
}

}  // namespace
