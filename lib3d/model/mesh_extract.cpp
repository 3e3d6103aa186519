// One material of a CObject3D as a mesh of its own: its faces, renumbered, with the vertices
// (and morph frames) they use. The source keeps its data; only its vertex marks change.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "lib3d/model/object3d.h"

// The caller owns the result and must delete it. Null means the object itself could not be
// created; if Allocate fails, the object is still returned, with only its name copied.
CObject3D* CObject3D::ExtractMaterial(int32_t material) {
  CObject3D* out = new (std::nothrow) CObject3D;
  if (!out) return nullptr;
  std::memcpy(out->name, name, sizeof name);

  // Other passes use the same marks for their own values, and a leftover 1 would pull an unrelated
  // vertex into the result.
  for (int32_t i = 0; i < vertexCount; ++i) vertices[i].mark = 0;
  int32_t faceTotal = 0;
  for (int32_t f = 0; f < faceCount; ++f) {
    if (faces[f].material != material) continue;
    ++faceTotal;
    for (uint32_t i : faces[f].indices)
      if (i < static_cast<uint32_t>(vertexCount)) vertices[i].mark = 1;
  }
  // Maps old vertex numbers to new ones, with -1 for unused vertices. Order is kept and shared
  // vertices are copied once: if 2, 5 and 7 are used, they become 0, 1 and 2.
  std::vector<int32_t> remap(vertexCount, -1);
  int32_t vertexTotal = 0;
  for (int32_t i = 0; i < vertexCount; ++i)
    if (vertices[i].mark == 1) remap[i] = vertexTotal++;

  if (!out->Allocate(vertexTotal, faceTotal)) return out;
  for (int32_t k = 0; k < morphFrameCount && k < kMaxMorphFrames; ++k) {
    // At least one element is requested, because calloc may return null for zero size, which would
    // look like a failure. The zero fill also stands in for a frame the source lacks.
    out->morphFrames[k] = static_cast<MorphVertex*>(std::calloc(vertexTotal ? vertexTotal : 1, sizeof(MorphVertex)));
    if (!out->morphFrames[k]) break;
    // Raised only once the frame exists, so the copy loop below never meets a null target frame.
    out->morphFrameCount = k + 1;
  }
  // The block is copied as it stands, its length kept, whatever names it holds.
  out->SetFrameNames(frameNames, frameNamesSize);

  for (int32_t i = 0; i < vertexCount; ++i) {
    if (remap[i] < 0) continue;
    const CVertex3D& from = vertices[i];
    CVertex3D& to = out->vertices[remap[i]];
    to.position = from.position;
    to.normal = from.normal;
    to.uv0 = from.uv0;
    to.uv1 = from.uv1;
    to.colour = from.colour;
    std::memcpy(to.blendWeights, from.blendWeights, sizeof to.blendWeights);
    std::memcpy(to.boneIndices, from.boneIndices, sizeof to.boneIndices);
    for (int32_t k = 0; k < out->morphFrameCount; ++k)
      if (morphFrames[k]) out->morphFrames[k][remap[i]] = morphFrames[k][i];
  }

  int32_t t = 0;
  for (int32_t f = 0; f < faceCount; ++f) {
    const CFace3D& from = faces[f];
    if (from.material != material) continue;
    CFace3D& to = out->faces[t++];
    for (int k = 0; k < 3; ++k) {
      const uint32_t i = from.indices[k];
      // A valid index was marked in the first pass, so its remap entry is not -1. An invalid one
      // becomes UINT32_MAX and stays out of range.
      to.indices[k] = i < static_cast<uint32_t>(vertexCount) ? static_cast<uint32_t>(remap[i]) : UINT32_MAX;
      to.cornerUV[k] = from.cornerUV[k];
    }
    to.normal = from.normal;
    std::memcpy(to.colour, from.colour, sizeof to.colour);
    to.material = from.material;
    to.texture = from.texture;
    to.secondTexture = from.secondTexture;
    std::memcpy(to.words, from.words, sizeof to.words);
    to.alpha = from.alpha;
  }
  // The corner pointers were not copied, since those of the source lead to its own vertices;
  // linking comes after the new indices are in place.
  out->LinkFaces();
  out->position = position;
  return out;
}

CObject3D CObject3D::SplitByMaterial(int32_t material) {
  CObject3D result;
  CObject3D* extracted = ExtractMaterial(material);
  if (extracted) {
    // The contents are moved out before the heap object is deleted. When extraction returns null,
    // the caller gets a default-constructed object.
    result = std::move(*extracted);
    delete extracted;
  }
  return result;
}
