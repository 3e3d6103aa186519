// VYX3D: the rest pose over the node hierarchy with pivots and skinning; the texture upload
// (missing files, the uv flip, the group name, colours of untextured materials) and the mesh
// upload, on a renderer over the recording backend.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib3d/image/png_writer.h"
#include "lib3d/model/vyx3d.h"
#include "lib3d/render/texture_manager.h"
#include "platform/sys/files.h"
#include "tests/mesh/recording_device.h"

namespace {

void ExpectTranslation(const CMatrix& m, float x, float y, float z) {
  EXPECT_NEAR(m.m[12], x, 1e-5);
  EXPECT_NEAR(m.m[13], y, 1e-5);
  EXPECT_NEAR(m.m[14], z, 1e-5);
}

CVector3 Apply(const CMatrix& m, CVector3 p) {
  CVector3 out;
  TransformPoint(&out, &p, &m);
  return out;
}

CSceneNode* AddPlaced(VYX3D& model, int32_t id, int32_t parent, float x, float y, float z) {
  CSceneNode* n = model.AddNode(id);
  n->parentId = parent;
  n->first.position.Set(x, y, z);
  return n;
}

TEST(ModelContainer, RestPoseChainsLocalMatricesDownTheHierarchy) {
  VYX3D model;
  CSceneNode* a = AddPlaced(model, 1, 0, 1, 0, 0);
  // A turns +x towards +y (a quarter turn about z), then moves by (1, 0, 0).
  a->first.rotation = CQuaternion{std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)};
  CSceneNode* c = AddPlaced(model, 3, 2, 0, 0, 3);  // listed before its parent: waits a pass
  CSceneNode* b = AddPlaced(model, 2, 1, 0, 2, 0);
  c->mesh = new CObject3D;  // display matrices are made for nodes with a mesh
  model.Animate(-1, 0);
  EXPECT_EQ(a->level, 1);
  EXPECT_EQ(b->level, 2);
  EXPECT_EQ(c->level, 3);
  // B's origin: (0, 2, 0) turned by A to (-2, 0, 0), then moved: (-1, 0, 0).
  ExpectTranslation(b->worldMatrix, -1, 0, 0);
  ExpectTranslation(b->accumulatedLocal, -1, 0, 0);
  const CVector3 bx = Apply(b->worldMatrix, {1, 0, 0});
  EXPECT_NEAR(bx.y, 1, 1e-5);  // A's turn carries down
  // C: its accumulated local (C × B × A) places its origin at (0,0,3)+(0,2,0) turned, moved:
  // (-1, 0, 3); its world applies B's world once more on top, as the hierarchy step is
  // written: (-1, 0, 3) + (0, 2, 0) turned to (-2, -1, 3), moved to (-1, -1, 3).
  ExpectTranslation(c->accumulatedLocal, -1, 0, 3);
  ExpectTranslation(c->worldMatrix, -1, -1, 3);
  // Display matrix: the accumulated local with columns 1 and 2 negated.
  EXPECT_NEAR(c->displayMatrix.m[12], c->accumulatedLocal.m[12], 1e-6);
  EXPECT_NEAR(c->displayMatrix.m[14], -c->accumulatedLocal.m[14], 1e-6);
}

TEST(ModelContainer, PivotNodesAndMissingParents) {
  VYX3D model;
  CSceneNode* root = AddPlaced(model, 1, -1, 5, 0, 0);
  CSceneNode* pivot = AddPlaced(model, 2, 1, 7, 7, 7);
  pivot->flags = 2;
  pivot->second.position.Set(1, 2, 3);
  CSceneNode* orphan = AddPlaced(model, 3, 77, 4, 0, 0);
  model.Animate(-1, 0);
  // The pivot node with an identity key gets its parent's world matrix, a root's: identity.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(pivot->worldMatrix.m[i], root->worldMatrix.m[i], 1e-6);
  ExpectTranslation(pivot->accumulatedLocal, 0, 0, 0);  // not changed by a pivot node
  // A parent id naming no node makes a root, and no node is created for it.
  EXPECT_EQ(orphan->level, 1);
  ExpectTranslation(orphan->accumulatedLocal, 4, 0, 0);
  EXPECT_EQ(model.NodeCount(), 3);
  EXPECT_EQ(model.FindNode(77), nullptr);
}

// A skinned node whose single vertex has the given influences.
CObject3D* SkinnedVertex(const std::vector<std::pair<int16_t, float>>& influences, CVector3 offset) {
  CObject3D* mesh = new CObject3D;
  mesh->Allocate(1, 0);
  mesh->vertices[0].position.Set(9, 9, 9);
  mesh->vertices[0].normal.Set(0, 1, 0);
  mesh->skin = static_cast<SkinRecord*>(std::calloc(1, sizeof(SkinRecord)));
  mesh->skin[0].influenceCount = static_cast<int16_t>(influences.size());
  for (size_t k = 0; k < influences.size(); ++k) {
    mesh->skin[0].bones[k] = influences[k].first;
    mesh->skin[0].normalBones[k] = influences[k].first;
    mesh->skin[0].weights[k] = influences[k].second;
    mesh->skin[0].offsets[k] = offset;
  }
  return mesh;
}

TEST(ModelContainer, SkinnedVerticesAreTheWeightedMeanOfTheirBones) {
  VYX3D model;
  AddPlaced(model, 10, 0, 0, 0, 0);
  AddPlaced(model, 11, 10, 4, 0, 0);  // world: a move by (4, 0, 0)
  struct Case {
    const char* what;
    std::vector<std::pair<int16_t, float>> influences;
    CVector3 offset;
    CVector3 expected;
  } cases[] = {
      {"weights 1 and 3 over (0,0,0) and (4,0,0)", {{10, 1}, {11, 3}}, {0, 0, 0}, {3, 0, 0}},
      {"a missing bone counts as the identity", {{55, 2}}, {1, 2, 3}, {1, 2, 3}},
      {"weights summing to 0 keep the position", {{10, 1}, {11, -1}}, {1, 1, 1}, {9, 9, 9}},
      {"no influence keeps the position", {}, {1, 1, 1}, {9, 9, 9}},
  };
  std::vector<CSceneNode*> skinned;
  for (const Case& c : cases) {
    CSceneNode* n = model.AddNode(20 + static_cast<int32_t>(skinned.size()));
    n->flags = 4;
    n->mesh = SkinnedVertex(c.influences, c.offset);
    skinned.push_back(n);
  }
  model.Animate(-1, 0);
  for (size_t i = 0; i < skinned.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const CVertex3D& v = skinned[i]->mesh->vertices[0];
    EXPECT_NEAR(v.transformedPosition.x, cases[i].expected.x, 1e-5);
    EXPECT_NEAR(v.transformedPosition.y, cases[i].expected.y, 1e-5);
    EXPECT_NEAR(v.transformedPosition.z, cases[i].expected.z, 1e-5);
    EXPECT_TRUE(std::isfinite(v.transformedNormal.y));
    EXPECT_EQ(skinned[i]->displayMatrix.m[5], -1);  // the identity with columns 1 and 2 negated
    EXPECT_EQ(skinned[i]->secondDisplayMatrix.m[10], -1);
  }
  EXPECT_EQ(model.NodeCount(), 6);  // the missing bone was not created
}

// ---- Texture and mesh upload ---------------------------------------------------------------------

class ContainerUpload : public RecordingDevice {
 protected:
  // A model of one node: a quad whose two faces use materials 0 and 1.
  void MakeModel(VYX3D& model) {
    CMatrix identity;
    identity.SetIdentity();
    model.AddTexture(0, "art\\sub/white.png", 8, 8, 0, 0, 1, 1, identity);
    model.AddTexture(1, "missing.png", 8, 8, 0, 0, 1, 1, identity);
    model.AddTexture(2, "alpha.png", 8, 8, 0, 0, 1, 1, identity);
    model.AddMaterial(0, 1, -1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0);
    model.AddMaterial(1, -1, -1, 0, 0.5f, 0.25f, 1, 0.1f, 0.2f, 0.3f, 0.7f, 0.8f, 0.9f);
    model.AddMaterial(2, 0, 2, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0);
    CSceneNode* node = model.AddNode(1);
    node->mesh = new CObject3D;
    CObject3D& m = *node->mesh;
    m.Allocate(4, 2);
    for (int i = 0; i < 4; ++i) m.vertices[i].position.Set(static_cast<float>(i & 1), 0, static_cast<float>(i >> 1));
    m.vertices[0].uv0.Set(0.25f, 0.75f);
    m.vertices[3].uv0.Set(0.5f, 0.125f);
    m.faces[0].SetIndices(0, 1, 2);
    m.faces[1].SetIndices(1, 3, 2);
    m.faces[0].texture = 0;  // material positions, as the readers leave them
    m.faces[1].texture = 1;
    m.LinkFaces();
    m.ComputeNormals(-1);
  }

  // The images in a folder of the test's own, so that tests running side by side do not meet.
  void WriteImages() {
    folder = std::string("textures_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(SysMakeFolder(folder.c_str()), 0);
    folder += "/";
    const std::vector<uint8_t> white(4 * 4 * 3, 0xFF);
    ASSERT_TRUE(WritePngFile((folder + "white.png").c_str(), white.data(), 4, 4, 3, 0));
    std::vector<uint8_t> rgba(4 * 4 * 4, 0x80);
    ASSERT_TRUE(WritePngFile((folder + "alpha.png").c_str(), rgba.data(), 4, 4, 4, 0));
  }
  std::string folder;

  // Texel (0, 0) of a texture slot as 0xAARRGGBB, read from the device texture.
  uint32_t FirstTexel(TextureId id) {
    d3d8::IDirect3DTexture8* t = renderer.GetDeviceTexture(id);
    if (!t) return 0xDEADBEEF;
    d3d8::D3DLOCKED_RECT r;
    EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), d3d8::D3D_OK);
    uint32_t texel;
    std::memcpy(&texel, r.pBits, 4);
    t->UnlockRect(0);
    return texel;
  }

  void TearDown() override {
    for (TextureId id = 0; id < kTextureSlotCount; ++id)
      if (renderer.IsTextureValid(id)) renderer.ReleaseTexture(id);
    RecordingDevice::TearDown();
  }
};

TEST_F(ContainerUpload, TexturesLoadFromTheFolderMissingOnesAreBlackAndUVsFlip) {
  WriteImages();
  VYX3D model;
  MakeModel(model);
  model.UploadModelTextures(renderer, 2, folder.c_str());
  EXPECT_STREQ(model.groupName, "VYX3D_GROUP_2");
  const CModelTexture* white = model.TextureAt(0);
  const CModelTexture* missing = model.TextureAt(1);
  const CModelTexture* alpha = model.TextureAt(2);
  EXPECT_TRUE(renderer.IsTextureValid(white->handle));
  EXPECT_EQ(FirstTexel(white->handle) & 0xFFFFFF, 0xFFFFFFu);  // the path keeps the base name only
  EXPECT_TRUE(renderer.IsTextureValid(missing->handle));
  EXPECT_EQ(FirstTexel(missing->handle) & 0xFFFFFF, 0u);  // a missing file: black
  EXPECT_EQ(white->alpha, 0);
  EXPECT_EQ(alpha->alpha, 1);
  EXPECT_TRUE(renderer.IsTextureValid(model.defaultTexture));
  EXPECT_NE(model.defaultTexture, white->handle);

  const CObject3D& m = *model.FindNode(1)->mesh;
  // Face 0 is material 0: texture 1 (the missing one); face 1 is material 1, untextured: the
  // white texture made for its colours, not a position in the texture list.
  EXPECT_EQ(m.faces[0].texture, missing->handle);
  const CModelMaterial* plain = model.MaterialAt(1);
  EXPECT_EQ(plain->textureIndex, -1);
  ASSERT_TRUE(renderer.IsTextureValid(plain->colourTexture));
  EXPECT_EQ(m.faces[1].texture, plain->colourTexture);
  EXPECT_NE(m.faces[1].texture, white->handle);
  const CMaterial* colours = renderer.GetMaterial(plain->colourTexture);
  ASSERT_NE(colours, nullptr);
  EXPECT_FLOAT_EQ(colours->diffuse[1], 0.25f);
  EXPECT_FLOAT_EQ(colours->diffuse[3], 1);
  EXPECT_FLOAT_EQ(colours->ambient[2], 0.3f);
  EXPECT_FLOAT_EQ(colours->specular[0], 0.7f);
  EXPECT_FLOAT_EQ(colours->specular[3], 1);
  // Vertex 0 (on face 0, textured) flips: (0.25, 0.75) → (0.25, 0.25). Vertex 3 lies only on
  // the untextured face and keeps its uv.
  EXPECT_FLOAT_EQ(m.vertices[0].uv0.u, 0.25f);
  EXPECT_FLOAT_EQ(m.vertices[0].uv0.v, 0.25f);
  EXPECT_FLOAT_EQ(m.vertices[3].uv0.v, 0.125f);
  EXPECT_EQ(model.FindNode(1)->secondTexture, 0);
  model.Clear();
}

TEST_F(ContainerUpload, SecondTexturesMarkTheNodeAndMeshesUploadWithAMap) {
  WriteImages();
  VYX3D model;
  MakeModel(model);
  CObject3D& m = *model.FindNode(1)->mesh;
  m.faces[1].texture = 2;  // material 2: texture 0 and second texture 2
  // The client names its folders with backslashes ("data\\mesh\\table\\").
  std::string windowsFolder = folder;
  std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
  model.UploadModelTextures(renderer, 0, windowsFolder.c_str());
  EXPECT_EQ(model.TextureAt(2)->alpha, 1);  // found and read
  EXPECT_EQ(m.faces[1].texture, model.TextureAt(0)->handle);
  EXPECT_EQ(m.faces[1].secondTexture, model.TextureAt(2)->handle);
  EXPECT_EQ(model.FindNode(1)->secondTexture, 1);

  model.UploadMeshes(renderer, 0x1 | 0x4 | 0x8 | 0x80 | 0x200000);
  CVertexBuffer* buffer = model.FindNode(1)->buffer;
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->flags & 0x2800u, 0x2800u);
  ASSERT_NE(buffer->vertexMap, nullptr);
  EXPECT_EQ(buffer->prepared, 1);
  model.UploadMeshes(renderer, 0x1 | 0x4 | 0x8 | 0x80 | 0x200000);  // again: the old buffer is released
  EXPECT_EQ(LiveVertexBufferCount(), 1);
  model.ReleaseBuffers();
  EXPECT_EQ(model.FindNode(1)->buffer, nullptr);
  EXPECT_EQ(LiveVertexBufferCount(), 0);
  model.Clear();
  EXPECT_EQ(model.NodeCount(), 0);
  EXPECT_EQ(model.MaterialCount(), 0);
}

TEST(ModelContainer, AccessByIndexClampsAndEmptyListsGiveNull) {
  VYX3D model;
  EXPECT_EQ(model.MaterialAt(0), nullptr);
  EXPECT_EQ(model.TextureAt(-1), nullptr);
  for (uint32_t id = 0; id < 3; ++id) model.AddMaterial(id, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(model.MaterialAt(-5)->id, 0u);
  EXPECT_EQ(model.MaterialAt(1)->id, 1u);
  EXPECT_EQ(model.MaterialAt(9)->id, 2u);
  EXPECT_EQ(model.FindOrAddNode(4), model.FindOrAddNode(4));
  EXPECT_EQ(model.NodeCount(), 1);
  ModelKey* key = model.NodeAt(0)->AddKey(12);
  EXPECT_EQ(key->frame, 12u);
  EXPECT_EQ(key->rotation, nullptr);
}

}  // namespace
