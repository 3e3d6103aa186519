// CVertexBuffer on the recording backend: flags → format, stride and vertex format; where the
// setters write; fills from meshes; the edge buffer; release; restore after a device reset.
#include <cmath>
#include <cstring>

#include "lib3d/model/object3d.h"
#include "tests/mesh/recording_device.h"
#include "tests/mesh/test_meshes.h"

namespace {

using VertexBuffer = RecordingDevice;

struct FormatCase {
  uint32_t flags;
  int32_t format;
  int32_t stride;
  uint32_t fvf;
};

TEST_F(VertexBuffer, FlagsChooseFormatStrideAndVertexFormat) {
  const FormatCase cases[] = {
      {0, 0, 24, 0x142},
      {0x2, 2, 16, 0x42},
      {0x2 | 0x4, 3, 24, 0x142},
      {0x4, 1, 24, 0x142},
      {0x40, 4, 32, 0x242},
      {0x8 | 0x40, 5, 32, 0x112},
      {0x1 | 0x4 | 0x8 | 0x80 | 0x200000, 5, 32, 0x112},  // the client's objects
      {0x87, 3, 24, 0x142},                              // the card table's markers
      {0x200, 6, 32, 0x242},
      {0x400, 7, 40, 0x342},
      {0x400 | 0x8, 7, 40, 0x342},
      {0x400 | 0x8 | 0x40000, 9, 60, 0x452},
      {0x8000, 32, 44, 0x114E},
      {0x4 | 0x8000, 33, 44, 0x114E},
      {0x2 | 0x8000, 34, 36, 0x104E},
      {0x40 | 0x8000, 36, 52, 0x124E},
      {0x8 | 0x8000, 37, 52, 0x111E},
      {0x400 | 0x8000, 39, 60, 0x134E},
      {0x400 | 0x8 | 0x40000 | 0x8000, 41, 80, 0x145E},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(FormatFromFlags(c.flags), c.format);
    CVertexBuffer b;
    b.SetRenderer(&renderer);
    b.flags = c.flags;
    log.Clear();
    EXPECT_EQ(b.Create(3, 6), d3d8::D3D_OK);
    EXPECT_EQ(b.format, c.format);
    EXPECT_EQ(b.stride, c.stride);
    char expected[96];
    std::snprintf(expected, sizeof expected, "CreateVertexBuffer(%d, WRITEONLY, 0x%08X, MANAGED)", 3 * c.stride, c.fvf);
    ASSERT_FALSE(log.Lines("CreateVertexBuffer").empty());
    EXPECT_EQ(log.Lines("CreateVertexBuffer")[0].rfind(expected, 0), 0u) << log.Lines("CreateVertexBuffer")[0];
    EXPECT_EQ(log.Lines("CreateIndexBuffer")[0].rfind("CreateIndexBuffer(12, 0, INDEX16, MANAGED)", 0), 0u);
    b.Release();
  }
  // Formats 8 and 40 have layouts that no flag combination selects; 10..31 have none.
  EXPECT_EQ(LayoutOfFormat(8)->stride, 44);
  EXPECT_EQ(LayoutOfFormat(40)->fvf, 0x125Eu);
  EXPECT_EQ(LayoutOfFormat(10), nullptr);
  EXPECT_EQ(LayoutOfFormat(42), nullptr);
}

struct Offsets {
  uint32_t flags;
  int32_t format;
  int normal, colour, uv[4], blend;  // -1: the setter writes nothing
};

// Every setter on vertex 1 of a 3-vertex buffer; the bytes then hold each value at its offset
// and nothing where the format has no such attribute.
TEST_F(VertexBuffer, SettersWriteAtTheirFormatsOffsetsOrNotAtAll) {
  const Offsets cases[] = {
      {0x0, 0, -1, 12, {16, -1, -1, -1}, -1},
      {0x2, 2, -1, 12, {-1, -1, -1, -1}, -1},
      {0x8, 5, 12, -1, {24, -1, -1, -1}, -1},
      {0x40, 4, -1, 12, {16, 24, -1, -1}, -1},
      {0x400, 7, -1, 12, {16, 24, 32, -1}, -1},
      {0x400 | 0x8 | 0x40000, 9, 12, 24, {28, 36, 44, 52}, -1},
      {0x8000, 32, -1, 32, {36, -1, -1, -1}, 12},
      {0x8 | 0x8000, 37, 32, -1, {44, -1, -1, -1}, 12},
      {0x400 | 0x8 | 0x40000 | 0x8000, 41, 32, 44, {48, 56, 64, 72}, 12},
  };
  for (const Offsets& c : cases) {
    SCOPED_TRACE(c.format);
    CVertexBuffer b;
    b.SetRenderer(&renderer);
    b.flags = c.flags;
    ASSERT_EQ(b.Create(3, 3), d3d8::D3D_OK);
    ASSERT_EQ(b.format, c.format);
    ASSERT_EQ(b.LockVertices(), d3d8::D3D_OK);
    const std::vector<uint8_t> before(b.lockedVertices + b.stride, b.lockedVertices + 2 * b.stride);
    b.SetPosition(1, 1, 2, 3);
    b.SetNormal(1, 4, 5, 6);
    b.SetColor(1, 1, 0.5f, 0, 1);
    b.SetUV0(1, 10, 11);
    b.SetUV1(1, 12, 13);
    b.SetUV2(1, 14, 15);
    b.SetUV3(1, 16, 17);
    b.SetBlendWeight(1, 2, 0.25f);
    b.SetBoneIndex(1, 3, 9);
    b.SetPosition(7, 1, 1, 1);  // out of range: nothing
    ASSERT_EQ(b.UnlockVertices(), d3d8::D3D_OK);
    b.SetPosition(1, 99, 99, 99);  // unlocked: nothing
    const std::vector<uint8_t> v = VertexBytes(b, 1);
    std::vector<bool> written(b.stride, false);
    auto mark = [&](int at, int n) {
      for (int i = 0; i < n; ++i) written[at + i] = true;
    };
    EXPECT_EQ(FloatAt(v, 0), 1);
    EXPECT_EQ(FloatAt(v, 8), 3);
    mark(0, 12);
    if (c.normal >= 0) {
      EXPECT_EQ(FloatAt(v, c.normal + 4), 5);
      mark(c.normal, 12);
    }
    if (c.colour >= 0) {
      // Alpha 255, red 255, green 127 (0.5 × 255 truncated), blue 0.
      EXPECT_EQ(WordAt(v, c.colour), 0xFFFF7F00u);
      mark(c.colour, 4);
    }
    for (int set = 0; set < 4; ++set) {
      if (c.uv[set] < 0) continue;
      EXPECT_EQ(FloatAt(v, c.uv[set]), 10 + 2 * set);
      EXPECT_EQ(FloatAt(v, c.uv[set] + 4), 11 + 2 * set);
      mark(c.uv[set], 8);
    }
    if (c.blend >= 0) {
      EXPECT_EQ(FloatAt(v, c.blend + 8), 0.25f);
      EXPECT_EQ(v[c.blend + 19], 9);
      mark(c.blend + 8, 4);
      mark(c.blend + 19, 1);
    }
    for (int i = 0; i < b.stride; ++i)
      if (!written[i]) { EXPECT_EQ(v[i], before[i]) << "byte " << i << " written"; }
    b.Release();
  }
}

TEST_F(VertexBuffer, FillFromMeshGivesThreeIndicesAFaceAndTheLastCornerUV) {
  CObject3D mesh;
  ASSERT_TRUE(mesh.Allocate(4, 2));
  for (int i = 0; i < 4; ++i) {
    mesh.vertices[i].position.Set(static_cast<float>(i), 0, 0);
    mesh.vertices[i].SetUV(0.5f, 0.5f);
    mesh.vertices[i].SetColor(0, 0, 1, 1);
  }
  mesh.AddQuad(0, 0, 1, 2, 3);
  mesh.LinkFaces();
  CVertexBuffer b;
  b.SetRenderer(&renderer);
  // Colours and face-corner uvs (0x4 without 0x80): vertex 2 is corner 2 of face 0 (uv (1,1))
  // and corner 1 of face 1 (uv (1,1)); vertex 0 ends with face 1's corner 0 (0,0).
  ASSERT_EQ(b.FillFromMesh(&mesh, 0x2 | 0x4), d3d8::D3D_OK);
  EXPECT_EQ(b.indexCount, 6);
  EXPECT_EQ(b.vertexCount, 4);
  EXPECT_EQ(b.prepared, 0);
  const std::vector<uint16_t> idx = Indices(b);
  const uint16_t expected[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(idx[i], expected[i]);
  const std::vector<uint8_t> v3 = VertexBytes(b, 3);
  EXPECT_EQ(FloatAt(v3, 16), 0);
  EXPECT_EQ(FloatAt(v3, 20), 1);
  EXPECT_EQ(WordAt(v3, 12), 0xFF0000FFu);
  // With 0x80 the vertex's own uv0 is copied instead.
  ASSERT_EQ(b.FillFromMesh(&mesh, 0x2 | 0x4 | 0x80), d3d8::D3D_OK);
  EXPECT_EQ(FloatAt(VertexBytes(b, 3), 16), 0.5f);
  EXPECT_EQ(LiveVertexBufferCount(), 1);  // filled twice, counted once
  b.Release();
  EXPECT_EQ(LiveVertexBufferCount(), 0);
  EXPECT_EQ(GpuBufferList::Count(), 0);

  // A face naming a vertex the mesh lacks is refused before anything is made.
  mesh.faces[1].indices[2] = 4;
  CVertexBuffer bad;
  bad.SetRenderer(&renderer);
  EXPECT_NE(bad.FillFromMesh(&mesh, 0x2), d3d8::D3D_OK);
  EXPECT_EQ(bad.vertexBuffer, nullptr);
  mesh.Clear();
}

TEST_F(VertexBuffer, TetrahedronEdgeBufferHasSixEdgeQuads) {
  CObject3D mesh;
  MakeTetrahedron(mesh);
  CVertexBuffer b;
  b.SetRenderer(&renderer);
  b.BuildEdgeBuffer(&mesh, 141);
  EXPECT_EQ(b.vertexCount, 24);
  EXPECT_EQ(b.indexCount, 36);
  EXPECT_EQ(b.format, 5);
  const std::vector<uint16_t> idx = Indices(b);
  EXPECT_EQ(idx[6], 4);
  EXPECT_EQ(idx[10], 6);
  EXPECT_EQ(idx[11], 7);
  // Edge 0 is (0, 1) of face 0; the face with 1 → 0 is face 1. Vertices a, b, b, a carry the
  // normals of face 0, face 0, face 1, face 1.
  const std::vector<uint8_t> v0 = VertexBytes(b, 0), v1 = VertexBytes(b, 1), v2 = VertexBytes(b, 2),
                             v3 = VertexBytes(b, 3);
  EXPECT_EQ(FloatAt(v1, 0), 1);
  EXPECT_EQ(FloatAt(v2, 0), 1);
  EXPECT_EQ(FloatAt(v3, 0), 0);
  const CVector3 n0 = mesh.faces[0].normal, n1 = mesh.faces[1].normal;
  EXPECT_EQ(FloatAt(v0, 12 + 8), n0.z);
  EXPECT_EQ(FloatAt(v1, 12 + 8), n0.z);
  EXPECT_EQ(FloatAt(v2, 12 + 4), n1.y);
  EXPECT_EQ(FloatAt(v3, 12 + 4), n1.y);
  EXPECT_EQ(FloatAt(v2, 24), 1);
  EXPECT_EQ(FloatAt(v2, 28), 1);
  EXPECT_EQ(FloatAt(v3, 28), 1);
  b.Release();
  mesh.Clear();
}

TEST_F(VertexBuffer, OpenEdgesTakeTheirOneFacesNormalOnBothHalves) {
  CObject3D mesh;
  ASSERT_TRUE(mesh.Allocate(3, 1));
  mesh.vertices[1].position.Set(1, 0, 0);
  mesh.vertices[2].position.Set(0, 0, 1);
  mesh.faces[0].SetIndices(0, 1, 2);
  mesh.LinkFaces();
  mesh.ComputeNormals(-1);
  CVertexBuffer b;
  b.SetRenderer(&renderer);
  b.BuildEdgeBuffer(&mesh, 141);
  EXPECT_EQ(b.vertexCount, 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(FloatAt(VertexBytes(b, i), 16), 1) << i;  // normal y of the face
  b.Release();
  mesh.Clear();
}

TEST_F(VertexBuffer, RestoreAfterResetEqualsTheMainMemoryCopy) {
  g_hardwareVertexProcessing = true;
  CVertexBuffer b;
  b.SetRenderer(&renderer);
  b.flags = 0x8000;
  ASSERT_EQ(b.Create(3, 3), d3d8::D3D_OK);
  EXPECT_EQ(log.Lines("CreateVertexBuffer")[0].rfind("CreateVertexBuffer(132, WRITEONLY|DYNAMIC, 0x0000114E, DEFAULT)", 0), 0u)
      << log.Lines("CreateVertexBuffer")[0];
  ASSERT_NE(b.vertexCopy, nullptr);
  b.LockVertices();
  for (int i = 0; i < 3; ++i) {
    b.SetPosition(i, i + 0.5f, 2, 3);
    b.SetBlendWeight(i, 0, 0.75f);
    b.SetBoneIndex(i, 1, static_cast<uint8_t>(i + 1));
    b.SetColor(i, 0.2f, 0.4f, 0.6f, 1);
  }
  b.UnlockVertices();
  b.LockIndices();
  b.SetTriangle(0, 2, 1, 0);
  b.UnlockIndices();
  const std::vector<uint8_t> copy(b.vertexCopy, b.vertexCopy + 3 * 44);

  // The device refuses a reset while default-pool buffers live; the walkers take them away and
  // bring them back.
  GpuBufferList::ReleaseDeviceBuffers(dev);
  EXPECT_EQ(b.vertexBuffer, nullptr);
  ASSERT_EQ(dev->Reset(&params), d3d8::D3D_OK) << d3d8::LastRefusal();
  GpuBufferList::RestoreDeviceBuffers(dev);
  ASSERT_NE(b.vertexBuffer, nullptr);
  EXPECT_EQ(b.stride, 44);
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> v = VertexBytes(b, i);
    EXPECT_EQ(std::memcmp(v.data(), &copy[44 * i], 44), 0) << i;
  }
  const std::vector<uint16_t> idx = Indices(b);
  EXPECT_EQ(idx[0], 2);
  EXPECT_EQ(idx[2], 0);
  b.Release();
  EXPECT_EQ(b.vertexCopy, nullptr);
}

TEST_F(VertexBuffer, ReleaseLeavesAnEmptyReusableObject) {
  CVertexBuffer b;
  b.SetRenderer(&renderer);
  b.flags = 0x2;
  ASSERT_EQ(b.Create(4, 6), d3d8::D3D_OK);
  b.LockVertices();  // released while locked: unlocked first
  EXPECT_EQ(GpuBufferList::Count(), 1);
  b.Release();
  EXPECT_EQ(b.vertexBuffer, nullptr);
  EXPECT_EQ(b.indexBuffer, nullptr);
  EXPECT_EQ(b.lockedVertices, nullptr);
  EXPECT_EQ(GpuBufferList::Count(), 0);
  EXPECT_EQ(LiveVertexBufferCount(), 0);
  b.Release();  // twice: harmless
  EXPECT_EQ(LiveVertexBufferCount(), 0);
  ASSERT_EQ(b.Create(2, 3), d3d8::D3D_OK);
  b.Release();
  // More vertices than 16-bit indices address are refused.
  EXPECT_NE(b.Create(65537, 3), d3d8::D3D_OK);
  EXPECT_EQ(b.vertexBuffer, nullptr);
}

}  // namespace
