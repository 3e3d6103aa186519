// The model readers: what each chunk and each single-mesh format fills in the container, and
// robustness against truncated, hostile and mutated files. Files are made with the model writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "lib3d/model/vyx3d.h"
#include "tests/mesh/model_files.h"

namespace {

using namespace model_files;

// Files are named after the test, so that tests running side by side write files of their own.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path =
      std::string("model_reader_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  EXPECT_TRUE(WriteBytesToFile(path, bytes));
  return path;
}

// Loads bytes written to a file of that name.
void LoadBytes(VYX3D& model, const std::string& name, const std::vector<uint8_t>& bytes) {
  model.Load(WriteTemp(name, bytes).c_str());
}

// Stored blocks keep the many files of the robustness tests cheap to make; one test reads a
// file packed by the encoder.
std::vector<uint8_t> StreamFile(const std::vector<uint8_t>& stream) {
  return AssembleChunkedFile(stream, {}, Packing::kStored);
}

// What must hold of any container a reader made, whatever the file.
void ExpectSound(const VYX3D& model) {
  for (int32_t n = 0; n < model.NodeCount(); ++n) {
    const CSceneNode* node = model.NodeAt(n);
    ASSERT_NE(node, nullptr);
    if (!node->mesh) continue;
    const CObject3D& mesh = *node->mesh;
    ASSERT_TRUE(mesh.IndicesValid());
    ASSERT_GE(mesh.vertexCount, 0);
    ASSERT_LE(mesh.morphFrameCount, kMaxMorphFrames);
    for (int32_t f = 0; f < mesh.faceCount; ++f)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(mesh.faces[f].corners[k], mesh.vertices + mesh.faces[f].indices[k]);
    if (mesh.skin) {
      for (int32_t i = 0; i < mesh.vertexCount; ++i) ASSERT_LE(mesh.skin[i].influenceCount, kMaxInfluences);
    }
    ASSERT_LE(mesh.FrameNamesLength() + (mesh.frameNames ? 1u : 0u), mesh.frameNamesSize);
  }
}

TEST(ModelReader, ChunkedFileFillsMaterialsTexturesNodesAndAnimation) {
  VYX3D model;
  LoadBytes(model, "rich.3d", AssembleChunkedFile(RichStream()));
  EXPECT_EQ(model.infoWords[0], 7u);
  EXPECT_EQ(model.infoWords[2], 9u);
  ASSERT_EQ(model.TextureCount(), 2);
  EXPECT_EQ(model.TextureAt(0)->name, "maps\\felt.png");
  EXPECT_EQ(model.TextureAt(0)->modes[0], 8u);
  EXPECT_EQ(model.TextureAt(0)->uvScale.u, 1);
  EXPECT_EQ(model.TextureAt(1)->modes[1], 4u);
  EXPECT_EQ(model.TextureAt(1)->uvOffset.v, 0.25f);
  EXPECT_EQ(model.TextureAt(1)->uvScale.v, 3);
  ASSERT_EQ(model.MaterialCount(), 2);
  EXPECT_EQ(model.MaterialAt(1)->textureIndex, 1);
  EXPECT_EQ(model.MaterialAt(1)->secondTextureIndex, 0);
  EXPECT_EQ(model.MaterialAt(1)->diffuse[0], 0.5f);
  // Camera 5, light 6, mesh 3; the mesh after ENDF was not read.
  ASSERT_EQ(model.NodeCount(), 3);
  EXPECT_EQ(model.FindNode(99), nullptr);
  EXPECT_EQ(model.FindNode(5)->name, "camera");
  EXPECT_EQ(model.FindNode(6)->flags, 64u);
  CSceneNode* node = model.FindNode(3);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, "quad");
  EXPECT_EQ(node->parentId, 0);
  EXPECT_EQ(node->flags, 4u);
  EXPECT_EQ(node->infoWords[1], 8u);
  ASSERT_NE(node->mesh, nullptr);
  const CObject3D& mesh = *node->mesh;
  EXPECT_EQ(mesh.vertexCount, 4);
  EXPECT_EQ(mesh.faceCount, 2);
  EXPECT_EQ(mesh.position.x, 10);
  EXPECT_EQ(mesh.position.z, 30);
  EXPECT_EQ(mesh.rotation.w, 1);
  // Only the low 16 bits of the material id reach the face; the normal group became material 0.
  EXPECT_EQ(mesh.faces[0].texture, 1);
  EXPECT_EQ(mesh.faces[1].material, 0);
  EXPECT_EQ(mesh.vertices[2].uv0.u, 1);
  EXPECT_EQ(mesh.vertices[2].colour.w, 1);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(mesh.vertices[i].normal.y, 1, 1e-6);
  ASSERT_NE(mesh.skin, nullptr);
  EXPECT_EQ(mesh.skin[3].influenceCount, 1);
  EXPECT_EQ(mesh.skin[3].bones[0], 3);
  EXPECT_EQ(mesh.skin[3].offsets[0].z, 3);
  // Rotation keys, w first and normalised, with a zero position given.
  ASSERT_EQ(node->keys.size(), 2u);
  EXPECT_EQ(node->keys[1].frame, 10u);
  ASSERT_TRUE(node->keys[0].rotation && node->keys[0].position);
  EXPECT_FLOAT_EQ(node->keys[0].rotation->w, 1);
  EXPECT_NEAR(node->keys[1].rotation->z, std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(node->keys[1].rotation->w, std::sqrt(0.5f), 1e-6);
  EXPECT_EQ(node->keys[1].position->x, 0);
  EXPECT_EQ(node->morphDataWord, 5u);  // the morph block came after the keys
  // ANI3 morph frames with their names.
  EXPECT_EQ(node->morphFrameCount, 2);
  ASSERT_EQ(mesh.morphFrameCount, 2);
  EXPECT_EQ(mesh.morphFrames[1][3].position.y, 2);
  EXPECT_EQ(mesh.FrameNamesLength(), 5u);
  EXPECT_STREQ(mesh.frameNames + 3, "f1");
  ExpectSound(model);
}

TEST(ModelReader, KeysForAnUnknownNodeMakeANodeWithoutMesh) {
  ByteWriter w;
  WriteKeysChunk(w, 42, 2, {{4, {1, 2, 3}, {0, 0, 0, 1}}});
  WriteEndChunk(w);
  VYX3D model;
  LoadBytes(model, "keys.3d", StreamFile(w.Bytes()));
  ASSERT_EQ(model.NodeCount(), 1);
  const CSceneNode* node = model.NodeAt(0);
  EXPECT_EQ(node->id, 42);
  EXPECT_EQ(node->mesh, nullptr);
  ASSERT_EQ(node->keys.size(), 1u);
  EXPECT_EQ(node->keys[0].position->y, 2);
  EXPECT_EQ(node->keys[0].rotation->w, 1);  // identity given to a position key
}

TEST(ModelReader, RotationAndPositionKeysOfOneFrameMerge) {
  ByteWriter w;
  WriteKeysChunk(w, 1, 1, {{0, {}, {1, 0, 0, 0}}, {5, {}, {0, 1, 0, 0}}});
  WriteKeysChunk(w, 1, 2, {{5, {7, 8, 9}, {}}, {0, {4, 5, 6}, {}}, {9, {1, 1, 1}, {}}});
  WriteKeysChunk(w, 1, 0, {{9, {2, 2, 2}, {0, 0, 0, 3}}});
  WriteEndChunk(w);
  VYX3D model;
  LoadBytes(model, "merge.3d", StreamFile(w.Bytes()));
  const CSceneNode* node = model.FindNode(1);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->keys.size(), 3u);
  EXPECT_EQ(node->keys[0].frame, 0u);
  EXPECT_EQ(node->keys[0].rotation->x, 1);
  EXPECT_EQ(node->keys[0].position->x, 4);
  EXPECT_EQ(node->keys[1].rotation->y, 1);
  EXPECT_EQ(node->keys[1].position->z, 9);
  EXPECT_EQ(node->keys[2].frame, 9u);
  EXPECT_EQ(node->keys[2].position->x, 2);  // the full key replaced both
  EXPECT_EQ(node->keys[2].rotation->w, 1);
  EXPECT_EQ(node->morphDataWord, 0u);  // INFO word 2 of a file without INFO
}

TEST(ModelReader, PackedMorphPositionsSpanTheBoundingBox) {
  ByteWriter w;
  WriteMeshChunk(w, 0, 2, Node("m", 0), QuadVertices(), QuadFaces());
  const float lo[3] = {-1, 0, 10}, hi[3] = {1, 4, 20};
  const uint32_t all = (1023u << 20) | (1023u << 10) | 1023u, mid = (511u << 20) | (0u << 10) | 1023u;
  WriteMorphPackedChunk(w, 2, "frame", 4, lo, hi, {{0, all, mid, 0}});
  WriteEndChunk(w);
  VYX3D model;
  LoadBytes(model, "ani2.3d", StreamFile(w.Bytes()));
  const CObject3D* mesh = model.FindNode(2)->mesh;
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->morphFrameCount, 1);
  const MorphVertex* f = mesh->morphFrames[0];
  EXPECT_FLOAT_EQ(f[0].position.x, -1);
  EXPECT_FLOAT_EQ(f[0].position.z, 10);
  EXPECT_FLOAT_EQ(f[1].position.x, 1);
  EXPECT_FLOAT_EQ(f[1].position.y, 4);
  EXPECT_FLOAT_EQ(f[1].position.z, 20);
  EXPECT_NEAR(f[2].position.x, -1 + 511 * 2 / 1023.0f, 1e-5);
  EXPECT_FLOAT_EQ(f[2].position.y, 0);
  EXPECT_EQ(mesh->pickedFace, 0);
  EXPECT_STREQ(mesh->frameNames, "frame");
}

TEST(ModelReader, MorphBlockOfAnotherVertexCountIsReadAndIgnored) {
  ByteWriter w;
  WriteMeshChunk(w, 0, 2, Node("m", 0), QuadVertices(), QuadFaces());
  WriteMorphFloatChunk(w, "ANI3", 2, "ab", 3, {std::vector<float>(9, 1.0f)});
  WriteMorphFloatChunk(w, "ANIM", 7, "", 4, {std::vector<float>(12, 1.0f)});  // no mesh: ignored
  WriteInfoChunk(w, 1, 2, 3);  // still read: the blocks were passed over whole
  WriteEndChunk(w);
  VYX3D model;
  LoadBytes(model, "morph_n.3d", StreamFile(w.Bytes()));
  EXPECT_EQ(model.FindNode(2)->mesh->morphFrameCount, 0);
  EXPECT_EQ(model.FindNode(7)->mesh, nullptr);
  EXPECT_EQ(model.infoWords[2], 3u);
}

TEST(ModelReader, MeshWithoutGeometryFlagGivesANodeWithTransforms) {
  ByteWriter w;
  WriteMeshChunk(w, 8, 4, Node("empty", 2, 1, 2, 3), {}, {});
  WriteEndChunk(w);
  VYX3D model;
  LoadBytes(model, "flag8.3d", StreamFile(w.Bytes()));
  const CSceneNode* node = model.FindNode(4);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->mesh, nullptr);
  EXPECT_EQ(node->parentId, 2);
  EXPECT_EQ(node->first.position.y, 2);
}

TEST(ModelReader, NormalGroupsSmoothSeparatelyAndTheLastGroupWins) {
  // Two faces folded at the x axis share vertices 0 and 1. In one group they are smoothed
  // together; in two groups the shared vertices keep the normal of the later group.
  const std::vector<ModelVertex> v = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, -1, 0, 0, 0}};
  for (uint32_t secondGroup : {0u, 1u}) {
    ByteWriter w;
    WriteMeshChunk(w, 0, 1, Node("fold", 0), v, {{0, 1, 2, 0, 0}, {0, 3, 1, secondGroup, 0}});
    VYX3D model;
    LoadBytes(model, "groups.3d", StreamFile(w.Bytes()));
    const CObject3D* mesh = model.FindNode(1)->mesh;
    ASSERT_NE(mesh, nullptr);
    const CVector3& n = mesh->vertices[0].normal;
    if (secondGroup == 0) {
      EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-6);
      EXPECT_NEAR(n.z, -std::sqrt(0.5f), 1e-6);
    } else {
      EXPECT_NEAR(n.y, 0, 1e-6);
      EXPECT_NEAR(n.z, -1, 1e-6);
    }
    EXPECT_NEAR(mesh->vertices[2].normal.y, 1, 1e-6);
    EXPECT_EQ(mesh->faces[1].material, 0);
  }
}

TEST(ModelReader, SingleMeshFormatsGiveNodeZeroNamedObject) {
  const std::vector<ModelVertex> v = {{10, 20, 30, 0, 1}, {11, 20, 30, 1, 1}, {10, 20, 31, 0.5f, 0}};
  const std::vector<ModelFace> f = {{0, 2, 1, 0, 0}};
  {
    VYX3D model;
    LoadBytes(model, "old.3d", AssembleOldFile(v, f));
    ASSERT_EQ(model.NodeCount(), 1);
    const CSceneNode* node = model.NodeAt(0);
    EXPECT_EQ(node->id, 0);
    EXPECT_EQ(node->flags, 1u);
    ASSERT_NE(node->mesh, nullptr);
    EXPECT_STREQ(node->mesh->name, "OBJECT");
    EXPECT_EQ(node->mesh->vertices[0].position.y, 20);
    EXPECT_EQ(node->mesh->vertices[2].uv0.u, 0.5f);
    // (C - A) x (B - A) = (1,0,0) x (0,0,1) = (0,-1,0).
    EXPECT_NEAR(node->mesh->vertices[1].normal.y, -1, 1e-6);
    EXPECT_EQ(node->mesh->faces[0].texture, 0);
  }
  {
    VYX3D model;
    LoadBytes(model, "compact.3d", AssembleCompactFile(v, f));
    ASSERT_EQ(model.NodeCount(), 1);
    const CObject3D* mesh = model.NodeAt(0)->mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->name, "OBJECT");
    // The file holds y negated; the reader turns it back: (10, 20, 30) gets (10, -(-20), 30).
    EXPECT_EQ(mesh->vertices[0].position.x, 10);
    EXPECT_EQ(mesh->vertices[0].position.y, 20);
    EXPECT_FLOAT_EQ(mesh->vertices[2].uv0.u, 128 / 255.0f);
    EXPECT_EQ(mesh->faces[0].indices[1], 2u);
  }
  {
    // The compact reader's own rule, on a record written by hand: i16 y = 20 reads as -20.
    ByteWriter w;
    w.Text("B!", false);
    w.Zeros(2);
    w.U16(1);
    w.U16(0);
    w.U16(10);
    w.U16(20);
    w.U16(30);
    w.Zeros(10);
    VYX3D model;
    LoadBytes(model, "compact_raw.3d", w.Bytes());
    ASSERT_EQ(model.NodeCount(), 1);
    EXPECT_EQ(model.NodeAt(0)->mesh->vertices[0].position.y, -20);
  }
}

TEST(ModelReader, ReadingAddsToWhatTheContainerHolds) {
  VYX3D model;
  LoadBytes(model, "rich.3d", StreamFile(RichStream()));
  LoadBytes(model, "rich.3d", StreamFile(RichStream()));
  EXPECT_EQ(model.MaterialCount(), 4);
  EXPECT_EQ(model.NodeCount(), 3);  // the same ids fill the same nodes again
  EXPECT_EQ(model.FindNode(3)->keys.size(), 2u);
  ExpectSound(model);
}

// ---- Robustness --------------------------------------------------------------------------------

TEST(ModelReader, EveryTruncationOfAChunkStreamLoadsAPrefixSafely) {
  const std::vector<uint8_t> stream = RichStream();
  for (size_t n = 0; n <= stream.size(); ++n) {
    SCOPED_TRACE(n);
    VYX3D model;
    LoadBytes(model, "cut_stream.3d", StreamFile(std::vector<uint8_t>(stream.begin(), stream.begin() + n)));
    ExpectSound(model);
    ASSERT_LE(model.NodeCount(), 3);
  }
}

TEST(ModelReader, EveryTruncationOfEachFormatLoadsNothingOrEverything) {
  const std::vector<ModelVertex> v = QuadVertices();
  const std::vector<ModelFace> f = QuadFaces();
  const std::vector<uint8_t> files[] = {StreamFile(RichStream()), AssembleOldFile(v, f), AssembleCompactFile(v, f)};
  for (const std::vector<uint8_t>& file : files) {
    for (size_t n = 0; n < file.size(); ++n) {
      SCOPED_TRACE(n);
      VYX3D model;
      LoadBytes(model, "cut_file.3d", std::vector<uint8_t>(file.begin(), file.begin() + n));
      ExpectSound(model);
      // A cut packed record or single-mesh array refuses the whole file.
      ASSERT_EQ(model.NodeCount(), 0);
      ASSERT_EQ(model.MaterialCount(), 0);
    }
  }
}

TEST(ModelReader, IndicesPastTheVerticesDropTheMesh) {
  std::vector<ModelFace> bad = QuadFaces();
  bad[1].c = 4;
  ByteWriter w;
  WriteMeshChunk(w, 0, 1, Node("bad", 0), QuadVertices(), bad);
  WriteInfoChunk(w, 1, 1, 1);
  VYX3D model;
  LoadBytes(model, "bad_index.3d", StreamFile(w.Bytes()));
  ASSERT_NE(model.FindNode(1), nullptr);
  EXPECT_EQ(model.FindNode(1)->mesh, nullptr);
  EXPECT_EQ(model.infoWords[0], 1u);  // the stream goes on after the dropped mesh

  VYX3D old, compact;
  LoadBytes(old, "bad_index_old.3d", AssembleOldFile(QuadVertices(), bad));
  LoadBytes(compact, "bad_index_compact.3d", AssembleCompactFile(QuadVertices(), bad));
  EXPECT_EQ(old.NodeCount(), 0);
  EXPECT_EQ(compact.NodeCount(), 0);
}

// A MESH chunk written by hand with the given counts and as many bytes after them as given.
std::vector<uint8_t> MeshWithCounts(int32_t v, int32_t f, size_t bytesAfter, uint32_t flags = 0) {
  ByteWriter w;
  w.Text("MESH", false);
  w.U32(flags);
  w.U32(1);
  WriteNodeRecord(w, Node("n", 0));
  w.I32(v);
  w.I32(f);
  w.Zeros(bytesAfter);
  return w.Bytes();
}

TEST(ModelReader, HostileCountsAndSizesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool meshExpected;
  };
  std::vector<Case> cases;
  cases.push_back({"vertex count beyond the bytes", StreamFile(MeshWithCounts(0x7FFFFFFF, 1, 64)), false});
  cases.push_back({"face count beyond the bytes", StreamFile(MeshWithCounts(3, 0x7FFFFFFF, 64)), false});
  cases.push_back({"20 V + 20 F past 32 bits", StreamFile(MeshWithCounts(0x0CCCCCCD, 0x0CCCCCCD, 64)), false});
  cases.push_back({"negative face count: no faces", StreamFile(MeshWithCounts(2, -5, 40)), true});
  cases.push_back({"negative vertex count: no mesh", StreamFile(MeshWithCounts(-1, 5, 40)), false});
  {
    // A skin whose influence count is far past the 32 kept and whose extra block is huge.
    std::vector<uint8_t> s = MeshWithCounts(1, 0, 20, 4);
    ByteWriter tail;
    tail.I32(0);
    tail.U32(65535);
    tail.Zeros(64);
    std::vector<uint8_t> all = s;
    all.insert(all.end(), tail.Bytes().begin(), tail.Bytes().end());
    cases.push_back({"influence count 65535 with few bytes", StreamFile(all), false});
    ByteWriter extra;
    extra.I32(-1);
    extra.I32(0x7FFFFFFF);
    all = s;
    all.insert(all.end(), extra.Bytes().begin(), extra.Bytes().end());
    cases.push_back({"8 x E beyond the bytes", StreamFile(all), false});
  }
  {
    ByteWriter w;
    WriteMeshChunk(w, 0, 1, Node("m", 0), QuadVertices(), QuadFaces());
    w.Text("ANI3", false);
    w.U32(1);
    w.U32(0xFFFFFFFF);  // frames
    w.Zeros(4);
    w.U32(64);
    w.U32(0xFFFFFFFF);  // L: L + 1 wraps
    w.U32(4);
    w.Zeros(16);
    cases.push_back({"name length 0xFFFFFFFF", StreamFile(w.Bytes()), true});
    ByteWriter k;
    WriteMeshChunk(k, 0, 1, Node("m", 0), QuadVertices(), QuadFaces());
    k.Text("ANI2", false);
    k.U32(1);
    k.U32(0x40000000);  // frames × N × 4 past 64 bits once multiplied
    k.Zeros(4);
    k.U32(64);
    k.U32(0);
    k.U32(0x40000000);
    k.Zeros(64);
    cases.push_back({"frames x vertices overflow", StreamFile(k.Bytes()), true});
    ByteWriter keys;
    keys.Text("ANIM", false);
    keys.U32(1);
    keys.U32(0xFFFFFFFF);
    keys.Zeros(4);
    keys.U32(0);
    keys.Zeros(32);
    cases.push_back({"key count beyond the bytes", StreamFile(keys.Bytes()), false});
  }
  {
    // Packed sizes: P past the end of the file, U past the cap, and two records whose sizes
    // sum past 32 bits would need 64-bit addition (both are capped long before).
    ByteWriter w;
    w.Text("VYX3Dv1.1", false);
    w.Zeros(28);
    w.U32(1000);
    w.U32(10);
    w.Zeros(10);
    cases.push_back({"packed size past the end", w.Bytes(), false});
    ByteWriter u;
    u.Text("VYX3Dv1.1", false);
    u.Zeros(28);
    u.U32(2);
    u.U32(0xFFFFFFF0);
    u.Zeros(2 + 8);
    cases.push_back({"unpacked size of 4 GiB", u.Bytes(), false});

  }
  {
    ByteWriter w;
    w.Text("3Dv1.0", false);
    w.Zeros(4);
    w.I32(-3);
    w.I32(1);
    w.Zeros(64);
    cases.push_back({"old format negative vertex count", w.Bytes(), false});
    ByteWriter h;
    h.Text("3Dv1.0", false);
    h.Zeros(4);
    h.I32(0x40000000);
    h.I32(0x40000000);
    h.Zeros(64);
    cases.push_back({"old format huge counts", h.Bytes(), false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VYX3D model;
    LoadBytes(model, "hostile.3d", c.file);
    ExpectSound(model);
    const CSceneNode* node = model.FindNode(1);
    EXPECT_EQ(node && node->mesh, c.meshExpected);
  }
}

TEST(ModelReader, AnUnpackedSizeBeyondWhatThePackedBytesCanMakeIsRefused) {
  ByteWriter w;
  WriteInfoChunk(w, 1, 2, 3);
  std::vector<uint8_t> file = StreamFile(w.Bytes());
  const uint32_t packed = file[37] | file[38] << 8;
  VYX3D fits;
  LoadBytes(fits, "ratio_fits.3d", file);
  EXPECT_EQ(fits.infoWords[1], 2u);
  // DEFLATE makes at most 1,032 bytes of one packed byte: more could only be zeros.
  const uint32_t tooMany = packed * 1032 + 100;
  for (int i = 0; i < 4; ++i) file[41 + i] = static_cast<uint8_t>(tooMany >> (8 * i));
  VYX3D refused;
  LoadBytes(refused, "ratio_refused.3d", file);
  EXPECT_EQ(refused.infoWords[1], 0u);
}

TEST(ModelReader, InfluencesPastThirtyTwoAreSkippedAndTheReadsStayAligned) {
  std::vector<ModelInfluence> many;
  for (int i = 0; i < 40; ++i) many.push_back({{static_cast<float>(i), 0, 0}, static_cast<uint32_t>(i), 0, 1.0f});
  std::vector<std::vector<ModelInfluence>> skin = {many, {{{5, 6, 7}, 9, 8, 0.5f}}};
  const std::vector<ModelVertex> v = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
  ByteWriter w;
  WriteMeshChunk(w, 4, 1, Node("skin", 0), v, {}, &skin, 0);
  WriteInfoChunk(w, 5, 5, 5);
  VYX3D model;
  LoadBytes(model, "skin40.3d", StreamFile(w.Bytes()));
  const CObject3D* mesh = model.FindNode(1)->mesh;
  ASSERT_NE(mesh, nullptr);
  ASSERT_NE(mesh->skin, nullptr);
  EXPECT_EQ(mesh->skin[0].influenceCount, 32);
  EXPECT_EQ(mesh->skin[0].offsets[31].x, 31);
  EXPECT_EQ(mesh->skin[0].bones[31], 31);
  EXPECT_EQ(mesh->skin[1].influenceCount, 1);
  EXPECT_EQ(mesh->skin[1].offsets[0].y, 6);
  EXPECT_EQ(mesh->skin[1].bones[0], 9);
  EXPECT_EQ(mesh->skin[1].normalBones[0], 8);
  EXPECT_EQ(mesh->skin[1].weights[0], 0.5f);
  EXPECT_EQ(model.infoWords[0], 5u);
}

// A few hundred mutants of the rich stream and of whole files: byte changes, cuts, repeats and
// splices. The readers must load each soundly (AddressSanitizer watches the reads).
TEST(ModelReader, MutatedFilesLoadSoundly) {
  std::mt19937 rng(20240611);
  const std::vector<uint8_t> stream = RichStream();
  // Seed 0 is mutated as a chunk stream and then packed; the others are whole files.
  const std::vector<uint8_t> seeds[] = {stream, AssembleOldFile(QuadVertices(), QuadFaces()),
                                        AssembleCompactFile(QuadVertices(), QuadFaces()), StreamFile(stream)};
  auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
  for (int round = 0; round < 400; ++round) {
    const int seed = round % 2 == 0 ? 0 : static_cast<int>(1 + pick(3));
    std::vector<uint8_t> bytes = seeds[seed];
    const int edits = 1 + static_cast<int>(pick(6));
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = pick(bytes.size());
      switch (pick(6)) {
        case 0: bytes[at] = static_cast<uint8_t>(rng()); break;
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << pick(8)); break;
        case 2: bytes.erase(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 1 + pick(16))); break;
        case 3: {
          const size_t from = pick(bytes.size()), n = std::min(bytes.size() - from, 1 + pick(24));
          std::vector<uint8_t> piece(bytes.begin() + from, bytes.begin() + from + n);
          bytes.insert(bytes.begin() + at, piece.begin(), piece.end());
          break;
        }
        case 4: {  // an interesting 32-bit value
          const uint32_t values[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 65535, 65536, 33};
          const uint32_t x = values[pick(8)];
          for (int b = 0; b < 4 && at + b < bytes.size(); ++b) bytes[at + b] = static_cast<uint8_t>(x >> (8 * b));
          break;
        }
        default: bytes.resize(at); break;
      }
    }
    SCOPED_TRACE(round);
    VYX3D model;
    LoadBytes(model, "mutant.3d", seed == 0 ? StreamFile(bytes) : bytes);
    ExpectSound(model);
    model.Animate(-1, 0);
  }
}

TEST(ModelReader, MissingFileAndOtherMagicLoadNothing) {
  VYX3D model;
  model.Load("model_reader_does_not_exist.3d");
  model.ReadChunked("model_reader_does_not_exist.3d");
  LoadBytes(model, "other.3d", {'V', 'Y', 'X', '3', 'D', 'v', '1', '.', '2', 0, 0, 0});
  LoadBytes(model, "empty.3d", {});
  EXPECT_EQ(model.NodeCount(), 0);
}

}  // namespace
