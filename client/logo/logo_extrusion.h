// The logo's tube mesh: every contour swept into a tube of rings. Open contours get rounded end
// caps with a tip, closed contours close on themselves. Each face carries its contour's
// material (0, 1 or 2), by which the intro draws the mesh in three parts.
#pragma once

#include <cstdint>

#include "client/logo/logo_contours.h"
#include "lib3d/engine.h"

// The most vertices, and the most faces, a logo mesh may have.
constexpr int32_t kLogoMeshBudget = 10000;

// The frame of a ring centred at c on the segment a → b: rows side, (0, 0, 1), direction, c.
void SegmentFrame(CMatrix* out, CVector3 a, CVector3 b, CVector3 c);
// The frame of a ring at the path point q between p and r, along the mean of the incoming and
// outgoing directions (the incoming one at a hairpin, where the mean vanishes).
void JointFrame(CMatrix* out, CVector3 p, CVector3 q, CVector3 r);

// Vertices and faces the sweep of these contours needs, once each is cleaned; skipped contours
// count nothing.
struct LogoMeshCounts {
  int64_t vertices = 0;
  int64_t faces = 0;
};
LogoMeshCounts CountLogoMesh(const LogoContourList& contours, int segments);

// Sweeps a cleaned copy of the contours with rings of `segments` vertices and tube radius
// `width`, then links the faces and computes smooth normals. Empty contours and closed ones of
// fewer than 3 distinct points are skipped with a message (they keep their number). Null, with
// one message and nothing built, when the mesh would exceed kLogoMeshBudget vertices or faces
// or segments is below 3. The caller owns the mesh.
CObject3D* ExtrudeContours(const LogoContourList& contours, int segments, float width);
