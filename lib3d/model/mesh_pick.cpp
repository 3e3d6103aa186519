// CObject3D on the CPU: the transform of positions and normals, and the segment pick.
#include "lib3d/model/object3d.h"

namespace {

// (v, 1) · M without a divide by w: a normal matrix's translation row is added too.
CVector3 Transformed(const CVector3& v, const CMatrix* m) {
  CVector3 out;
  TransformPoint(&out, &v, m);
  return out;
}

CVector3 Sub(const CVector3& a, const CVector3& b) { return CVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

void CObject3D::Transform(const CMatrix* pointMatrix, const CMatrix* normalMatrix) {
  for (int32_t i = 0; i < vertexCount; ++i) {
    vertices[i].transformedPosition = Transformed(vertices[i].position, pointMatrix);
    vertices[i].transformedNormal = Transformed(vertices[i].normal, normalMatrix);
  }
  for (int32_t f = 0; f < faceCount; ++f) faces[f].transformedNormal = Transformed(faces[f].normal, normalMatrix);
}

bool CObject3D::IntersectFace(CVector3 p, CVector3 q, CFace3D* face) {
  if (!face || !face->corners[0] || !face->corners[1] || !face->corners[2]) return false;
  const CVector3& n = face->transformedNormal;
  const CVector3 t[3] = {face->corners[0]->transformedPosition, face->corners[1]->transformedPosition,
                         face->corners[2]->transformedPosition};
  const float d = -DotProduct(n, t[0]);
  const float sp = DotProduct(n, p) + d;
  const float sq = DotProduct(n, q) + d;
  // Both ends on one side, or one end exactly on the face's plane: no crossing.
  if (!(sp * sq < 0)) return false;
  const float s = -sp / (sq - sp);
  const CVector3 h = CVector3{p.x * (1 - s) + q.x * s, p.y * (1 - s) + q.y * s, p.z * (1 - s) + q.z * s};
  for (int k = 0; k < 3; ++k) {
    const CVector3& from = t[k];
    const CVector3& to = t[(k + 1) % 3];
    // A NaN fails the test as well as a negative value.
    if (!(DotProduct(CrossProduct(Sub(h, from), Sub(to, from)), n) >= 0)) return false;
  }
  hitParameter = s;
  hitPoint = h;
  hitNormal = n;
  return true;
}

bool CObject3D::PickFace(CVector3 p, CVector3 q, CVector3 r) {
  for (int32_t f = 0; f < faceCount; ++f) {
    if (!IntersectFace(p, q, &faces[f])) continue;
    pickedFace = f;
    if (Sub(r, p).Length() < Sub(hitPoint, p).Length()) return true;
  }
  return false;
}
