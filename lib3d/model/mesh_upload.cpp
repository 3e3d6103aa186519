// CRenderer::UploadMesh: a CObject3D becomes a CVertexBuffer drawn in batches. Vertices are
// copied once per material that uses them; faces are grouped by their render state (texture,
// second texture, alpha) and each group's faces, material by material, become one DrawRange.
//
// The state is compared as a triple, not packed into bits, so that no handle can spill into
// another field; material indices outside 0..8 count as material 0; a mesh needing more buffer
// vertices than 16-bit indices address is refused.
#include <algorithm>
#include <cstdlib>
#include <list>
#include <tuple>
#include <vector>

#include "lib3d/model/object3d.h"
#include "lib3d/render/renderer.h"
#include "lib3d/render/vertex_buffer.h"

namespace {

constexpr int32_t kMaxMaterial = 8;
constexpr int32_t kMaxBufferVertices = 65536;

struct StateKey {
  int32_t texture, secondTexture, alpha;
  bool operator==(const StateKey& o) const {
    return texture == o.texture && secondTexture == o.secondTexture && alpha == o.alpha;
  }
  bool operator>(const StateKey& o) const {
    return std::tie(texture, secondTexture, alpha) > std::tie(o.texture, o.secondTexture, o.alpha);
  }
};

struct FaceGroup {
  StateKey key;
  std::vector<std::vector<int32_t>> facesOfMaterial;  // one list per material 0..K
};

// The group list is searched from a cursor left where the previous search stopped, towards the
// head when the cursor's key is greater, else towards the tail; a key not met on the way gets a
// new group at the end the walk reached. The draw ranges follow this list's order.
class GroupList {
 public:
  FaceGroup& Find(const StateKey& key, size_t materials) {
    if (groups_.empty()) return Add(groups_.end(), key, materials);
    auto at = cursorSet_ ? cursor_ : groups_.begin();
    const bool towardsHead = cursorSet_ && at->key > key;
    cursorSet_ = true;
    for (;;) {
      cursor_ = at;
      if (at->key == key) return *at;
      if (towardsHead) {
        if (at == groups_.begin()) return Add(groups_.begin(), key, materials);
        --at;
      } else {
        if (std::next(at) == groups_.end()) return Add(groups_.end(), key, materials);
        ++at;
      }
    }
  }
  std::list<FaceGroup>& Groups() { return groups_; }

 private:
  FaceGroup& Add(std::list<FaceGroup>::iterator where, const StateKey& key, size_t materials) {
    return *groups_.insert(where, FaceGroup{key, std::vector<std::vector<int32_t>>(materials)});
  }

  std::list<FaceGroup> groups_;
  std::list<FaceGroup>::iterator cursor_;
  bool cursorSet_ = false;
};

int32_t MaterialOf(const CFace3D& face) {
  return face.material < 0 || face.material > kMaxMaterial ? 0 : face.material;
}

// Marks 0 on the corners of the faces of material m, 0xFFFF elsewhere; the number marked.
int32_t MarkMaterial(CObject3D* mesh, int32_t m) {
  for (int32_t i = 0; i < mesh->vertexCount; ++i) mesh->vertices[i].mark = 0xFFFF;
  for (int32_t f = 0; f < mesh->faceCount; ++f)
    if (MaterialOf(mesh->faces[f]) == m)
      for (uint32_t i : mesh->faces[f].indices) mesh->vertices[i].mark = 0;
  int32_t marked = 0;
  for (int32_t i = 0; i < mesh->vertexCount; ++i) marked += mesh->vertices[i].mark == 0;
  return marked;
}

}  // namespace

CVertexBuffer* CRenderer::UploadMesh(CObject3D* mesh, uint32_t flags) {
  if (!mesh || mesh->faceCount <= 0 || !mesh->IndicesValid()) return nullptr;
  int32_t k = 0;
  for (int32_t f = 0; f < mesh->faceCount; ++f) k = std::max(k, MaterialOf(mesh->faces[f]));
  const size_t materials = static_cast<size_t>(k) + 1;
  int64_t total = 0;
  for (int32_t m = 0; m <= k; ++m) total += MarkMaterial(mesh, m);
  if (total > kMaxBufferVertices) return nullptr;
  const int32_t t = static_cast<int32_t>(total);

  CVertexBuffer* buffer = new CVertexBuffer;
  buffer->SetRenderer(this);
  buffer->flags = flags;
  if (flags & MeshFlags::kVertexMap) buffer->vertexMap = static_cast<int32_t*>(std::calloc(t ? t : 1, sizeof(int32_t)));
  buffer->Create(t, 3 * mesh->faceCount);
  buffer->LockVertices();

  const bool transformed = flags & MeshFlags::kTransformed;
  std::vector<std::vector<int32_t>> remap(materials);
  int32_t n = 0;
  for (int32_t m = 0; m <= k; ++m) {
    remap[m].assign(mesh->vertexCount, -1);
    MarkMaterial(mesh, m);
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
      const CVertex3D& v = mesh->vertices[i];
      if (v.mark != 0) continue;
      if (flags & MeshFlags::kColour) buffer->SetColor(n, v.colour.x, v.colour.y, v.colour.z, v.colour.w);
      if (flags & MeshFlags::kNormals) {
        const CVector3& normal = transformed ? v.transformedNormal : v.normal;
        buffer->SetNormal(n, normal.x, normal.y, normal.z);
      }
      const CVector3& p = transformed ? v.transformedPosition : v.position;
      buffer->SetPosition(n, p.x, p.y, p.z);
      if (buffer->vertexMap) buffer->vertexMap[n] = i;
      if (flags & MeshFlags::kTexCoords) buffer->SetUV0(n, v.uv0.u, v.uv0.v);
      if (flags & MeshFlags::kTwoTexCoords) buffer->SetUV1(n, v.uv1.u, v.uv1.v);
      if (flags & MeshFlags::kSkinned)
        for (int j = 0; j < 4; ++j) {
          buffer->SetBlendWeight(n, j, v.blendWeights[j]);
          buffer->SetBoneIndex(n, j, v.boneIndices[j]);
        }
      remap[m][i] = n++;
    }
  }

  const bool withSecond =
      flags & (MeshFlags::kTwoTexCoords | MeshFlags::kEnvironment | MeshFlags::kSecondTexture);
  GroupList groups;
  for (int32_t f = 0; f < mesh->faceCount; ++f) {
    const CFace3D& face = mesh->faces[f];
    const StateKey key{face.texture, withSecond ? face.secondTexture : 0, face.alpha};
    groups.Find(key, materials).facesOfMaterial[MaterialOf(face)].push_back(f);
  }

  buffer->UnlockVertices();
  buffer->LockIndices();
  int32_t triangle = 0;
  for (const FaceGroup& group : groups.Groups()) {
    for (int32_t m = 0; m <= k; ++m) {
      const std::vector<int32_t>& list = group.facesOfMaterial[m];
      if (list.empty()) continue;
      DrawRange range{};
      range.firstIndex = 3 * triangle;
      range.texture = group.key.texture;
      range.secondTexture = group.key.secondTexture;
      range.alpha = static_cast<uint16_t>(group.key.alpha);
      range.material = static_cast<uint16_t>(m);
      int32_t lowest = INT32_MAX, highest = -1;
      for (int32_t f : list) {
        int32_t abc[3];
        for (int c = 0; c < 3; ++c) {
          abc[c] = remap[m][mesh->faces[f].indices[c]];
          lowest = std::min(lowest, abc[c]);
          highest = std::max(highest, abc[c]);
        }
        buffer->SetTriangle(triangle++, static_cast<uint16_t>(abc[0]), static_cast<uint16_t>(abc[1]),
                            static_cast<uint16_t>(abc[2]));
      }
      range.endIndex = 3 * triangle;
      range.lowestVertex = static_cast<uint32_t>(std::max(lowest - 1, 0));
      range.vertexEnd = static_cast<uint32_t>(std::min(highest + 1, t));
      buffer->drawRanges.push_back(range);
    }
  }
  buffer->UnlockIndices();
  buffer->prepared = 1;
  return buffer;
}
