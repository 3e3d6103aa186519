// CObject3D: construction, arrays, face links, quads, frame names and release.
#include "lib3d/model/object3d.h"

#include <cstdlib>
#include <cstring>

namespace {

void FreeNodeTree(MeshTreeNode* node) {
  if (!node) return;
  for (MeshTreeNode* child : node->children) FreeNodeTree(child);
  std::free(node);
}

void FreeCountedArray(MeshCountedArray& array) {
  std::free(array.data);
  array.data = nullptr;
  array.count = 0;
}

}  // namespace

CObject3D::CObject3D() {
  name[0] = '\0';
  vertexCount = 0;
  faceCount = 0;
  position.Set(0, 0, 0);
  vertices = nullptr;
  faces = nullptr;
  skin = nullptr;
  for (MorphVertex*& frame : morphFrames) frame = nullptr;
  morphFrameCount = 0;
  pickedFace = 0;
  hitPoint.Set(0, 0, 0);
  hitParameter = 0;
  hitNormal.Set(0, 0, 0);
  rotation.SetIdentity();
  frameNames = nullptr;
  frameNamesSize = 0;
  InitExtension();
}

CObject3D::~CObject3D() { FreeExtension(); }

CObject3D::CObject3D(CObject3D&& other) noexcept : CObject3D() { MoveFrom(other); }

CObject3D& CObject3D::operator=(CObject3D&& other) noexcept {
  if (this != &other) {
    Clear();
    FreeExtension();
    MoveFrom(other);
  }
  return *this;
}

void CObject3D::MoveFrom(CObject3D& other) {
  std::memcpy(name, other.name, sizeof name);
  vertexCount = other.vertexCount;
  faceCount = other.faceCount;
  position = other.position;
  vertices = other.vertices;
  faces = other.faces;
  skin = other.skin;
  auxiliary = other.auxiliary;
  std::memcpy(morphFrames, other.morphFrames, sizeof morphFrames);
  morphFrameCount = other.morphFrameCount;
  pickedFace = other.pickedFace;
  hitPoint = other.hitPoint;
  hitParameter = other.hitParameter;
  hitNormal = other.hitNormal;
  rotation = other.rotation;
  frameNames = other.frameNames;
  frameNamesSize = other.frameNamesSize;
  // The source keeps no pointer to what moved: its own block starts again empty.
  other.vertexCount = other.faceCount = other.morphFrameCount = 0;
  other.vertices = nullptr;
  other.faces = nullptr;
  other.skin = nullptr;
  for (MorphVertex*& frame : other.morphFrames) frame = nullptr;
  other.frameNames = nullptr;
  other.frameNamesSize = 0;
  other.InitExtension();
}

void CObject3D::InitExtension() {
  for (CMatrix& m : auxiliary.matrices) m.SetIdentity();
  auxiliary.vector.Set(0, 0, 0);
  auxiliary.factor = 0.3f;
  auxiliary.tree = nullptr;
  auxiliary.array.count = 0;
  auxiliary.array.data = nullptr;
  auxiliary.buffer = nullptr;
  auxiliary.flags[0] = 0;
  auxiliary.flags[1] = 1;
  auxiliary.flags[2] = 1;
}

void CObject3D::FreeExtension() {
  FreeNodeTree(auxiliary.tree);
  auxiliary.tree = nullptr;
  FreeCountedArray(auxiliary.array);
  std::free(auxiliary.buffer);
  auxiliary.buffer = nullptr;
}

bool CObject3D::Allocate(int32_t newVertexCount, int32_t newFaceCount) {
  std::free(vertices);
  std::free(faces);
  vertices = nullptr;
  faces = nullptr;
  vertexCount = faceCount = 0;
  // A negative count, or an array of more bytes than 32 bits count, is a failed request.
  if (newVertexCount < 0 || newFaceCount < 0 || static_cast<uint64_t>(newVertexCount) * sizeof(CVertex3D) > UINT32_MAX ||
      static_cast<uint64_t>(newFaceCount) * sizeof(CFace3D) > UINT32_MAX)
    return false;
  // A count of 0 still gets a valid (empty) array.
  vertices = static_cast<CVertex3D*>(std::calloc(newVertexCount ? newVertexCount : 1, sizeof(CVertex3D)));
  faces = static_cast<CFace3D*>(std::calloc(newFaceCount ? newFaceCount : 1, sizeof(CFace3D)));
  if (!vertices || !faces) {
    std::free(vertices);
    std::free(faces);
    vertices = nullptr;
    faces = nullptr;
    return false;
  }
  vertexCount = newVertexCount;
  faceCount = newFaceCount;
  return true;
}

void CObject3D::LinkFaces() {
  for (int32_t f = 0; f < faceCount; ++f)
    for (int k = 0; k < 3; ++k) {
      const uint32_t i = faces[f].indices[k];
      faces[f].corners[k] = i < static_cast<uint32_t>(vertexCount) ? vertices + i : nullptr;
    }
}

void CObject3D::AddQuad(int32_t face, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  if (face < 0 || face + 1 >= faceCount) return;
  CFace3D& first = faces[face];
  first.SetIndices(a, b, c);
  first.material = 0;
  first.cornerUV[0].Set(0, 0);
  first.cornerUV[1].Set(1, 0);
  first.cornerUV[2].Set(1, 1);
  CFace3D& second = faces[face + 1];
  second.SetIndices(a, c, d);
  second.material = 0;
  second.cornerUV[0].Set(0, 0);
  second.cornerUV[1].Set(1, 1);
  second.cornerUV[2].Set(0, 1);
}

bool CObject3D::IndicesValid() const {
  for (int32_t f = 0; f < faceCount; ++f)
    for (uint32_t i : faces[f].indices)
      if (i >= static_cast<uint32_t>(vertexCount)) return false;
  return true;
}

uint32_t CObject3D::FrameNamesLength() const {
  if (!frameNames || frameNamesSize == 0) return 0;
  const uint32_t names = morphFrameCount > 0 ? static_cast<uint32_t>(morphFrameCount) : 1;
  uint32_t at = 0;
  for (uint32_t n = 0; n < names && at < frameNamesSize; ++n) {
    const void* nul = std::memchr(frameNames + at, '\0', frameNamesSize - at);
    const uint32_t length = nul ? static_cast<uint32_t>(static_cast<const char*>(nul) - (frameNames + at))
                                : frameNamesSize - at;
    at += length + 1;
  }
  // The walk ends one past the last name's NUL; the block's own end bounds it.
  if (at > frameNamesSize) at = frameNamesSize;
  return at - 1;
}

bool CObject3D::SetFrameNames(const char* bytes, uint32_t size) {
  std::free(frameNames);
  frameNames = nullptr;
  frameNamesSize = 0;
  if (!bytes || size == 0) return true;
  const bool terminated = bytes[size - 1] == '\0';
  const uint64_t total = static_cast<uint64_t>(size) + (terminated ? 0 : 1);
  if (total > UINT32_MAX) return false;
  frameNames = static_cast<char*>(std::calloc(total, 1));
  if (!frameNames) return false;
  std::memcpy(frameNames, bytes, size);
  frameNamesSize = static_cast<uint32_t>(total);
  return true;
}

void CObject3D::Clear() {
  std::free(vertices);
  std::free(faces);
  std::free(skin);
  for (MorphVertex*& frame : morphFrames) {
    std::free(frame);
    frame = nullptr;
  }
  std::free(frameNames);
  vertices = nullptr;
  faces = nullptr;
  skin = nullptr;
  frameNames = nullptr;
  frameNamesSize = 0;
  vertexCount = faceCount = morphFrameCount = 0;
}
