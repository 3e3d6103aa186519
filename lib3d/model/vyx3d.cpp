// VYX3D: the container's lists of materials, textures and scene nodes, and their release.
#include "lib3d/model/vyx3d.h"

#include <cstring>

#include "lib3d/render/vertex_buffer.h"

namespace {

template <typename T>
T* ElementAt(const std::vector<std::unique_ptr<T>>& list, int32_t index) {
  if (list.empty()) return nullptr;
  if (index < 0) return list.front().get();
  if (index >= static_cast<int32_t>(list.size())) return list.back().get();
  return list[index].get();
}

}  // namespace

CSceneNode::CSceneNode()
    : flags(0), parentId(-1), mesh(nullptr), buffer(nullptr), level(0), morphDataWord(0), morphFrameCount(0),
      secondTexture(0), id(0) {
  for (CMatrix* m : {&keyMatrix, &keyRotation, &displayMatrix, &secondDisplayMatrix, &pivotTranslation,
                     &pivotRotation, &localMatrix, &localRotation, &accumulatedLocal, &worldMatrix,
                     &accumulatedKeyRotation, &inheritedKeyMatrix})
    m->SetIdentity();
  for (ModelTransformPair* t : {&first, &second}) {
    t->position.Set(0, 0, 0);
    t->rotation.SetIdentity();
    t->scale.Set(1, 1, 1);
  }
  infoWords[0] = infoWords[1] = 0;
}

CSceneNode::~CSceneNode() {
  if (mesh) {
    mesh->Clear();
    delete mesh;
  }
  DeleteVertexBuffer(buffer);
}

ModelKey* CSceneNode::AddKey(uint32_t frame) {
  keys.push_back(ModelKey{nullptr, nullptr, frame});
  return &keys.back();
}

VYX3D::VYX3D() : weld(0), defaultTexture(0), loadTextures(1), assignTextures(1), materialColours(1) {
  infoWords[0] = infoWords[1] = infoWords[2] = 0;
  groupName[0] = '\0';
}

VYX3D::~VYX3D() { Clear(); }

CSceneNode* VYX3D::FindNode(int32_t id) const {
  const auto found = firstNodeWithId_.find(id);
  return found == firstNodeWithId_.end() ? nullptr : found->second;
}

CSceneNode* VYX3D::AddNode(int32_t id) {
  nodes_.push_back(std::make_unique<CSceneNode>());
  CSceneNode* node = nodes_.back().get();
  node->id = id;
  firstNodeWithId_.emplace(id, node);
  return node;
}

CSceneNode* VYX3D::FindOrAddNode(int32_t id) {
  CSceneNode* node = FindNode(id);
  return node ? node : AddNode(id);
}

CModelMaterial* VYX3D::AddMaterial(uint32_t id, int32_t texture, int32_t secondTexture, uint32_t spare, float dr,
                                   float dg, float db, float ar, float ag, float ab, float sr, float sg, float sb) {
  auto m = std::make_unique<CModelMaterial>(CModelMaterial{
      id, texture, secondTexture, spare, {dr, dg, db}, {ar, ag, ab}, {sr, sg, sb}, -1});
  materials_.push_back(std::move(m));
  return materials_.back().get();
}

CModelTexture* VYX3D::AddTexture(uint32_t id, const char* name, uint32_t mode1, uint32_t mode2, float offsetU,
                                 float offsetV, float scaleU, float scaleV, const CMatrix& uvTransform) {
  auto t = std::make_unique<CModelTexture>();
  t->id = id;
  t->name = name ? name : "";
  t->handle = 0;
  t->alpha = 0;
  t->modes[0] = mode1;
  t->modes[1] = mode2;
  t->uvOffset.Set(offsetU, offsetV);
  t->uvScale.Set(scaleU, scaleV);
  t->uvTransform = uvTransform;
  textures_.push_back(std::move(t));
  return textures_.back().get();
}

CModelMaterial* VYX3D::MaterialAt(int32_t index) const { return ElementAt(materials_, index); }

CModelTexture* VYX3D::TextureAt(int32_t index) const { return ElementAt(textures_, index); }

void VYX3D::ClearNodes() {
  nodes_.clear();
  firstNodeWithId_.clear();
}

void VYX3D::ReleaseBuffers() {
  for (const auto& node : nodes_) DeleteVertexBuffer(node->buffer);
}

void VYX3D::Clear() {
  ClearNodes();
  ClearMaterials();
  ClearTextures();
}
