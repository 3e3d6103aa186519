// A card of a fan under its neighbour: the mesh of what is in sight from an eye far above covers,
// once, every point of its side that the neighbour's face (less the margin) does not lie over,
// and nothing under it; its triangles are wound into the card and textured as the whole card's;
// its rim keeps the whole rim's triangles that reach past the cover, split where the side's
// pieces have corners along them. And from any eye, the mesh cut for it, and for the eyes near
// it that it holds for, leaves out only what is hidden behind the neighbour's face on the way
// from the eye, at the card's near and far sides. A card of a pile under the next one is its
// rim alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "client/table/card.h"
#include "client/table/card_mesh.h"
#include "client/table/container.h"

namespace {

constexpr float kWidth = 55, kHeight = 85, kThickness = 0.5f, kMargin = 3.0f;
constexpr float kA = kWidth / 2, kB = kHeight / 2, kC = kThickness / 2;

struct Flat {
  float x, z;
};

// The cover's face over the side (+1 face, -1 back), its corners cut along their chords, in the
// covered card's frame: the ends of its straight edges in order around.
std::vector<CVector3> CoverChords(const CMatrix& pose, int side) {
  const float coverSide = pose.m[5] * side > 0 ? 1.0f : -1.0f;
  const Flat ends[8] = {{-kA, -0.85f * kB}, {-0.85f * kA, -kB}, {0.85f * kA, -kB}, {kA, -0.85f * kB},
                        {kA, 0.85f * kB},   {0.85f * kA, kB},   {-0.85f * kA, kB}, {-kA, 0.85f * kB}};
  std::vector<CVector3> out;
  for (const Flat& e : ends) {
    const CVector3 local{e.x, coverSide * kC, e.z};
    CVector3 p;
    TransformPoint(&p, &local, &pose);
    out.push_back(p);
  }
  return out;
}

// The signed distance from the point to the polygon's edges seen along the card's normal: the
// least over the edges, positive inside.
float DepthInside(const std::vector<CVector3>& polygon, float x, float z) {
  float area = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const CVector3& p = polygon[i];
    const CVector3& q = polygon[(i + 1) % polygon.size()];
    area += p.x * q.z - q.x * p.z;
  }
  float least = 1e9f;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const CVector3& p = polygon[i];
    const CVector3& q = polygon[(i + 1) % polygon.size()];
    const float ex = q.x - p.x, ez = q.z - p.z, length = std::hypot(ex, ez);
    const float cross = (ex * (z - p.z) - ez * (x - p.x)) / length;
    least = std::fmin(least, area > 0 ? cross : -cross);
  }
  return least;
}

// The card's outline as its mesh samples it: each corner a quarter ellipse through 0, 30, 60
// and 90 degrees, in order around.
std::vector<CVector3> CardOutline() {
  const float signX[4] = {-1, 1, 1, -1}, signZ[4] = {-1, -1, 1, 1};
  std::vector<CVector3> outline;
  for (int k = 0; k < 4; ++k)
    for (int n = 0; n < 4; ++n) {
      const float angle = static_cast<float>(k % 2 == 0 ? n : 3 - n) * 3.14159265f / 6;
      outline.push_back(CVector3{signX[k] * (0.85f * kA + 0.15f * kA * std::cos(angle)), 0,
                                 signZ[k] * (0.85f * kB + 0.15f * kB * std::sin(angle))});
    }
  return outline;
}

// How far (x, z) lies inside the card's outline; negative outside.
float DepthInCard(float x, float z) {
  static const std::vector<CVector3> outline = CardOutline();
  return DepthInside(outline, x, z);
}

bool InTriangle(const CVector3& a, const CVector3& b, const CVector3& c, float x, float z) {
  auto edge = [&](const CVector3& p, const CVector3& q) { return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x); };
  const float e0 = edge(a, b), e1 = edge(b, c), e2 = edge(c, a);
  return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
}

CVector3 Minus(const CVector3& p, const CVector3& q) { return CVector3{p.x - q.x, p.y - q.y, p.z - q.z}; }
CVector3 FaceNormal(const CObject3D& mesh, const CFace3D& face) {
  const CVector3& a = mesh.vertices[face.indices[0]].position;
  return CrossProduct(Minus(mesh.vertices[face.indices[1]].position, a), Minus(mesh.vertices[face.indices[2]].position, a));
}
float FaceArea(const CObject3D& mesh, const CFace3D& face) {
  const CVector3 n = FaceNormal(mesh, face);
  return 0.5f * std::sqrt(DotProduct(n, n));
}

// Whether the mesh's face lies in the whole card's face, wound the same way: its corners on that
// triangle's plane, inside its edges.
bool PartOf(const CObject3D& mesh, const CFace3D& part, const CObject3D& whole, const CFace3D& full) {
  const CVector3 n = FaceNormal(whole, full);
  const float length = std::sqrt(DotProduct(n, n));
  if (!(DotProduct(FaceNormal(mesh, part), n) > 0)) return false;
  for (const uint32_t corner : part.indices) {
    const CVector3& p = mesh.vertices[corner].position;
    if (std::fabs(DotProduct(Minus(p, whole.vertices[full.indices[0]].position), n)) > 1e-4f * length) return false;
    for (int k = 0; k < 3; ++k) {
      const CVector3& u = whole.vertices[full.indices[k]].position;
      const CVector3& v = whole.vertices[full.indices[(k + 1) % 3]].position;
      if (DotProduct(CrossProduct(Minus(v, u), Minus(p, u)), n) < -1e-4f * length * length) return false;
    }
  }
  return true;
}

// The area of the mesh's rim faces that lie in the whole card's rim face: all of it when the
// mesh keeps that face, split or not.
float RimPartsArea(const CObject3D& mesh, const CObject3D& whole, const CFace3D& full) {
  float area = 0;
  for (int g = 0; g < mesh.faceCount; ++g)
    if (mesh.faces[g].texture == 33 && PartOf(mesh, mesh.faces[g], whole, full)) area += FaceArea(mesh, mesh.faces[g]);
  return area;
}

class CoveredCard : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    CCard::SetCardSize(55, 85);
    cover = CHand::CoverInFan(GetParam(), CHand::FanStep(10));
    ASSERT_TRUE(BuildCardMesh(whole, kWidth, kHeight, kThickness));
    SetCardMeshTextures(whole, 11, 22, 33);
    // Seen from far straight above, the cover hides what lies straight under it.
    ASSERT_TRUE(BuildCoveredCardMesh(covered, whole, kWidth, kHeight, kThickness, cover.pose, kMargin, FarAbove()));
  }
  void TearDown() override {
    whole.Clear();
    covered.Clear();
  }
  // The side a fan's card shows upwards: the face of a face-up card, the back of another.
  int UpSide() const { return GetParam() ? 1 : -1; }
  CVector3 FarAbove() const { return CVector3{0, UpSide() * 1e5f, 0}; }

  CContainer::CardCover cover;
  CObject3D whole, covered;
};

TEST_P(CoveredCard, ItsSideCoversOnceWhatTheCoverLeavesInSightAndNothingUnderIt) {
  const int side = UpSide();
  const std::vector<CVector3> chords = CoverChords(cover.pose, side);
  for (const CVector3& p : chords) ASSERT_GT(side * p.y, kC) << "the cover lies over the side facing up";
  int inSight = 0, underCover = 0;
  for (float x = -kA + 0.13f; x < kA; x += 0.5f)
    for (float z = -kB + 0.11f; z < kB; z += 0.5f) {
      if (DepthInCard(x, z) < 0.02f) continue;
      const float under = DepthInside(chords, x, z) - kMargin;
      if (std::fabs(under) < 0.02f) continue;
      int hits = 0;
      for (int f = 0; f < covered.faceCount; ++f) {
        const CFace3D& face = covered.faces[f];
        const CVector3& a = covered.vertices[face.indices[0]].position;
        if (std::fabs(a.y - side * kC) > 1e-6f) continue;
        hits += InTriangle(a, covered.vertices[face.indices[1]].position, covered.vertices[face.indices[2]].position, x, z);
      }
      EXPECT_EQ(hits, under > 0 ? 0 : 1) << x << ", " << z;
      (under > 0 ? underCover : inSight)++;
    }
  // The cover hides most of the card; a strip and the corners that pass its outline stay.
  EXPECT_GT(underCover, 2 * inSight);
  EXPECT_GT(inSight, 1000);
}

TEST_P(CoveredCard, ItsFacesAreWoundIntoTheCardTexturedAsTheWholeCardsAndItsRimKeepsWhatReachesPastTheCover) {
  const int side = UpSide();
  // The whole rim's triangles that reach past the cover less the margin, in order.
  const std::vector<CVector3> chords = CoverChords(cover.pose, side);
  std::vector<const CFace3D*> kept;
  for (int f = 0; f < whole.faceCount; ++f) {
    if (CardFaceSide(f) != CardSide::kRim) continue;
    bool reaches = false;
    for (const uint32_t corner : whole.faces[f].indices) {
      const CVector3& p = whole.vertices[corner].position;
      reaches = reaches || DepthInside(chords, p.x, p.z) < kMargin;
    }
    if (reaches) kept.push_back(&whole.faces[f]);
  }
  EXPECT_LT(kept.size(), 32u);
  EXPECT_GT(kept.size(), 0u);
  size_t sideFaces = 0, rimFaces = 0;
  for (int f = 0; f < covered.faceCount; ++f) {
    const CFace3D& face = covered.faces[f];
    const CVector3& a = covered.vertices[face.indices[0]].position;
    const CVector3& b = covered.vertices[face.indices[1]].position;
    const CVector3& c = covered.vertices[face.indices[2]].position;
    EXPECT_EQ(face.material, 2);
    EXPECT_EQ(face.corners[2], &covered.vertices[face.indices[2]]);
    if (a.y == b.y && b.y == c.y) {
      ++sideFaces;
      ASSERT_FLOAT_EQ(a.y, side * kC) << "only the side facing up is cut";
      const float y = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
      EXPECT_LT(y * side, 0.0f) << "face " << f << " into the card";
      EXPECT_EQ(face.texture, side > 0 ? 11 : 22);
      for (int k = 0; k < 3; ++k) {
        const CVertex3D& v = covered.vertices[face.indices[k]];
        EXPECT_NEAR(v.uv0.u, 0.5f + side * v.position.x / kWidth, 1e-6f);
        EXPECT_NEAR(v.uv0.v, 0.5f + v.position.z / kHeight, 1e-6f);
        EXPECT_EQ(v.normal.y, whole.vertices[side > 0 ? 0 : 20].normal.y);
      }
    } else {
      EXPECT_EQ(face.texture, 33);
      int wholes = 0;
      for (const CFace3D* full : kept) wholes += PartOf(covered, face, whole, *full);
      EXPECT_EQ(wholes, 1) << "rim face " << f << " lies in one kept face of the whole rim";
      ++rimFaces;
    }
  }
  // The kept faces whole, split where the side's pieces have corners along their top edge.
  for (const CFace3D* full : kept)
    EXPECT_NEAR(RimPartsArea(covered, whole, *full), FaceArea(whole, *full), 1e-3f * FaceArea(whole, *full));
  EXPECT_GE(rimFaces, kept.size());
  EXPECT_GT(sideFaces, 0u);
  EXPECT_LT(sideFaces, 30u);
}

// From each of these eyes that it holds for, the mesh cut for it, and for an eye a little aside when it holds
// there, leaves out only what is hidden behind the cover's face: the ray from the eye to each
// point of the side that no side triangle covers, and to each corner and middle of a rim
// triangle left out, crosses the cover's face, inside its outline, before the card.
TEST_P(CoveredCard, ItIsDrawnOnlyWhenTheCoverHidesWhatItLeavesOut) {
  const int side = UpSide();
  const std::vector<CVector3> chords = CoverChords(cover.pose, side);
  // The cover's plane in the card's frame: a point and its normal towards the side facing up.
  const CVector3 origin = chords[0];
  const float coverSide = cover.pose.m[5] * side > 0 ? 1.0f : -1.0f;
  const CVector3 normal{coverSide * cover.pose.m[4], coverSide * cover.pose.m[5], coverSide * cover.pose.m[6]};
  CMatrix toCover;
  toCover.Invert(cover.pose);
  auto hidden = [&](const CVector3& eye, const CVector3& target) {
    const CVector3 ray{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    const float t =
        DotProduct(CVector3{origin.x - eye.x, origin.y - eye.y, origin.z - eye.z}, normal) / DotProduct(ray, normal);
    if (!(t > 0.0f && t < 1.0f)) return false;
    const CVector3 hit{eye.x + t * ray.x, eye.y + t * ray.y, eye.z + t * ray.z};
    CVector3 local;
    TransformPoint(&local, &hit, &toCover);
    return DepthInCard(local.x, local.z) > 0.0f;
  };
  // Whether the mesh keeps the whole rim's triangle, split or not.
  auto kept = [](const CObject3D& mesh, const CObject3D& whole, const CFace3D& rim) {
    return RimPartsArea(mesh, whole, rim) > 0.5f * FaceArea(whole, rim);
  };
  for (const float margin : {0.5f, kMargin}) {
    int held = 0, refused = 0, aside = 0;
    for (float distance : {150.0f, 600.0f, 2000.0f})
      for (float pitch = 0.0f; pitch < 2.0f; pitch += 0.1f)
        for (float yaw = 0.0f; yaw < 6.28f; yaw += 0.7f) {
          const CVector3 eye{distance * std::sin(pitch) * std::sin(yaw), side * distance * std::cos(pitch),
                             distance * std::sin(pitch) * std::cos(yaw) - 20.0f};
          if (!CoveredCardMeshHolds(kWidth, kHeight, kThickness, cover.pose, margin, eye, eye)) {
            ++refused;
            continue;
          }
          ++held;
          CObject3D mesh;
          ASSERT_TRUE(BuildCoveredCardMesh(mesh, whole, kWidth, kHeight, kThickness, cover.pose, margin, eye));
          std::vector<CVector3> viewers{eye};
          const CVector3 nearby{eye.x + 2.0f, eye.y, eye.z - 1.5f};
          if (CoveredCardMeshHolds(kWidth, kHeight, kThickness, cover.pose, margin, eye, nearby)) {
            viewers.push_back(nearby);
            ++aside;
          }
          for (const CVector3& viewer : viewers) {
            for (float x = -kA; x <= kA; x += 1.5f)
              for (float z = -kB; z <= kB; z += 1.5f) {
                if (DepthInCard(x, z) < 0.02f) continue;
                int hits = 0;
                for (int f = 0; f < mesh.faceCount; ++f) {
                  const CFace3D& face = mesh.faces[f];
                  const CVector3& a = mesh.vertices[face.indices[0]].position;
                  if (face.texture == 33 || std::fabs(a.y - side * kC) > 1e-6f) continue;
                  hits += InTriangle(a, mesh.vertices[face.indices[1]].position,
                                     mesh.vertices[face.indices[2]].position, x, z);
                }
                if (hits == 0) {
                  EXPECT_TRUE(hidden(viewer, CVector3{x, side * kC, z}))
                      << "eye " << viewer.x << ", " << viewer.y << ", " << viewer.z << " sees " << x << ", " << z;
                }
              }
            for (int f = 0; f < whole.faceCount; ++f) {
              if (CardFaceSide(f) != CardSide::kRim || kept(mesh, whole, whole.faces[f])) continue;
              CVector3 middle{0, 0, 0};
              for (const uint32_t corner : whole.faces[f].indices) {
                const CVector3& p = whole.vertices[corner].position;
                EXPECT_TRUE(hidden(viewer, p)) << "rim corner " << p.x << ", " << p.y << ", " << p.z;
                middle = CVector3{middle.x + p.x / 3, middle.y + p.y / 3, middle.z + p.z / 3};
              }
              EXPECT_TRUE(hidden(viewer, middle)) << "rim face " << f;
            }
          }
          mesh.Clear();
        }
    // Cut for the eye, it holds from above, grazing the card included; from the card's level or
    // below it, it does not.
    EXPECT_GT(held, 300) << margin;
    EXPECT_GT(refused, 50) << margin;
    EXPECT_GT(aside, 100) << margin;
    const CVector3 above{0, side * 800.0f, 0}, grazing{900, side * 20.0f, 0}, level{900, side * 0.1f, 0},
        below{0, -side * 800.0f, 0};
    EXPECT_TRUE(CoveredCardMeshHolds(kWidth, kHeight, kThickness, cover.pose, margin, above, above));
    EXPECT_TRUE(CoveredCardMeshHolds(kWidth, kHeight, kThickness, cover.pose, margin, grazing, grazing));
    EXPECT_FALSE(CoveredCardMeshHolds(kWidth, kHeight, kThickness, cover.pose, margin, level, level));
    EXPECT_FALSE(CoveredCardMeshHolds(kWidth, kHeight, kThickness, cover.pose, margin, below, below));
    // Cut for an eye far above, the mesh no longer holds once the eye has moved far aside.
    EXPECT_FALSE(CoveredCardMeshHolds(kWidth, kHeight, kThickness, cover.pose, margin, FarAbove(),
                                      CVector3{600, side * 300.0f, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(FaceDownAndFaceUp, CoveredCard, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "FaceUp" : "FaceDown"; });

// The faces of the mesh by their texture: the card's face, its back, its rim.
struct FaceCounts {
  int face = 0, back = 0, rim = 0;
};
FaceCounts CountFaces(const CObject3D& mesh) {
  FaceCounts counts;
  for (int f = 0; f < mesh.faceCount; ++f) {
    counts.face += mesh.faces[f].texture == 11;
    counts.back += mesh.faces[f].texture == 22;
    counts.rim += mesh.faces[f].texture == 33;
  }
  return counts;
}

// The next card of a pile lies flat on the card, square and touching: from every eye beyond it
// the card is its whole rim alone; from an eye between the two cards' far sides, or under the
// pile, that does not hold, and a cover lifted off the card or turned on it leaves side faces.
TEST_P(CoveredCard, UnderThePilesNextCardItIsItsWholeRimAlone) {
  const int faceUp = GetParam();
  const float up = faceUp ? 1.0f : -1.0f;  // the card's frame's side that faces up
  const CContainer::CardCover pile = CReserve::CoverInPile(faceUp);
  EXPECT_EQ(pile.step, 1);
  int rimFaces = 0;
  for (int f = 0; f < kCardMeshFaces; ++f) rimFaces += CardFaceSide(f) == CardSide::kRim;
  const CVector3 beyond[] = {{10, up * 600, -300}, {-400, up * 40, 200}, {0, up * 1.0f, 0}};
  for (const CVector3& eye : beyond) {
    SCOPED_TRACE(eye.y);
    ASSERT_TRUE(CoveredCardMeshHolds(kWidth, kHeight, kThickness, pile.pose, kMargin, eye, eye));
    EXPECT_TRUE(CoveredCardMeshHolds(kWidth, kHeight, kThickness, pile.pose, kMargin, beyond[0], eye));
    CObject3D mesh;
    ASSERT_TRUE(BuildCoveredCardMesh(mesh, whole, kWidth, kHeight, kThickness, pile.pose, kMargin, eye));
    const FaceCounts counts = CountFaces(mesh);
    EXPECT_EQ(counts.face + counts.back, 0);
    EXPECT_EQ(counts.rim, rimFaces);
    EXPECT_TRUE(mesh.IndicesValid());
    mesh.Clear();
  }
  for (const CVector3& eye : {CVector3{0, up * 0.5f, 0}, CVector3{0, -up * 600, 0}})
    EXPECT_FALSE(CoveredCardMeshHolds(kWidth, kHeight, kThickness, pile.pose, kMargin, eye, eye)) << eye.y;

  CMatrix lifted = pile.pose, turned;
  lifted.m[13] += up * 0.2f;
  CMatrix turn;
  turn.SetIdentity();
  turn.RotateXYZ(0.0f, 0.01f, 0.0f);
  MatrixMultiply(&turned, &turn, &pile.pose);
  for (const CMatrix& cover : {lifted, turned}) {
    CObject3D mesh;
    ASSERT_TRUE(BuildCoveredCardMesh(mesh, whole, kWidth, kHeight, kThickness, cover, kMargin, beyond[0]));
    const FaceCounts counts = CountFaces(mesh);
    EXPECT_GT(counts.face + counts.back, 0);
    mesh.Clear();
  }
}

}  // namespace
