// The logo intro's glow disc, its glow squares and its 1,500 stars: small glows drifting towards
// the camera through the cube from -3 to 3, dimmer as they come out behind the logo's plane. The
// stars are all in one buffer drawn at once, each a square whose texture fades its alpha from the
// centre to nothing at the disc's radius, as the disc's vertex alpha does: a star is a few pixels
// across, where 32 slivers around one centre would rasterize its middle 32 times. The bolts' ends
// are such squares too, all in one buffer.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "client/logo/logo_scene.h"
#include "lib3d/engine.h"

namespace {

constexpr int kRimVertices = 32;
constexpr uint32_t kDiscFlags = 3;  // positions and colours
constexpr float kPi = 3.1415927f;
constexpr float kStarDepth = 3.0f;  // the stars fill [-3, 3) on each axis
constexpr float kStarSpeed = 0.1f;
constexpr float kStarSize = 0.02f;
constexpr uint32_t kStarFieldFlags = MeshFlags::kColour | MeshFlags::kTexCoords;
constexpr int kStarCorners = 4;
constexpr int kStarGlowSize = 64;
// The square's corners around a star, in units of the star's size, and their texture coordinates.
struct StarCorner {
  float x, y, u, v;
};
constexpr StarCorner kCorners[kStarCorners] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};

float StarCoordinate() { return static_cast<float>((std::rand() % 1000 - 500) * 3.0 / 500.0); }

// z wrapped into [-3, 3), however far it went below.
float WrapStarDepth(float z) {
  if (z >= -kStarDepth) return z;
  float wrapped = std::fmod(z + kStarDepth, 2.0f * kStarDepth);
  if (wrapped < 0.0f) wrapped += 2.0f * kStarDepth;
  wrapped -= kStarDepth;
  return wrapped >= kStarDepth ? -kStarDepth : wrapped;
}

}  // namespace

CVertexBuffer* BuildGlowDisc(CEngine* renderer) {
  CVertexBuffer* disc = renderer->CreateBuffer(kDiscFlags, kRimVertices + 1, 3 * kRimVertices);
  if (!disc) return nullptr;
  disc->LockVertices();
  disc->SetPosition(0, 0.0f, 0.0f, 0.0f);
  disc->SetColor(0, 1.0f, 1.0f, 1.0f, 1.0f);
  for (int k = 1; k <= kRimVertices; ++k) {
    const float theta = static_cast<float>(k - 1) * 2.0f * kPi / static_cast<float>(kRimVertices);
    disc->SetPosition(k, std::cos(theta), std::sin(theta), 0.0f);
    disc->SetColor(k, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  disc->UnlockVertices();
  disc->LockIndices();
  for (int k = 0; k < kRimVertices; ++k)
    disc->SetTriangle(k, static_cast<uint16_t>((k + 1) % kRimVertices + 1), 0, static_cast<uint16_t>(k + 1));
  disc->UnlockIndices();
  return disc;
}

CVertexBuffer* BuildGlowSquares(CEngine* renderer, int count) {
  CVertexBuffer* field = renderer->CreateBuffer(kStarFieldFlags, count * kStarCorners, 6 * count);
  if (!field) return nullptr;
  field->LockVertices();
  for (int square = 0; square < count; ++square)
    for (int c = 0; c < kStarCorners; ++c) field->SetUV0(square * kStarCorners + c, kCorners[c].u, kCorners[c].v);
  field->UnlockVertices();
  field->LockIndices();
  for (int square = 0; square < count; ++square) {
    const uint16_t first = static_cast<uint16_t>(square * kStarCorners);
    field->SetTriangle(2 * square, first, first + 1, first + 2);
    field->SetTriangle(2 * square + 1, first, first + 2, first + 3);
  }
  field->UnlockIndices();
  return field;
}

void SetGlowSquare(CVertexBuffer* squares, int index, CVector3 centre, float radius, float r, float g, float b,
                   float a) {
  for (int c = 0; c < kStarCorners; ++c) {
    const int i = index * kStarCorners + c;
    squares->SetPosition(i, centre.x + radius * kCorners[c].x, centre.y + radius * kCorners[c].y, centre.z);
    squares->SetColor(i, r, g, b, a);
  }
}

void DrawGlowSquares(LogoScene& scene, CVertexBuffer* squares) {
  CEngine* renderer = scene.renderer;
  CMatrix world;
  world.SetIdentity();
  renderer->SetWorld(world);
  renderer->SetDrawMode(DrawMode::kAdditiveGlow);
  renderer->BindTexture(scene.starGlow);
  renderer->DrawMesh(squares);
}

TextureId MakeStarGlow(CEngine* renderer) {
  std::vector<uint8_t> pixels(4 * kStarGlowSize * kStarGlowSize);
  for (int y = 0; y < kStarGlowSize; ++y)
    for (int x = 0; x < kStarGlowSize; ++x) {
      const float dx = (x + 0.5f) * 2.0f / kStarGlowSize - 1.0f, dy = (y + 0.5f) * 2.0f / kStarGlowSize - 1.0f;
      const float alpha = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      uint8_t* p = &pixels[4 * (y * kStarGlowSize + x)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::lround(255.0f * alpha));
    }
  return renderer->CreateTexture(kStarGlowSize, pixels.data(), kStarGlowSize, kTextureAlpha | kTextureClamp);
}

void SetDiscCentre(CVertexBuffer* disc, float r, float g, float b, float a) {
  disc->LockVertices();
  disc->SetColor(0, r, g, b, a);
  disc->UnlockVertices();
}

void InitStars(LogoScene& scene) {
  for (CVector3& star : scene.stars) {
    star.z = StarCoordinate();
    star.y = StarCoordinate();
    star.x = StarCoordinate();
  }
}

void MoveStars(LogoScene& scene, float t) {
  for (CVector3& star : scene.stars) star.z = WrapStarDepth(star.z - kStarSpeed * t);
}

void DrawStars(LogoScene& scene, float t) {
  CEngine* renderer = scene.renderer;
  MoveStars(scene, t);
  // Without their texture the squares would show: no stars then.
  CVertexBuffer* field = renderer->IsTextureValid(scene.starGlow) ? scene.starField : nullptr;
  if (field && field->LockVertices() >= 0) {
    for (int star = 0; star < kLogoStarCount; ++star) {
      const CVector3& p = scene.stars[star];
      const float k = p.z < 0.0f ? 1.0f : std::fmax(0.0f, 1.0f - p.z / kStarDepth);
      SetGlowSquare(field, star, p, kStarSize, 0.8f * k, 0.9f * k, k, k);
    }
    field->UnlockVertices();
    DrawGlowSquares(scene, field);
  }
}
