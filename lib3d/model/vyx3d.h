// The model container: one model's materials, textures and scene nodes, each node with its
// transforms, an optional mesh, the GPU buffer uploaded from it, animation keys and a parent.
// The model readers fill it; it uploads its textures and meshes on the renderer it is given and
// evaluates the rest pose.
//
// Client order: Load, UploadModelTextures(renderer, 0, folder), Animate(-1, 0); on the first
// draw UploadMeshes(renderer, flags); each node's buffer drawn in node order; ReleaseBuffers and
// Clear.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib3d/math/math_types.h"
#include "lib3d/model/object3d.h"

class CRenderer;
class CVertexBuffer;
class ModelReadCursor;

// Model files larger than this are refused.
constexpr size_t kMaxModelFileSize = 256u * 1024u * 1024u;

struct CModelMaterial {
  uint32_t id;
  int32_t textureIndex;        // position in the texture list, -1 none
  int32_t secondTextureIndex;  // position in the texture list, -1 none
  uint32_t spare;
  float diffuse[3];
  float ambient[3];
  float specular[3];
  // Renderer texture of an untextured material: a white texture carrying its colours, kept
  // apart from the texture positions (-1 until the texture upload makes it).
  int32_t colourTexture;
};

struct CModelTexture {
  uint32_t id;
  std::string name;
  int32_t handle;  // renderer texture, set by the texture upload
  uint8_t alpha;   // 1 when the loaded image has an alpha channel
  uint32_t modes[2];
  CVector2 uvOffset;
  CVector2 uvScale;
  CMatrix uvTransform;
};

struct ModelKey {
  std::unique_ptr<CQuaternion> rotation;
  std::unique_ptr<CVector3> position;
  uint32_t frame;
};

struct ModelTransformPair {
  CVector3 position;
  CQuaternion rotation;  // w first, normalised by the reader
  CVector3 scale;
};

struct CSceneNode {
  CSceneNode();
  ~CSceneNode();
  CSceneNode(const CSceneNode&) = delete;
  CSceneNode& operator=(const CSceneNode&) = delete;

  ModelKey* AddKey(uint32_t frame);
  void ClearKeys() { keys.clear(); }

  std::string name;
  uint32_t flags;   // 2: pivots about its second transform; 4: skinned mesh; 8: no geometry
  int32_t parentId;  // 0 or -1: a root
  CObject3D* mesh;   // owned
  CVertexBuffer* buffer;  // owned; null before UploadMeshes
  std::vector<ModelKey> keys;
  CMatrix keyMatrix;
  CMatrix keyRotation;
  CMatrix displayMatrix;
  CMatrix secondDisplayMatrix;
  CMatrix pivotTranslation;
  CMatrix pivotRotation;
  CMatrix localMatrix;
  CMatrix localRotation;
  CMatrix accumulatedLocal;
  CMatrix worldMatrix;
  CMatrix accumulatedKeyRotation;
  CMatrix inheritedKeyMatrix;
  ModelTransformPair first;
  ModelTransformPair second;
  uint32_t infoWords[2];
  int32_t level;  // hierarchy pass of the last world matrix (0 = not yet)
  uint32_t morphDataWord;
  int32_t morphFrameCount;
  uint8_t secondTexture;  // 1 when a face's material has a second texture
  int32_t id;
};

class VYX3D {
 public:
  VYX3D();
  ~VYX3D();
  VYX3D(const VYX3D&) = delete;
  VYX3D& operator=(const VYX3D&) = delete;

  // Reads a model file of any of the three formats on top of what the container holds.
  void Load(const char* path);
  // The chunked format alone.
  void ReadChunked(const char* path);

  // UploadTextures with the group name "VYX3D_GROUP_<group>".
  void UploadModelTextures(CRenderer& renderer, int32_t group, const char* folder);
  void UploadTextures(CRenderer& renderer, const char* groupName, const char* folder);
  // A frame below 1 evaluates the rest pose of every node.
  void Animate(int32_t frame, float blend);
  // Rest pose, then every node's mesh uploaded with flags | 0x2000 (| 0x800 with a second texture).
  void UploadMeshes(CRenderer& renderer, uint32_t flags);
  void ReleaseBuffers();
  void Clear();

  // The first node with that id, or a new one appended with it.
  CSceneNode* FindOrAddNode(int32_t id);
  // The first node with that id, or null.
  CSceneNode* FindNode(int32_t id) const;
  CSceneNode* AddNode(int32_t id);
  CModelMaterial* AddMaterial(uint32_t id, int32_t texture, int32_t secondTexture, uint32_t spare,
                              float dr, float dg, float db, float ar, float ag, float ab, float sr, float sg,
                              float sb);
  CModelTexture* AddTexture(uint32_t id, const char* name, uint32_t mode1, uint32_t mode2, float offsetU,
                            float offsetV, float scaleU, float scaleV, const CMatrix& uvTransform);
  // An index past the end gives the last element, a negative one the first; an empty list null.
  CModelMaterial* MaterialAt(int32_t index) const;
  CModelTexture* TextureAt(int32_t index) const;
  void ClearMaterials() { materials_.clear(); }
  void ClearTextures() { textures_.clear(); }
  void ClearNodes();

  int32_t NodeCount() const { return static_cast<int32_t>(nodes_.size()); }
  CSceneNode* NodeAt(int32_t index) const {
    return index >= 0 && index < NodeCount() ? nodes_[index].get() : nullptr;
  }
  int32_t MaterialCount() const { return static_cast<int32_t>(materials_.size()); }
  int32_t TextureCount() const { return static_cast<int32_t>(textures_.size()); }

  uint8_t weld;  // the readers compute welded normals when set
  uint32_t infoWords[3];
  int32_t defaultTexture;  // white texture of faces whose material has none
  uint8_t loadTextures;
  uint8_t assignTextures;
  uint8_t materialColours;
  char groupName[512];

 private:
  void ReadOldSingleMesh(const uint8_t* bytes, size_t length);
  void ReadCompactSingleMesh(const uint8_t* bytes, size_t length);
  void AdoptSingleMesh(CObject3D* mesh);
  void ReadChunkedFile(ModelReadCursor& file);
  void ReadChunkStream(ModelReadCursor& cursor);
  void AnimateRestPose();
  void SkinMesh(CSceneNode& node);

  std::vector<std::unique_ptr<CModelMaterial>> materials_;
  std::vector<std::unique_ptr<CModelTexture>> textures_;
  std::vector<std::unique_ptr<CSceneNode>> nodes_;
  // The first node of each id, so that a file of many nodes is read in linear time.
  std::unordered_map<int32_t, CSceneNode*> firstNodeWithId_;
};

// Whether node `index` (one after the first) is out of sight of an eye at `eye` (in the model's
// space) behind the first node, the model's body: a closed, opaque solid wound outwards, like a
// table's top with its rail and apron. The node lies wholly at or below the body's lowest level,
// the eye above the body's highest point, and the line from the eye to each of the node's
// vertices crosses that level inside the outline of the body's vertices there. A model of one
// node, or a node that reaches above that level, is never hidden.
bool NodeHiddenUnderBody(const VYX3D& model, int32_t index, const CVector3& eye);
