#include "client/logo/logo_extrusion.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kPi = 3.1415927f;
// A mean direction shorter than this is a hairpin.
constexpr float kHairpinLength = 1e-6f;
constexpr int kCapRings = 3;
constexpr int32_t kFirstMaterial = 0, kSixthOnMaterial = 2, kMaxMaterial = 2;
constexpr int kOpenWithFirstMaterial = 5;

CVector3 Sub(CVector3 a, CVector3 b) { return CVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
CVector3 Add(CVector3 a, CVector3 b) { return CVector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
CVector3 Normalised(CVector3 v) {
  v.Normalize();
  return v;
}

void FrameFromDirection(CMatrix* out, CVector3 d, CVector3 centre) {
  const CVector3 side = Normalised(CVector3{-d.y, d.x, 0.0f});
  out->SetIdentity();
  float* m = out->m;
  m[0] = side.x, m[1] = side.y, m[2] = side.z;
  m[4] = 0.0f, m[5] = 0.0f, m[6] = 1.0f;
  m[8] = d.x, m[9] = d.y, m[10] = d.z;
  out->Translate(centre.x, centre.y, centre.z);
}

// How one cleaned contour is swept: skipped, open or closed, with its points left to sweep.
enum class Sweep { kSkip, kOpen, kClosed };

Sweep SweepOf(const LogoContour& cleaned, size_t* points) {
  const size_t n = cleaned.points.size();
  if (n == 0) return Sweep::kSkip;
  if (cleaned.closed) {
    *points = n - 1;  // without the copy of the first point
    return *points >= 3 ? Sweep::kClosed : Sweep::kSkip;
  }
  *points = n;
  return n >= 2 ? Sweep::kOpen : Sweep::kSkip;
}

LogoMeshCounts CountOf(Sweep sweep, size_t m, int segments) {
  const int64_t n = segments, rings = static_cast<int64_t>(m);
  if (sweep == Sweep::kOpen) return {n * (rings + 2 * kCapRings) + 2, 2 * n * (rings + 2 * kCapRings)};
  if (sweep == Sweep::kClosed) return {n * rings, 2 * n * rings};
  return {};
}

LogoContourList Cleaned(const LogoContourList& contours) {
  LogoContourList copy = contours;
  for (LogoContour& contour : copy) CleanContour(&contour);
  return copy;
}

// Writes vertices and faces into a mesh allocated at the counted size.
class TubeWriter {
 public:
  TubeWriter(CObject3D* mesh, int segments) : mesh_(mesh), n_(segments) {}

  void SetMaterial(int32_t material) { material_ = material; }

  // Writes a ring; its index is returned.
  int32_t Ring(const CMatrix& frame, float radius) {
    const int32_t first = vertexCount_;
    for (int j = 0; j < n_; ++j) {
      const float theta = static_cast<float>(j) * 2.0f * kPi / static_cast<float>(n_);
      const CVector3 local{radius * std::cos(theta), radius * std::sin(theta), 0.0f};
      CVector3 p;
      TransformPoint(&p, &local, &frame);
      Vertex(p);
    }
    return first;
  }
  int32_t Vertex(CVector3 p) {
    mesh_->vertices[vertexCount_].position = p;
    return vertexCount_++;
  }
  // The faces between ring `previous` and the ring written next (at the current vertex count).
  void JoinToNext(int32_t previous) { Join(previous, vertexCount_); }
  void Join(int32_t p, int32_t q) {
    for (int j = 0; j < n_; ++j) {
      const int k = (j + 1) % n_;
      Face(p + j, q + j, q + k);
      Face(p + j, q + k, p + k);
    }
  }
  // Fan from the tip to the ring written next.
  void FanToNext(int32_t tip) {
    for (int j = 0; j < n_; ++j) Face(tip, vertexCount_ + j, vertexCount_ + (j + 1) % n_);
  }
  // Fan from a written ring to a tip, facing the other way.
  void FanFrom(int32_t ring, int32_t tip) {
    for (int j = 0; j < n_; ++j) Face(tip, ring + (j + 1) % n_, ring + j);
  }
  int32_t vertexCount() const { return vertexCount_; }
  int32_t faceCount() const { return faceCount_; }

 private:
  void Face(int32_t a, int32_t b, int32_t c) {
    CFace3D& face = mesh_->faces[faceCount_++];
    face.SetIndices(static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c));
    face.material = material_;
  }

  CObject3D* mesh_;
  int n_;
  int32_t material_ = 0;
  int32_t vertexCount_ = 0;
  int32_t faceCount_ = 0;
};

void SweepOpen(TubeWriter& out, const std::vector<CVector3>& p, size_t m, float w) {
  CMatrix frame;
  const CVector3 d0 = Normalised(Sub(p[1], p[0]));
  int32_t previous = -1;
  for (int k = kCapRings; k >= 1; --k) {
    const float a = static_cast<float>(k) * kPi / 8.0f;
    const CVector3 centre = Sub(p[0], (w * std::sin(a)) * d0);
    SegmentFrame(&frame, p[0], p[1], centre);
    if (k == kCapRings) out.FanToNext(out.Vertex(centre));
    else out.JoinToNext(previous);
    previous = out.Ring(frame, w * std::cos(a));
  }
  SegmentFrame(&frame, p[0], p[1], p[0]);
  out.JoinToNext(previous);
  previous = out.Ring(frame, w);
  for (size_t i = 1; i + 1 < m; ++i) {
    JointFrame(&frame, p[i - 1], p[i], p[i + 1]);
    out.JoinToNext(previous);
    previous = out.Ring(frame, w);
  }
  const CVector3 last = p[m - 1], beforeLast = p[m - 2];
  SegmentFrame(&frame, beforeLast, last, last);
  out.JoinToNext(previous);
  previous = out.Ring(frame, w);
  const CVector3 d1 = Normalised(Sub(last, beforeLast));
  for (int k = 1; k <= kCapRings; ++k) {
    const float a = static_cast<float>(k) * kPi / 8.0f;
    SegmentFrame(&frame, beforeLast, last, Add(last, (w * std::sin(a)) * d1));
    out.JoinToNext(previous);
    previous = out.Ring(frame, w * std::cos(a));
  }
  out.FanFrom(previous, out.Vertex(Add(last, w * d1)));
}

void SweepClosed(TubeWriter& out, const std::vector<CVector3>& p, size_t m, float radius) {
  CMatrix frame;
  int32_t first = -1, previous = -1;
  for (size_t i = 0; i < m; ++i) {
    JointFrame(&frame, p[(i + m - 1) % m], p[i], p[(i + 1) % m]);
    if (i > 0) out.JoinToNext(previous);
    previous = out.Ring(frame, radius);
    if (i == 0) first = previous;
  }
  out.Join(previous, first);
}

}  // namespace

void SegmentFrame(CMatrix* out, CVector3 a, CVector3 b, CVector3 c) {
  FrameFromDirection(out, Normalised(Sub(b, a)), c);
}

void JointFrame(CMatrix* out, CVector3 p, CVector3 q, CVector3 r) {
  const CVector3 in = Normalised(Sub(q, p));
  const CVector3 mean = 0.5f * Add(in, Normalised(Sub(r, q)));
  FrameFromDirection(out, mean.Length() < kHairpinLength ? in : Normalised(mean), q);
}

LogoMeshCounts CountLogoMesh(const LogoContourList& contours, int segments) {
  LogoMeshCounts total;
  for (const LogoContour& contour : Cleaned(contours)) {
    size_t m = 0;
    const Sweep sweep = SweepOf(contour, &m);
    const LogoMeshCounts one = CountOf(sweep, m, segments);
    total.vertices += one.vertices;
    total.faces += one.faces;
  }
  return total;
}

CObject3D* ExtrudeContours(const LogoContourList& contours, int segments, float width) {
  if (segments < 3) {
    std::fprintf(stderr, "logo: rings of %d vertices cannot make a tube\n", segments);
    return nullptr;
  }
  const LogoContourList cleaned = Cleaned(contours);
  const LogoMeshCounts counts = CountLogoMesh(contours, segments);
  if (counts.vertices > kLogoMeshBudget || counts.faces > kLogoMeshBudget) {
    std::fprintf(stderr, "logo: the outline needs %lld vertices and %lld faces, more than %d; no logo mesh\n",
                 static_cast<long long>(counts.vertices), static_cast<long long>(counts.faces), kLogoMeshBudget);
    return nullptr;
  }
  CObject3D* mesh = new CObject3D;
  if (!mesh->Allocate(static_cast<int32_t>(counts.vertices), static_cast<int32_t>(counts.faces))) {
    std::fprintf(stderr, "logo: no memory for the logo mesh\n");
    delete mesh;
    return nullptr;
  }
  TubeWriter out(mesh, segments);
  int number = 0, closedNumber = 0;
  for (const LogoContour& contour : cleaned) {
    ++number;
    if (contour.closed) ++closedNumber;
    size_t m = 0;
    const Sweep sweep = SweepOf(contour, &m);
    if (sweep == Sweep::kSkip) {
      std::fprintf(stderr, "logo: contour %d has too few points and is left out\n", number);
    } else if (sweep == Sweep::kOpen) {
      out.SetMaterial(number <= kOpenWithFirstMaterial ? kFirstMaterial : kSixthOnMaterial);
      SweepOpen(out, contour.points, m, width);
    } else {
      out.SetMaterial(closedNumber < kMaxMaterial ? closedNumber : kMaxMaterial);
      SweepClosed(out, contour.points, m, (closedNumber == 1 ? 0.5f : 0.7f) * width);
    }
  }
  mesh->vertexCount = out.vertexCount();
  mesh->faceCount = out.faceCount();
  mesh->LinkFaces();
  mesh->ComputeNormals(-1);
  return mesh;
}
