#include "client/table/card_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "client/table/convex_cut.h"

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

constexpr int kSideVertices = 16;
constexpr int kSideFaces = kSideVertices - 2;
constexpr int kRimTop = 32;
constexpr int kRimBottom = 48;

// Outline point (k, j) of a card of half sizes a and b, in (x, z).
float OutlinePointX(float a, int k, int j) { return kCornerSignX[k] * (kInner * a + kRound * a * kArcCos[j]); }
float OutlinePointZ(float b, int k, int j) { return kCornerSignZ[k] * (kInner * b + kRound * b * kArcSin[j]); }

// Place n of corner k's four on the outline in its order round the card: the arcs of corners 1
// and 3 run from 90 degrees back to 0.
int ArcPoint(int k, int n) { return k % 2 == 0 ? n : 3 - n; }
// A side's vertices are its outline's 16 points in their order round the card.
int SideVertex(int side, int place) { return side * kSideVertices + place; }

using Flat = PlanePoint;  // a point of a card's side, in (x, z)
using FlatPolygon = std::vector<Flat>;

// The outline of a side: its 16 points in order around the card.
FlatPolygon SideOutline(float a, float b) {
  FlatPolygon outline;
  for (int k = 0; k < 4; ++k)
    for (int n = 0; n < 4; ++n) {
      const int j = ArcPoint(k, n);
      outline.push_back({OutlinePointX(a, k, j), OutlinePointZ(b, k, j)});
    }
  return outline;
}

int RimTop(int k, int j) { return kRimTop + 4 * k + j; }
int RimBottom(int k, int j) { return kRimBottom + 4 * k + j; }

// Face runs: [first, end) of each, in face order.
constexpr int kRunEnds[3] = {kSideFaces, 2 * kSideFaces, kCardMeshFaces};
constexpr CardSide kRunSides[3] = {CardSide::kFace, CardSide::kBack, CardSide::kRim};

class CardMeshBuilder {
 public:
  CardMeshBuilder(CObject3D& mesh, float width, float height, float thickness)
      : mesh_(mesh), width_(width), height_(height), a_(width / 2), b_(height / 2), c_(thickness / 2) {}

  void Build() {
    PlaceVertices();
    for (int side = 0; side < 2; ++side) SideCut(side);
    StraightRim();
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
      const FlatPolygon outline = SideOutline(a_, b_);
      for (int place = 0; place < kSideVertices; ++place) {
        const Flat& p = outline[place];
        SetVertex(SideVertex(side, place), p.x, y, p.z, 0.5f + mirror * p.x / width_, 0.5f + p.z / height_);
      }
    }
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 4; ++j) {
        SetVertex(RimTop(k, j), OutlineX(k, j), c_, OutlineZ(k, j), kRimTopU[k][j], 0.0f);
        SetVertex(RimBottom(k, j), OutlineX(k, j), -c_, OutlineZ(k, j), 1.0f - kRimTopU[k][j], 0.0f);
      }
  }

  float OutlineX(int k, int j) const { return OutlinePointX(a_, k, j); }
  float OutlineZ(int k, int j) const { return OutlinePointZ(b_, k, j); }

  // Into the card: -Y under the face side, +Y above the back side.
  static CVector3 SideInward(int side) { return CVector3{0.0f, side == 0 ? -1.0f : 1.0f, 0.0f}; }

  // The side's outline cut into the triangles whose edges inside are shortest, for the
  // rasterizer shades the blocks of pixels along each of them twice; a fan from its first point
  // when the outline has no cut into triangles that are not flat (a card of no width).
  void SideCut(int side) {
    std::vector<std::array<int32_t, 3>> cut = ShortestCut(SideOutline(a_, b_), 0.0f);
    if (cut.size() != static_cast<size_t>(kSideFaces)) {
      cut.clear();
      for (int32_t place = 1; place + 1 < kSideVertices; ++place) cut.push_back({0, place, place + 1});
    }
    for (const std::array<int32_t, 3>& t : cut)
      Triangle(SideVertex(side, t[0]), SideVertex(side, t[1]), SideVertex(side, t[2]), SideInward(side));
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
  for (int run = 0; run < 3; ++run)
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

// --- a card under its neighbour in a fan ----------------------------------------------------
namespace {

// How much nearer than the margin the cover's outline must stay, for rounding and for a pose
// a hair off its rest.
constexpr float kCoverSafety = 0.25f;
// Pieces of a side smaller than this (in square card units) hold no pixel centre.
constexpr float kLeastPieceArea = 1e-4f;
constexpr int kCoverChordPoints = 8;


// Inside: nx * x + nz * z <= d.
struct HalfPlane {
  float nx, nz, d;
};

// The cover's face turned the way the card's side (+1: the face side, +Y; -1: the back, -Y)
// looks, with each corner cut along its chord (the 8 ends of the straight edges, in order), in
// the card's frame. False unless every point lies beyond that side of the card: only then does
// the cover lie over it.
bool CoverFace(const CMatrix& cover, float a, float b, float c, int side, CVector3 out[kCoverChordPoints]) {
  // Row 1 of the pose is the cover's +Y in the card's frame.
  const float coverSide = cover.m[5] * static_cast<float>(side) > 0.0f ? 1.0f : -1.0f;
  int n = 0;
  for (int k = 0; k < 4; ++k)
    for (int end = 0; end < 2; ++end) {
      const int j = (k % 2 == 0) == (end == 0) ? 0 : 3;
      const CVector3 local{OutlinePointX(a, k, j), coverSide * c, OutlinePointZ(b, k, j)};
      TransformPoint(&out[n], &local, &cover);
      if (static_cast<float>(side) * out[n].y <= c) return false;
      ++n;
    }
  return true;
}

// Where the eye sees each point of the cover's face fall on the plane of the card at height y:
// false unless every point lies between the eye and that plane.
bool Landings(const CVector3 face[kCoverChordPoints], const CVector3& eye, float y, Flat out[kCoverChordPoints]) {
  for (int i = 0; i < kCoverChordPoints; ++i) {
    const CVector3& p = face[i];
    const float over = eye.y - p.y, depth = eye.y - y;
    if (!(over * depth > 0.0f) || !(std::fabs(over) < std::fabs(depth))) return false;
    const float t = depth / over;
    out[i] = {eye.x + t * (p.x - eye.x), eye.z + t * (p.z - eye.z)};
  }
  return true;
}

// The polygon with each edge moved `margin` inwards, as the inside of its edges.
std::vector<HalfPlane> InsetEdges(const Flat face[kCoverChordPoints], float margin) {
  float twiceArea = 0.0f;
  for (int i = 0; i < kCoverChordPoints; ++i) {
    const Flat& p = face[i];
    const Flat& q = face[(i + 1) % kCoverChordPoints];
    twiceArea += p.x * q.z - q.x * p.z;
  }
  const float turn = twiceArea > 0.0f ? 1.0f : -1.0f;
  std::vector<HalfPlane> edges;
  for (int i = 0; i < kCoverChordPoints; ++i) {
    const Flat& p = face[i];
    const Flat& q = face[(i + 1) % kCoverChordPoints];
    float nx = turn * (q.z - p.z), nz = -turn * (q.x - p.x);
    const float length = std::sqrt(nx * nx + nz * nz);
    if (length <= 0.0f) continue;
    nx /= length;
    nz /= length;
    edges.push_back({nx, nz, nx * p.x + nz * p.z - margin});
  }
  return edges;
}

// The part of a convex polygon inside the half-plane, or outside it. Both parts meet on points
// computed alike, so that the pieces cut from a side share their edges exactly.
FlatPolygon Clip(const FlatPolygon& polygon, const HalfPlane& h, bool inside) {
  FlatPolygon out;
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const Flat& p = polygon[i];
    const Flat& q = polygon[(i + 1) % n];
    const float dp = h.nx * p.x + h.nz * p.z - h.d;
    const float dq = h.nx * q.x + h.nz * q.z - h.d;
    if (inside ? dp <= 0.0f : dp >= 0.0f) out.push_back(p);
    if ((dp < 0.0f && dq > 0.0f) || (dp > 0.0f && dq < 0.0f)) {
      const float t = dp / (dp - dq);
      out.push_back({p.x + t * (q.x - p.x), p.z + t * (q.z - p.z)});
    }
  }
  return out;
}

float Area(const FlatPolygon& polygon) {
  float twice = 0.0f;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Flat& p = polygon[i];
    const Flat& q = polygon[(i + 1) % polygon.size()];
    twice += p.x * q.z - q.x * p.z;
  }
  return 0.5f * std::fabs(twice);
}

// The side's outline less the inside of the edges: the pieces left in sight, each convex.
std::vector<FlatPolygon> SightPieces(float a, float b, const std::vector<HalfPlane>& edges) {
  std::vector<FlatPolygon> pieces;
  FlatPolygon rest = SideOutline(a, b);
  for (const HalfPlane& h : edges) {
    FlatPolygon piece = Clip(rest, h, false);
    if (Area(piece) >= kLeastPieceArea) pieces.push_back(std::move(piece));
    rest = Clip(rest, h, true);
    if (Area(rest) < kLeastPieceArea) break;
  }
  return pieces;
}

// Whether p lies on the segment from u to v, strictly between its ends: the corners of one
// piece that fall on an edge of another (a T-junction, where a pixel centre rounded into
// neither piece would show what lies behind the card).
bool StrictlyOnSegment(const Flat& p, const Flat& u, const Flat& v, float* along) {
  const float ex = v.x - u.x, ez = v.z - u.z, length2 = ex * ex + ez * ez;
  if (!(length2 > 0.0f)) return false;
  const float t = ((p.x - u.x) * ex + (p.z - u.z) * ez) / length2;
  const float off = (p.x - u.x) * ez - (p.z - u.z) * ex;  // the distance times the length
  constexpr float kTolerance = 1e-4f;                     // in card units
  if (!(off * off <= kTolerance * kTolerance * length2)) return false;
  const float end = kTolerance / std::sqrt(length2);
  *along = t;
  return t > end && t < 1.0f - end;
}

// The corners of `points` that lie strictly inside the segment from u to v, ordered from u.
std::vector<Flat> CornersAlong(const Flat& u, const Flat& v, const std::vector<Flat>& points) {
  std::vector<std::pair<float, Flat>> found;
  for (const Flat& p : points) {
    float t = 0.0f;
    if (!StrictlyOnSegment(p, u, v, &t)) continue;
    bool again = false;
    for (const auto& f : found) again = again || (f.second.x == p.x && f.second.z == p.z);
    if (!again) found.push_back({t, p});
  }
  std::sort(found.begin(), found.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  std::vector<Flat> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

// Each piece with the corners of the others that lie along its edges put in as corners of its
// own, so that neighbouring pieces meet edge to edge.
void JoinPieces(std::vector<FlatPolygon>& pieces) {
  std::vector<Flat> corners;
  for (const FlatPolygon& piece : pieces) corners.insert(corners.end(), piece.begin(), piece.end());
  for (FlatPolygon& piece : pieces) {
    FlatPolygon joined;
    for (size_t i = 0; i < piece.size(); ++i) {
      joined.push_back(piece[i]);
      const std::vector<Flat> along = CornersAlong(piece[i], piece[(i + 1) % piece.size()], corners);
      joined.insert(joined.end(), along.begin(), along.end());
    }
    piece = std::move(joined);
  }
}

// The triangles of a convex piece whose straight edges may carry several corners: its shortest
// cut; failing that, a fan from a point in the middle, appended to the piece.
std::vector<std::array<int32_t, 3>> PieceTriangles(FlatPolygon& piece) {
  std::vector<std::array<int32_t, 3>> triangles = ShortestCut(piece, 1e-7f * Area(piece));
  if (!triangles.empty()) return triangles;
  const int32_t n = static_cast<int32_t>(piece.size());
  Flat middle{0.0f, 0.0f};
  for (const Flat& p : piece) middle.x += p.x / static_cast<float>(n), middle.z += p.z / static_cast<float>(n);
  piece.push_back(middle);
  for (int32_t i = 0; i < n; ++i) triangles.push_back({n, i, (i + 1) % n});
  return triangles;
}

int32_t RimVertex(int32_t wholeVertex) { return wholeVertex - kRimTop; }

// Whether the cover lies flat on the card's side towards `side` (+1: +Y, -1: -Y), square on it
// and touching it, as the next card of a pile does: each of its axes along the card's own or
// against it (the outline is the same under a half turn about any of them), its middle a
// thickness away over the card's. From an eye beyond it, it hides that side whole.
bool LiesOnSide(const CMatrix& cover, float c, int side) {
  constexpr float kTolerance = 1e-4f;  // in card units
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const float v = cover.m[4 * row + column];
      if (!(std::fabs(row == column ? std::fabs(v) - 1.0f : v) <= kTolerance)) return false;
    }
  return std::fabs(cover.m[12]) <= kTolerance && std::fabs(cover.m[14]) <= kTolerance &&
         std::fabs(cover.m[13] - static_cast<float>(side) * 2.0f * c) <= kTolerance;
}

// The whole card's rim alone, for a card whose sides are both out of sight.
bool BuildRimMesh(CObject3D& mesh, const CObject3D& whole) {
  int32_t faces = 0;
  for (int i = 0; i < kCardMeshFaces; ++i) faces += CardFaceSide(i) == CardSide::kRim ? 1 : 0;
  if (!mesh.Allocate(kCardMeshVertices - kRimTop, faces)) return false;
  for (int32_t v = kRimTop; v < kCardMeshVertices; ++v) mesh.vertices[RimVertex(v)] = whole.vertices[v];
  int32_t next = 0;
  for (int i = 0; i < kCardMeshFaces; ++i) {
    if (CardFaceSide(i) != CardSide::kRim) continue;
    CFace3D& face = mesh.faces[next++];
    face = whole.faces[i];
    face.SetIndices(RimVertex(face.indices[0]), RimVertex(face.indices[1]), RimVertex(face.indices[2]));
  }
  mesh.LinkFaces();
  return true;
}

}  // namespace

bool BuildCoveredCardMesh(CObject3D& mesh, const CObject3D& whole, float width, float height, float thickness,
                          const CMatrix& cover, float margin, const CVector3& eye) {
  if (whole.vertexCount != kCardMeshVertices || whole.faceCount != kCardMeshFaces) return false;
  const float a = width / 2, b = height / 2, c = thickness / 2;
  // The side the eye looks at, and the cover's face over it.
  const int side = eye.y > 0.0f ? 1 : -1;
  const float sign = static_cast<float>(side);
  if (LiesOnSide(cover, c, side)) return BuildRimMesh(mesh, whole);
  CVector3 face[kCoverChordPoints];
  Flat near[kCoverChordPoints], far[kCoverChordPoints];
  if (!CoverFace(cover, a, b, c, side, face) || !Landings(face, eye, sign * c, near) ||
      !Landings(face, eye, -sign * c, far))
    return false;
  struct SidePieces {
    int side;  // 0: the face side, 1: the back
    std::vector<FlatPolygon> pieces;
  };
  const std::vector<SidePieces> sides = {{side > 0 ? 0 : 1, SightPieces(a, b, InsetEdges(near, margin))}};
  // The rim's triangles whose corners all lie, each at its own depth, where the eye sees the
  // cover's face less the margin are left out: the points seen behind a convex face make a
  // convex set.
  const std::vector<HalfPlane> hidden[2] = {InsetEdges(near, margin), InsetEdges(far, margin)};
  auto rimInSight = [&](const CFace3D& rim) {
    for (const uint32_t corner : rim.indices) {
      const CVector3& p = whole.vertices[corner].position;
      for (const HalfPlane& h : hidden[sign * p.y > 0.0f ? 0 : 1])
        if (h.nx * p.x + h.nz * p.z > h.d) return true;
    }
    return false;
  };
  // The pieces joined edge to edge, and the rim's top edges split where pieces have corners
  // along them: a rim triangle with an edge on the side's outline becomes a fan from its third
  // corner through those points.
  std::vector<FlatPolygon> pieces = sides.front().pieces;
  JoinPieces(pieces);
  std::vector<std::vector<std::array<int32_t, 3>>> pieceTriangles;
  std::vector<Flat> pieceCorners;
  for (FlatPolygon& piece : pieces) {
    pieceCorners.insert(pieceCorners.end(), piece.begin(), piece.end());
    pieceTriangles.push_back(PieceTriangles(piece));
  }
  const float sideY = sides.front().side == 0 ? c : -c;
  struct RimFace {
    const CFace3D* whole;
    int top0 = -1, top1 = -1, other = -1;  // corners of the whole face; top0 < 0: no edge on the outline
    std::vector<Flat> along;                // the pieces' corners along that edge, from top0
  };
  std::vector<RimFace> rim;
  int32_t vertices = kCardMeshVertices - kRimTop, faces = 0;
  for (int i = 0; i < kCardMeshFaces; ++i) {
    if (CardFaceSide(i) != CardSide::kRim || !rimInSight(whole.faces[i])) continue;
    RimFace r{&whole.faces[i], -1, -1, -1, {}};
    for (int k = 0; k < 3; ++k) {
      const int p = k, q = (k + 1) % 3;
      const CVector3& u = whole.vertices[r.whole->indices[p]].position;
      const CVector3& v = whole.vertices[r.whole->indices[q]].position;
      if (u.y != sideY || v.y != sideY) continue;
      r.top0 = p, r.top1 = q, r.other = (k + 2) % 3;
      r.along = CornersAlong({u.x, u.z}, {v.x, v.z}, pieceCorners);
    }
    vertices += static_cast<int32_t>(r.along.size());
    faces += 1 + static_cast<int32_t>(r.along.size());
    rim.push_back(std::move(r));
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    vertices += static_cast<int32_t>(pieces[i].size());
    faces += static_cast<int32_t>(pieceTriangles[i].size());
  }
  if (!mesh.Allocate(vertices, faces)) return false;

  int32_t nextVertex = kCardMeshVertices - kRimTop, nextFace = 0;
  for (int32_t v = kRimTop; v < kCardMeshVertices; ++v) mesh.vertices[RimVertex(v)] = whole.vertices[v];
  for (const RimFace& r : rim) {
    const CFace3D& model = *r.whole;
    int32_t corners[3];
    for (int k = 0; k < 3; ++k) corners[k] = RimVertex(static_cast<int32_t>(model.indices[k]));
    if (r.along.empty()) {
      CFace3D& face = mesh.faces[nextFace++];
      face = model;
      face.SetIndices(corners[0], corners[1], corners[2]);
      continue;
    }
    // The new corners along the edge from top0 to top1, their texture and normal between.
    const CVertex3D& from = whole.vertices[model.indices[r.top0]];
    const CVertex3D& to = whole.vertices[model.indices[r.top1]];
    std::vector<int32_t> chain = {corners[r.top0]};
    for (const Flat& p : r.along) {
      const float ex = to.position.x - from.position.x, ez = to.position.z - from.position.z;
      const float t = ((p.x - from.position.x) * ex + (p.z - from.position.z) * ez) / (ex * ex + ez * ez);
      CVertex3D& v = mesh.vertices[nextVertex];
      v = from;
      v.position.Set(p.x, sideY, p.z);
      v.SetUV(from.uv0.u + t * (to.uv0.u - from.uv0.u), from.uv0.v + t * (to.uv0.v - from.uv0.v));
      CVector3 normal{from.normal.x + t * (to.normal.x - from.normal.x), from.normal.y + t * (to.normal.y - from.normal.y),
                      from.normal.z + t * (to.normal.z - from.normal.z)};
      const float length = std::sqrt(DotProduct(normal, normal));
      if (length > 0.0f) v.normal = CVector3{normal.x / length, normal.y / length, normal.z / length};
      chain.push_back(nextVertex++);
    }
    chain.push_back(corners[r.top1]);
    // Each part keeps the whole face's winding: its corners in the same turn, top0 to top1, other.
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
      int32_t part[3];
      part[r.top0] = chain[k];
      part[r.top1] = chain[k + 1];
      part[r.other] = corners[r.other];
      CFace3D& face = mesh.faces[nextFace++];
      face = model;
      face.SetIndices(part[0], part[1], part[2]);
    }
  }
  for (const SidePieces& s : sides) {
    const float y = s.side == 0 ? c : -c;
    const float mirror = s.side == 0 ? 1.0f : -1.0f;
    const CVertex3D& model = whole.vertices[SideVertex(s.side, 0)];
    const CFace3D& modelFace = whole.faces[s.side == 0 ? 0 : kSideFaces];
    for (size_t i = 0; i < pieces.size(); ++i) {
      const int32_t first = nextVertex;
      for (const Flat& p : pieces[i]) {
        CVertex3D& v = mesh.vertices[nextVertex++];
        v = model;
        v.position.Set(p.x, y, p.z);
        v.SetUV(0.5f + mirror * p.x / width, 0.5f + p.z / height);
      }
      for (const std::array<int32_t, 3>& t : pieceTriangles[i]) {
        CFace3D& face = mesh.faces[nextFace++];
        face = modelFace;
        int32_t corners[3] = {first + t[0], first + t[1], first + t[2]};
        const CVector3& p0 = mesh.vertices[corners[0]].position;
        const CVector3& p1 = mesh.vertices[corners[1]].position;
        const CVector3& p2 = mesh.vertices[corners[2]].position;
        const float inward = (p1.z - p0.z) * (p2.x - p0.x) - (p1.x - p0.x) * (p2.z - p0.z);  // y of (p1-p0) x (p2-p0)
        if (inward * -mirror < 0.0f) std::swap(corners[1], corners[2]);
        face.SetIndices(corners[0], corners[1], corners[2]);
      }
    }
  }
  mesh.LinkFaces();
  return true;
}

bool CoveredCardMeshHolds(float width, float height, float thickness, const CMatrix& cover, float margin,
                          const CVector3& builtFor, const CVector3& eye) {
  const float a = width / 2, b = height / 2, c = thickness / 2;
  const int side = eye.y > 0.0f ? 1 : -1;
  const float s = static_cast<float>(side);
  if (s * eye.y <= c || s * builtFor.y <= c || margin <= kCoverSafety) return false;
  if (LiesOnSide(cover, c, side)) return s * eye.y > 3.0f * c && s * builtFor.y > 3.0f * c;
  CVector3 face[kCoverChordPoints];
  if (!CoverFace(cover, a, b, c, side, face)) return false;
  // The eye sees the cover's face from its front.
  const float coverSide = cover.m[5] * s > 0.0f ? 1.0f : -1.0f;
  const CVector3 coverNormal{coverSide * cover.m[4], coverSide * cover.m[5], coverSide * cover.m[6]};
  if (DotProduct(CVector3{eye.x - face[0].x, eye.y - face[0].y, eye.z - face[0].z}, coverNormal) <= 0.0f) return false;
  // Each point of the cover's face falls, on the card's near and far sides, within the margin
  // (less a safety) of where it fell from the eye the mesh was built for; so at every depth
  // between, where the rim lies.
  const float limit = (margin - kCoverSafety) * (margin - kCoverSafety);
  for (const float y : {s * c, -s * c}) {
    Flat seen[kCoverChordPoints], built[kCoverChordPoints];
    if (!Landings(face, eye, y, seen) || !Landings(face, builtFor, y, built)) return false;
    for (int i = 0; i < kCoverChordPoints; ++i) {
      const float dx = seen[i].x - built[i].x, dz = seen[i].z - built[i].z;
      if (!(dx * dx + dz * dz <= limit)) return false;
    }
  }
  return true;
}
