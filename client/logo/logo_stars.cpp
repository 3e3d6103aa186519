// The logo intro's glow disc and its 1,500 stars: small glow discs drifting towards the camera
// through the cube from -3 to 3, dimmer as they come out behind the logo's plane.
#include <cmath>
#include <cstdlib>

#include "client/logo/logo_scene.h"
#include "lib3d/render/render.h"
#include "lib3d/render/vertex_buffer.h"

namespace {

constexpr int kRimVertices = 32;
constexpr uint32_t kDiscFlags = 3;  // positions and colours
constexpr float kPi = 3.1415927f;
constexpr float kStarDepth = 3.0f;  // the stars fill [-3, 3) on each axis
constexpr float kStarSpeed = 0.1f;
constexpr float kStarSize = 0.02f;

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

CVertexBuffer* BuildGlowDisc(CRender* renderer) {
  CVertexBuffer* disc = new CVertexBuffer;
  disc->SetRenderer(renderer);
  disc->flags = kDiscFlags;
  if (disc->Create(kRimVertices + 1, 3 * kRimVertices) < 0 || !disc->vertexBuffer || !disc->indexBuffer) {
    disc->Release();
    delete disc;
    return nullptr;
  }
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

void SetDiscCentre(CVertexBuffer* disc, float r, float g, float b, float a) {
  disc->LockVertices();
  disc->SetColor(0, r, g, b, a);
  disc->UnlockVertices();
}

void DrawDisc(LogoScene& scene, const CMatrix& world) {
  CRender* renderer = scene.renderer;
  renderer->SetWorld(world);
  renderer->SetState(RS_DEPTH, RV_OFF);
  renderer->SetState(RS_BLEND, RV_BLEND_ADD);
  renderer->SetState(RS_TEXTURE0, RV_OFF);
  renderer->currentMeshBuffer = scene.disc;
  renderer->DrawMesh();
  renderer->SetState(RS_BLEND, RV_OFF);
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
  CRender* renderer = scene.renderer;
  for (CVector3& star : scene.stars) {
    star.z = WrapStarDepth(star.z - kStarSpeed * t);
    if (!scene.disc) continue;
    const float k = star.z < 0.0f ? 1.0f : std::fmax(0.0f, 1.0f - star.z / kStarDepth);
    SetDiscCentre(scene.disc, 0.8f * k, 0.9f * k, k, k);
    CMatrix world;
    world.SetIdentity();
    world.Scale(kStarSize, kStarSize, kStarSize);
    world.Translate(star.x, star.y, star.z);
    DrawDisc(scene, world);
  }
  if (scene.disc) return;
  // The states the stars leave, also when no disc could be made.
  renderer->SetState(RS_DEPTH, RV_OFF);
  renderer->SetState(RS_TEXTURE0, RV_OFF);
  renderer->SetState(RS_BLEND, RV_OFF);
}
