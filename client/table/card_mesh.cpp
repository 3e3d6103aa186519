#include "client/table/card_mesh.h"

#include <cmath>

namespace {
// Corners k = 0..3 at (-,-), (+,-), (+,+), (-,+) in (x, z); each corner's arc is sampled at
// 0, 30, 60 and 90 degrees, point j at 30·j degrees: 0 ends the straight edge x = ±a,
// 90 the straight edge z = ±b.
constexpr float kCornerSignX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
constexpr float kCornerSignZ[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
const float kArcCos[4] = {1.0f, std::sqrt(3.0f) / 2.0f, 0.5f, 0.0f};
const float kArcSin[4] = {0.0f, 0.5f, std::sqrt(3.0f) / 2.0f, 1.0f};
// Straight parts reach 0.85 of the half sizes; the corners are quarter ellipses beyond.
constexpr float kInner = 0.85f;
constexpr float kRound = 0.15f;

// The rim strip's u at the face-side (top) edge of outline point (k, j). Each straight edge
// runs from 0 to 1 between its ends; the two inner points of a corner share one value. The
// back-side (bottom) edge has 1 - u at every point.
constexpr float kRimTopU[4][4] = {{1, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 1, 1, 1}};

constexpr int kSideVertices = 20;
constexpr int kRimTop = 40;
constexpr int kRimBottom = 56;

int Inner(int side, int k) { return side * kSideVertices + k; }
int Arc(int side, int k, int j) { return side * kSideVertices + 4 + 4 * k + j; }
int RimTop(int k, int j) { return kRimTop + 4 * k + j; }
int RimBottom(int k, int j) { return kRimBottom + 4 * k + j; }

// Face runs: [first, end) of each, in face order.
constexpr int kRunEnds[6] = {10, 20, 28, 40, 52, 76};
constexpr CardSide kRunSides[6] = {CardSide::kFace, CardSide::kBack, CardSide::kRim,
                                   CardSide::kFace, CardSide::kBack, CardSide::kRim};

class CardMeshBuilder {
 public:
  CardMeshBuilder(CObject3D& mesh, float width, float height, float thickness)
      : mesh_(mesh), width_(width), height_(height), a_(width / 2), b_(height / 2), c_(thickness / 2) {}

  void Build() {
    PlaceVertices();
    for (int side = 0; side < 2; ++side) RectangleAndBands(side);
    StraightRim();
    for (int side = 0; side < 2; ++side) CornerFans(side);
    CornerRim();
    for (int i = 0; i < kCardMeshVertices; ++i) mesh_.vertices[i].SetColor(0.6f, 0.6f, 0.6f, 0.5f);
    mesh_.LinkFaces();
    mesh_.ComputeNormals(-1);
  }

 private:
  void SetVertex(int i, float x, float y, float z, float u, float v) {
    mesh_.vertices[i].position.Set(x, y, z);
    mesh_.vertices[i].SetUV(u, v);
  }

  void PlaceVertices() {
    for (int side = 0; side < 2; ++side) {
      const float y = side == 0 ? c_ : -c_;
      const float mirror = side == 0 ? 1.0f : -1.0f;  // the back's u is mirrored across
      for (int k = 0; k < 4; ++k) {
        const float x = kCornerSignX[k] * kInner * a_, z = kCornerSignZ[k] * kInner * b_;
        SetVertex(Inner(side, k), x, y, z, 0.5f + mirror * x / width_, 0.5f + z / height_);
        for (int j = 0; j < 4; ++j) {
          const float ax = OutlineX(k, j), az = OutlineZ(k, j);
          SetVertex(Arc(side, k, j), ax, y, az, 0.5f + mirror * ax / width_, 0.5f + az / height_);
        }
      }
    }
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 4; ++j) {
        SetVertex(RimTop(k, j), OutlineX(k, j), c_, OutlineZ(k, j), kRimTopU[k][j], 0.0f);
        SetVertex(RimBottom(k, j), OutlineX(k, j), -c_, OutlineZ(k, j), 1.0f - kRimTopU[k][j], 0.0f);
      }
  }

  float OutlineX(int k, int j) const { return kCornerSignX[k] * (kInner * a_ + kRound * a_ * kArcCos[j]); }
  float OutlineZ(int k, int j) const { return kCornerSignZ[k] * (kInner * b_ + kRound * b_ * kArcSin[j]); }

  // Into the card: -Y under the face side, +Y above the back side.
  static CVector3 SideInward(int side) { return CVector3{0.0f, side == 0 ? -1.0f : 1.0f, 0.0f}; }

  void RectangleAndBands(int side) {
    const CVector3 in = SideInward(side);
    Quad(Inner(side, 0), Inner(side, 1), Inner(side, 2), Inner(side, 3), in);
    Quad(Inner(side, 1), Arc(side, 1, 0), Arc(side, 2, 0), Inner(side, 2), in);  // x = +a
    Quad(Inner(side, 2), Arc(side, 2, 3), Arc(side, 3, 3), Inner(side, 3), in);  // z = +b
    Quad(Inner(side, 3), Arc(side, 3, 0), Arc(side, 0, 0), Inner(side, 0), in);  // x = -a
    Quad(Inner(side, 0), Arc(side, 0, 3), Arc(side, 1, 3), Inner(side, 1), in);  // z = -b
  }

  void RimQuad(int k0, int j0, int k1, int j1) {
    const CVector3& p = mesh_.vertices[RimTop(k0, j0)].position;
    const CVector3& q = mesh_.vertices[RimTop(k1, j1)].position;
    const CVector3 towardCentre{-(p.x + q.x), 0.0f, -(p.z + q.z)};
    Quad(RimTop(k0, j0), RimTop(k1, j1), RimBottom(k1, j1), RimBottom(k0, j0), towardCentre);
  }

  void StraightRim() {
    RimQuad(1, 0, 2, 0);  // x = +a
    RimQuad(2, 3, 3, 3);  // z = +b
    RimQuad(3, 0, 0, 0);  // x = -a
    RimQuad(0, 3, 1, 3);  // z = -b
  }

  void CornerFans(int side) {
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 3; ++j) Triangle(Inner(side, k), Arc(side, k, j), Arc(side, k, j + 1), SideInward(side));
  }

  void CornerRim() {
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 3; ++j) RimQuad(k, j, k, j + 1);
  }

  bool WoundInward(int a, int b, int c, const CVector3& inward) const {
    const CVector3& p0 = mesh_.vertices[a].position;
    const CVector3& p1 = mesh_.vertices[b].position;
    const CVector3& p2 = mesh_.vertices[c].position;
    const CVector3 n = CrossProduct(CVector3{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z},
                                    CVector3{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
    return DotProduct(n, inward) > 0.0f;
  }

  // (p0, p1, p2) and (p0, p2, p3), or the quad's reverse when that order faces outward.
  void Quad(int p0, int p1, int p2, int p3, const CVector3& inward) {
    if (!WoundInward(p0, p1, p2, inward)) {
      const int swap = p1;
      p1 = p3;
      p3 = swap;
    }
    AddFace(p0, p1, p2);
    AddFace(p0, p2, p3);
  }

  void Triangle(int p0, int p1, int p2, const CVector3& inward) {
    if (WoundInward(p0, p1, p2, inward)) AddFace(p0, p1, p2);
    else AddFace(p0, p2, p1);
  }

  void AddFace(int a, int b, int c) {
    CFace3D& face = mesh_.faces[next_++];
    face.SetIndices(a, b, c);
    face.material = 2;
    face.alpha = 1;
    face.colour[0] = face.colour[1] = face.colour[2] = 0.6f;
    face.colour[3] = 0.5f;
  }

  CObject3D& mesh_;
  float width_, height_;
  float a_, b_, c_;
  int next_ = 0;
};
}  // namespace

CardSide CardFaceSide(int face) {
  for (int run = 0; run < 6; ++run)
    if (face < kRunEnds[run]) return kRunSides[run];
  return CardSide::kRim;
}

bool BuildCardMesh(CObject3D& mesh, float width, float height, float thickness) {
  if (!mesh.Allocate(kCardMeshVertices, kCardMeshFaces)) return false;
  CardMeshBuilder(mesh, width, height, thickness).Build();
  return true;
}

void SetCardMeshTextures(CObject3D& mesh, TextureId face, TextureId back, TextureId rim) {
  for (int i = 0; i < mesh.faceCount && i < kCardMeshFaces; ++i) {
    const CardSide side = CardFaceSide(i);
    const TextureId id = side == CardSide::kFace ? face : side == CardSide::kBack ? back : rim;
    mesh.faces[i].texture = static_cast<int16_t>(id);
  }
}
