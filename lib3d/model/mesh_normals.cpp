// Face and vertex normals of CObject3D: smooth over shared vertex indices, or welded by position.
// A face normal is (C - A) x (B - A) at the first corner whose two edges are long enough and
// whose cross product is not zero; corner a, then b, then c.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib3d/model/object3d.h"

namespace {

constexpr float kMinEdge = 0.001f;
constexpr float kWeldDistance = 0.00001f;

CVector3 Sub(const CVector3& a, const CVector3& b) { return CVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }

void Add(CVector3& to, const CVector3& v) {
  to.x += v.x;
  to.y += v.y;
  to.z += v.z;
}

bool Linked(const CFace3D& face) { return face.corners[0] && face.corners[1] && face.corners[2]; }

// The face normal by the corner rule; false, with a zero normal, for a degenerate face.
bool FaceNormalOf(const CFace3D& face, CVector3* out) {
  out->Set(0, 0, 0);
  if (!Linked(face)) return false;
  const CVector3& a = face.corners[0]->position;
  const CVector3& b = face.corners[1]->position;
  const CVector3& c = face.corners[2]->position;
  // For each corner its two edges (e1 towards the next corner, e2 towards the one after).
  const CVector3 edges[3][2] = {{Sub(b, a), Sub(c, a)}, {Sub(c, b), Sub(a, b)}, {Sub(a, c), Sub(b, c)}};
  for (const auto& e : edges) {
    if (e[0].Length() < kMinEdge || e[1].Length() < kMinEdge) continue;
    CVector3 n = CrossProduct(e[1], e[0]);
    const float length = n.Length();
    if (length > 0) n = (1.0f / length) * n;
    if (!(n.Length() >= kMinEdge)) continue;
    *out = n;
    return true;
  }
  return false;
}

// The distinct material indices of the faces in order of first appearance.
std::vector<int32_t> MaterialsInOrder(const CFace3D* faces, int32_t count) {
  std::vector<int32_t> materials;
  std::unordered_set<int32_t> seen;
  for (int32_t f = 0; f < count; ++f)
    if (seen.insert(faces[f].material).second) materials.push_back(faces[f].material);
  return materials;
}

}  // namespace

void CObject3D::AddFaceNormal(CFace3D& face) {
  if (!FaceNormalOf(face, &face.normal)) return;
  for (CVertex3D* corner : face.corners) {
    Add(corner->normal, face.normal);
    ++corner->mark;
  }
}

void CObject3D::SelectForNormals(int32_t material) {
  for (int32_t i = 0; i < vertexCount; ++i) vertices[i].mark = material == -1 ? 0 : 0xFFFF;
  if (material != -1)
    for (int32_t f = 0; f < faceCount; ++f)
      if (faces[f].material == material && Linked(faces[f]))
        for (CVertex3D* corner : faces[f].corners) corner->mark = 0;
  for (int32_t i = 0; i < vertexCount; ++i)
    if (vertices[i].mark == 0) vertices[i].normal.Set(0, 0, 0);
}

void CObject3D::NormalizeVertexNormals() {
  for (int32_t i = 0; i < vertexCount; ++i)
    if (vertices[i].normal.Length() > 0) vertices[i].normal.Normalize();
}

void CObject3D::ComputeNormals(int32_t material) {
  SelectForNormals(material);
  for (int32_t f = 0; f < faceCount; ++f)
    if (material == -1 || faces[f].material == material) AddFaceNormal(faces[f]);
  NormalizeVertexNormals();
}

void CObject3D::AddWeldedFaceNormal(CFace3D& face) {
  if (!Linked(face)) return;
  const CVector3& a = face.corners[0]->position;
  const CVector3& b = face.corners[1]->position;
  const CVector3& c = face.corners[2]->position;
  CVector3 n = CrossProduct(Sub(c, a), Sub(b, a));
  n.Normalize();
  face.normal = n;
  for (int32_t i = 0; i < vertexCount; ++i) {
    CVertex3D& v = vertices[i];
    if (v.weldMark != 1) continue;
    if (Sub(a, v.position).Length() < kWeldDistance || Sub(b, v.position).Length() < kWeldDistance ||
        Sub(c, v.position).Length() < kWeldDistance) {
      Add(v.normal, n);
      ++v.mark;
    }
  }
}

void CObject3D::ComputeWeldedNormals(int32_t material) {
  SelectForNormals(material);
  // The vertices that take part are the corners of every selected face; the set is the same
  // for each face of the pass, so it is marked once.
  for (int32_t i = 0; i < vertexCount; ++i) vertices[i].weldMark = 0;
  for (int32_t f = 0; f < faceCount; ++f)
    if ((material == -1 || faces[f].material == material) && Linked(faces[f]))
      for (CVertex3D* corner : faces[f].corners) corner->weldMark = 1;
  for (int32_t f = 0; f < faceCount; ++f)
    if (material == -1 || faces[f].material == material) AddWeldedFaceNormal(faces[f]);
  NormalizeVertexNormals();
}

// One ComputeNormals pass per material, in order of first appearance, leaves on every vertex
// the normal of the last of those passes that selected it. That result is built here in one
// sweep, so that a file with a great many normal groups costs no more than one with a few.
// A material of -1 has its pass over every face and every vertex, as ComputeNormals(-1) has.
void CObject3D::ComputeNormalsByMaterial() {
  std::unordered_map<int32_t, int32_t> rankOf;
  std::vector<int32_t> faceRank(faceCount);
  for (int32_t f = 0; f < faceCount; ++f)
    faceRank[f] = rankOf.emplace(faces[f].material, static_cast<int32_t>(rankOf.size())).first->second;
  const auto all = rankOf.find(-1);
  const int32_t allRank = all == rankOf.end() ? -1 : all->second;
  std::vector<int32_t> vertexRank(vertexCount, allRank);
  for (int32_t f = 0; f < faceCount; ++f) {
    if (!Linked(faces[f])) continue;
    for (CVertex3D* corner : faces[f].corners) {
      int32_t& r = vertexRank[corner - vertices];
      if (faceRank[f] > r) r = faceRank[f];
    }
  }
  for (int32_t i = 0; i < vertexCount; ++i) {
    vertices[i].mark = vertexRank[i] >= 0 ? 0 : 0xFFFF;
    if (vertexRank[i] >= 0) vertices[i].normal.Set(0, 0, 0);
  }
  for (int32_t f = 0; f < faceCount; ++f) {
    CFace3D& face = faces[f];
    if (!FaceNormalOf(face, &face.normal)) continue;
    for (CVertex3D* corner : face.corners) {
      const int32_t last = vertexRank[corner - vertices];
      if (last != faceRank[f] && last != allRank) continue;
      Add(corner->normal, face.normal);
      ++corner->mark;
    }
  }
  NormalizeVertexNormals();
}

void CObject3D::ComputeWeldedNormalsByMaterial() {
  for (int32_t m : MaterialsInOrder(faces, faceCount)) ComputeWeldedNormals(m);
}
