// The card table's geometry and its chunked file.
//
// The outline of the top is a rounded square. Every sample of it is a point of a smaller
// "core" square plus a direction, so that the outline grown outwards by s is core + (R + s) * dir:
// the rail's profile and the apron follow it, and the felt fills the square around it.
//
// The engine's face normal is (C - A) x (B - A); every triangle is put in that order against the
// outward direction it is given, and hard edges get vertices of their own (the normals are smoothed
// over shared vertices only).
#include "tools/mkmodel/table_model.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCornerRadius = 90.0f;
constexpr int kCornerSegments = 12;
constexpr int kEdgeSamples = 6;  // samples strictly inside each straight edge
constexpr float kApronBottomY = 195.0f;
constexpr float kLegBottomY = 0.0f;

enum Material { kFelt = 0, kRail = 1, kWood = 2 };
enum Group { kGroupFelt = 0, kGroupRail = 1, kGroupApron = 2, kGroupLegs = 3 };

struct Vec3 {
  float x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct OutlineSample {
  float coreX, coreZ;  // relative to the table's centre
  float dirX, dirZ;    // outward, unit length
};

std::vector<OutlineSample> Outline() {
  const float h = kFeltHalfSize - kCornerRadius;
  const float corners[4][2] = {{h, h}, {-h, h}, {-h, -h}, {h, -h}};
  std::vector<OutlineSample> samples;
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i <= kCornerSegments; ++i) {
      const float a = (k + static_cast<float>(i) / kCornerSegments) * kPi * 0.5f;
      samples.push_back({corners[k][0], corners[k][1], std::cos(a), std::sin(a)});
    }
    const float* from = corners[k];
    const float* to = corners[(k + 1) % 4];
    const float a = (k + 1) * kPi * 0.5f;
    for (int i = 1; i <= kEdgeSamples; ++i) {
      const float t = static_cast<float>(i) / (kEdgeSamples + 1);
      samples.push_back({from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, std::cos(a), std::sin(a)});
    }
  }
  return samples;
}

class MeshBuilder {
 public:
  MeshBuilder(std::vector<ModelVertex>& vertices, std::vector<ModelFace>& faces) : vertices_(vertices), faces_(faces) {}

  uint32_t Vertex(Vec3 p, float u, float v) {
    vertices_.push_back({p.x, p.y, p.z, u, v});
    return static_cast<uint32_t>(vertices_.size() - 1);
  }

  // Orders the corners so that the engine's normal points along `outward`.
  void Triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward, uint32_t material, uint32_t group) {
    const Vec3 n = Cross(Position(c) - Position(a), Position(b) - Position(a));
    if (Dot(n, outward) < 0) std::swap(b, c);
    faces_.push_back({a, b, c, group, material});
  }

  // Quad a-b-c-d around its edge; the outward direction is taken from its own corners' cross
  // product turned towards `outwardHint`.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outwardHint, uint32_t material, uint32_t group) {
    Triangle(a, b, c, outwardHint, material, group);
    Triangle(a, c, d, outwardHint, material, group);
  }

  Vec3 Position(uint32_t i) const {
    const ModelVertex& v = vertices_[i];
    return {v.x, v.y, v.z};
  }

 private:
  std::vector<ModelVertex>& vertices_;
  std::vector<ModelFace>& faces_;
};

Vec3 OutlinePoint(const OutlineSample& s, float grow, float y) {
  const float r = kCornerRadius + grow;
  return {kTableCentreX + s.coreX + r * s.dirX, y, kTableCentreZ + s.coreZ + r * s.dirZ};
}

// Arc length along the outline grown by `grow`, one entry per sample plus the closing one.
std::vector<float> OutlineLengths(const std::vector<OutlineSample>& outline, float grow) {
  std::vector<float> lengths(outline.size() + 1, 0.0f);
  for (size_t i = 0; i < outline.size(); ++i) {
    const Vec3 d = OutlinePoint(outline[(i + 1) % outline.size()], grow, 0) - OutlinePoint(outline[i], grow, 0);
    lengths[i + 1] = lengths[i] + std::sqrt(Dot(d, d));
  }
  return lengths;
}

// Planar mapping of the felt: one texture repeat per 200 units; v counts from the image's top.
// The felt is flat and evenly lit, so it is drawn as the square around its rounded outline in
// two triangles: the square's corners lie under the rail, which stands over them wherever an eye
// above the table looks, and the one edge inside costs the rasterizer a row of blocks shaded
// twice where dozens of thin triangles along the corners' arcs cost a row each.
void AddFelt(MeshBuilder& b) {
  const float x0 = kTableCentreX - kFeltHalfSize, z0 = kTableCentreZ - kFeltHalfSize;
  auto felt = [&](float x, float z) { return b.Vertex({x, kTableTopY, z}, (x - x0) / 200.0f, 1.0f - (z - z0) / 200.0f); };
  const float x1 = kTableCentreX + kFeltHalfSize, z1 = kTableCentreZ + kFeltHalfSize;
  const uint32_t corners[4] = {felt(x0, z0), felt(x1, z0), felt(x1, z1), felt(x0, z1)};
  b.Quad(corners[0], corners[1], corners[2], corners[3], {0, 1, 0}, kFelt, kGroupFelt);
}

// A band swept along the outline through the profile points (grow, y); smooth over the band.
// The outward hint of each quad is the profile's normal there, turned to the outline's direction.
void AddSweep(MeshBuilder& b, const std::vector<OutlineSample>& outline, const std::vector<Vec3>& profile,
              float uScale, float vScale, uint32_t material, uint32_t group) {
  const std::vector<float> along = OutlineLengths(outline, profile[profile.size() / 2].x);
  std::vector<float> across(profile.size(), 0.0f);
  for (size_t k = 1; k < profile.size(); ++k) {
    const Vec3 d = profile[k] - profile[k - 1];
    across[k] = across[k - 1] + std::sqrt(Dot(d, d));
  }
  const size_t n = outline.size();
  std::vector<std::vector<uint32_t>> grid(n + 1, std::vector<uint32_t>(profile.size()));
  for (size_t i = 0; i <= n; ++i)
    for (size_t k = 0; k < profile.size(); ++k)
      grid[i][k] = b.Vertex(OutlinePoint(outline[i % n], profile[k].x, profile[k].y), along[i] / uScale,
                            1.0f - across[k] / vScale);
  for (size_t i = 0; i < n; ++i) {
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
      // Profile normal in (grow, y): the segment, which runs from the felt outwards over the
      // rail, turned by 90 degrees away from the table's inside.
      const Vec3 seg = profile[k + 1] - profile[k];
      const float ng = -seg.y, ny = seg.x;
      const OutlineSample& s = outline[i];
      const Vec3 hint = {ng * s.dirX, ny, ng * s.dirZ};
      b.Quad(grid[i][k], grid[i][k + 1], grid[i + 1][k + 1], grid[i + 1][k], hint, material, group);
    }
  }
}

void AddUnderside(MeshBuilder& b, const std::vector<OutlineSample>& outline, float grow) {
  const Vec3 down = {0, -1, 0};
  auto under = [&](Vec3 p) { return b.Vertex(p, (p.x - kTableCentreX) / 256.0f, (p.z - kTableCentreZ) / 256.0f); };
  const uint32_t centre = under({kTableCentreX, kApronBottomY, kTableCentreZ});
  const size_t n = outline.size();
  std::vector<uint32_t> ring(n);
  for (size_t i = 0; i < n; ++i) ring[i] = under(OutlinePoint(outline[i], grow, kApronBottomY));
  for (size_t i = 0; i < n; ++i) b.Triangle(centre, ring[i], ring[(i + 1) % n], down, kWood, kGroupApron);
}

// A tapered square leg: four sides with vertices of their own and a foot.
void AddLeg(MeshBuilder& b, float cx, float cz) {
  const float top = 30.0f, bottom = 20.0f;
  const float sx[4] = {1, -1, -1, 1}, sz[4] = {1, 1, -1, -1};
  Vec3 upper[4], lower[4];
  for (int k = 0; k < 4; ++k) {
    upper[k] = {cx + sx[k] * top, kApronBottomY, cz + sz[k] * top};
    lower[k] = {cx + sx[k] * bottom, kLegBottomY, cz + sz[k] * bottom};
  }
  for (int k = 0; k < 4; ++k) {
    const int m = (k + 1) % 4;
    const Vec3 mid = {(upper[k].x + upper[m].x) * 0.5f - cx, 0, (upper[k].z + upper[m].z) * 0.5f - cz};
    // The grain runs along the leg: u follows the height.
    const uint32_t a = b.Vertex(upper[k], 0.0f, 1.0f), c = b.Vertex(upper[m], 0.0f, 0.75f);
    const uint32_t d = b.Vertex(lower[m], 1.5f, 0.75f), e = b.Vertex(lower[k], 1.5f, 1.0f);
    b.Quad(a, c, d, e, mid, kWood, kGroupLegs);
  }
  uint32_t foot[4];
  for (int k = 0; k < 4; ++k) foot[k] = b.Vertex(lower[k], 0.1f * k, 0.5f);
  b.Quad(foot[0], foot[1], foot[2], foot[3], {0, -1, 0}, kWood, kGroupLegs);
}

ModelMaterialRecord Material(uint32_t id, float r, float g, float bl) {
  ModelMaterialRecord m;
  m.id = id;
  m.texture = static_cast<int32_t>(id);
  m.secondTexture = -1;
  for (int i = 0; i < 3; ++i) {
    const float c[3] = {r, g, bl};
    m.diffuse[i] = c[i];
    m.ambient[i] = c[i];
    m.specular[i] = 0.2f;
  }
  return m;
}

}  // namespace

TableModel BuildTableModel() {
  TableModel model;
  model.textureNames = {"felt.png", "rail.png", "wood.png"};
  model.materials = {Material(kFelt, 0.13f, 0.44f, 0.24f), Material(kRail, 0.62f, 0.40f, 0.22f),
                     Material(kWood, 0.33f, 0.20f, 0.11f)};
  const std::vector<OutlineSample> outline = Outline();
  MeshBuilder b(model.vertices, model.faces);
  AddFelt(b);
  const float y = kTableTopY;
  AddSweep(b, outline,
           {{0, y, 0}, {1, y + 5, 0}, {4, y + 10.5f, 0}, {9, y + 15, 0}, {16, y + 18, 0}, {24, y + 19, 0},
            {32, y + 18, 0}, {39, y + 14.5f, 0}, {44, y + 9, 0}, {47, y + 1, 0}, {48, y - 9, 0}, {48, y - 17, 0}},
           160.0f, 64.0f, kRail, kGroupRail);
  AddSweep(b, outline, {{48, y - 17, 0}, {48, kApronBottomY, 0}}, 160.0f, 64.0f, kWood, kGroupApron);
  AddUnderside(b, outline, 48);
  const float legOffset = 285.0f;
  MeshBuilder legs(model.legVertices, model.legFaces);
  for (int k = 0; k < 4; ++k)
    AddLeg(legs, kTableCentreX + (k & 1 ? legOffset : -legOffset), kTableCentreZ + (k & 2 ? legOffset : -legOffset));
  return model;
}

std::vector<uint8_t> TableModelStream(const TableModel& model) {
  ByteWriter w;
  WriteHeaderChunk(w);
  WriteInfoChunk(w, 0, 0, 0);
  for (size_t i = 0; i < model.textureNames.size(); ++i)
    WriteTextureChunk(w, static_cast<uint32_t>(i), model.textureNames[i]);
  for (const ModelMaterialRecord& m : model.materials) WriteMaterialChunk(w, m);
  ModelNodeRecord node;
  node.name = "table";
  WriteMeshChunk(w, 0, 1, node, model.vertices, model.faces);
  node.name = "legs";
  WriteMeshChunk(w, 0, 2, node, model.legVertices, model.legFaces);
  WriteEndChunk(w);
  return w.Bytes();
}

std::vector<uint8_t> TableModelFile(const TableModel& model) { return AssembleChunkedFile(TableModelStream(model)); }
