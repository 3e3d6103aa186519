// One frame of the logo intro: the timer, the bolts' life, the event poll, the timeline, then
// the layers in drawing order: stars, solid logo, then the soft light at a lower resolution (two
// echoes, the bolts' end glows, light shafts, glow), the bolts' strips, fade.
#include <SDL.h>

#include <cstdlib>

#include "client/logo/logo_intro.h"
#include "client/logo/logo_scene.h"
#include "client/timer.h"
#include "lib3d/engine.h"

namespace {

constexpr float kSpinRate = 5.0f, kFadeRate = 4.0f, kFullSpin = 720.0f, kFullFade = 256.0f;
// The drawing order of the material buffers.
constexpr int kMaterialOrder[kLogoMaterials] = {1, 2, 0};
// How quickly an echo's colour comes back from its silhouette: min(1, kEchoEdgeFade * |n.v|),
// nothing at the edge and full from |n.v| = 0.4 on.
constexpr float kEchoEdgeFade = 2.5f;

CMatrix Rotation(float spinDegrees) {
  CMatrix r;
  r.SetIdentity();
  r.RotateXYZDegrees(0.0f, spinDegrees, 0.0f);
  return r;
}

void DrawMaterials(LogoScene& scene, CVertexBuffer* const (&buffers)[kLogoMaterials], float alpha, float r, float g,
                   float b) {
  CEngine* renderer = scene.renderer;
  for (int m : kMaterialOrder) {
    CVertexBuffer* buffer = buffers[m];
    if (!buffer) continue;
    buffer->SetWorldParam("WORLD");
    buffer->SetViewProjParam("VIEWPROJ");
    buffer->SetTextureParam("tex", scene.textures[m]);
    buffer->SetScalarParam("alpha", alpha);
    buffer->SetVectorParam("color", r, g, b);
    renderer->DrawMesh(buffer);
  }
}

void DrawSolid(LogoScene& scene, const CMatrix& rotation, bool draw) {
  scene.renderer->SetWorld(rotation);
  scene.renderer->SetDrawMode(DrawMode::kOpaqueInOrder);
  if (draw) DrawMaterials(scene, scene.materialBuffers, 1.0f, 1.0f, 1.0f, 1.0f);
}

// The fade of the echo buffers for an echo of these scales, seen from the camera.
void SetEchoFade(LogoScene& scene, float sx, float sy, float sz) {
  for (CVertexBuffer* buffer : scene.echoBuffers) {
    if (!buffer) continue;
    buffer->SetVectorParam("eye", 0.0f, 0.0f, scene.cameraZ);
    buffer->SetVectorParam("unscale", 1.0f / (sx * sx), 1.0f / (sy * sy), 1.0f / (sz * sz));
    buffer->SetScalarParam("edge", kEchoEdgeFade);
  }
}

// The echoes fade towards their silhouettes, so that a layer at a lower resolution shows no
// step at their edges; a material whose echo buffer could not be made draws its echoes with its
// material buffer, unfaded.
void DrawEchoes(LogoScene& scene, bool draw) {
  CEngine* renderer = scene.renderer;
  const float i = scene.intensity;
  if (!draw) return;
  CVertexBuffer* buffers[kLogoMaterials] = {};
  for (int m = 0; m < kLogoMaterials; ++m) buffers[m] = scene.echoBuffers[m] ? scene.echoBuffers[m] : scene.materialBuffers[m];
  renderer->SetDrawMode(DrawMode::kAdditiveGlow);
  CMatrix world;
  world.SetIdentity();
  const float near = 2.0f * i + 1.0f, deep = 5.0f * i + 1.0f;
  world.Scale(near, near, deep);
  world.RotateXYZDegrees(0.0f, scene.spin, 0.0f);
  // Now and then the first echo jumps sideways.
  if (std::rand() % 100 < 10) world.Translate(static_cast<float>((std::rand() % 3) / 2), 0.0f, 0.0f);
  renderer->SetWorld(world);
  SetEchoFade(scene, near, near, deep);
  DrawMaterials(scene, buffers, i, 1.0f, 0.5f, 1.0f);

  world.SetIdentity();
  const float wide = 4.0f * i + 1.0f;
  world.Scale(wide, wide, wide);
  world.RotateXYZDegrees(0.0f, scene.spin, 0.0f);
  renderer->SetWorld(world);
  SetEchoFade(scene, wide, wide, wide);
  DrawMaterials(scene, buffers, 0.5f * i, 1.0f, 0.1f, 0.1f);
}

// The shafts in one draw of both windings.
void DrawShafts(LogoScene& scene, const CMatrix& rotation, bool draw) {
  CEngine* renderer = scene.renderer;
  renderer->SetWorld(rotation);
  CVertexBuffer* buffer = scene.edgeBuffer;
  if (!draw || !buffer) return;
  buffer->SetWorldParam("WORLD");
  buffer->SetViewProjParam("VIEWPROJ");
  buffer->SetTextureParam("tex", scene.textures[kLightTexture]);
  buffer->SetVectorParam("Light", 0.0f, 0.0f, 25.0f);
  buffer->SetScalarParam("Decal", 0.2f);
  buffer->SetScalarParam("longueur", 3.0f * scene.intensity);
  renderer->SetDrawMode(DrawMode::kAdditiveGlow);
  renderer->DrawMesh(buffer);
}

void DrawGlow(LogoScene& scene, bool draw) {
  CEngine* renderer = scene.renderer;
  const float i = scene.intensity;
  if (draw && scene.disc) {
    SetDiscCentre(scene.disc, i, i, i, 0.5f * i);
    CMatrix world;
    world.SetIdentity();
    world.Scale(5.0f * i, 5.0f * i, 5.0f * i);
    world.Translate(0.0f, 0.0f, 0.5f);
    renderer->SetWorld(world);
    renderer->SetDrawMode(DrawMode::kAdditiveUntextured);
    renderer->DrawMesh(scene.disc);
  }
}

void DrawFade(LogoScene& scene, bool draw) {
  if (scene.spin > 0.0f) return;
  CEngine* renderer = scene.renderer;
  if (!draw) return;
  renderer->SetDrawMode(DrawMode::kShade2D);
  const float width = static_cast<float>(renderer->ScreenWidth());
  const float height = static_cast<float>(renderer->ScreenHeight());
  renderer->DrawQuad2DAlpha(0.0f, 0.0f, width, height, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            1.0f - scene.fade / kFullFade);
}

void DrawLayers(LogoScene& scene, float t, unsigned layers) {
  CEngine* renderer = scene.renderer;
  renderer->Clear();
  const CMatrix rotation = Rotation(scene.spin);
  CMatrix view;
  view.SetIdentity();
  view.LookAt(CVector3{0.0f, 0.0f, scene.cameraZ}, CVector3{0.0f, 0.0f, -scene.cameraZ}, 0.0f);
  renderer->SetProjection();
  renderer->SetView(view);

  if (layers & kLayerStars) {
    DrawStars(scene, t);
  } else {
    MoveStars(scene, t);
  }
  DrawSolid(scene, rotation, layers & kLayerSolid);
  // The soft light (echoes, bolts' ends, shafts, glow) goes to one layer at a lower resolution;
  // everything after the solid logo adds its light, so the bolts' strips added after that layer
  // give the same sum.
  const unsigned soft = kLayerEchoes | kLayerBolts | kLayerShafts | kLayerGlow;
  const bool reduced = scene.softLightDivisor > 1 && (layers & soft) && renderer->BeginReducedLayer(scene.softLightDivisor);
  DrawEchoes(scene, layers & kLayerEchoes);
  if (layers & kLayerBolts) DrawBoltEnds(scene);
  DrawShafts(scene, rotation, layers & kLayerShafts);
  DrawGlow(scene, layers & kLayerGlow);
  if (reduced) renderer->EndReducedLayer();
  if (layers & kLayerBolts) DrawBolts(scene);
  DrawFade(scene, layers & kLayerFade);

  renderer->EndScene();
  renderer->Present();
}

}  // namespace

bool LogoPollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_KEYUP) return true;
    if (event.type == SDL_QUIT) {
      // Left queued for the client, which ends once the intro has.
      SDL_PushEvent(&event);
      return true;
    }
  }
  return false;
}

void AdvanceLogoTimeline(LogoScene& scene, float t) {
  if (scene.spin > 0.0f) {
    scene.spin -= kSpinRate * t;
    scene.intensity = scene.spin / kFullSpin;
    scene.cameraZ = 3.0f * scene.intensity - 3.1f;
    if (scene.intensity < 0.0f) scene.intensity = 0.0f;
    if (scene.spin < 0.0f) scene.spin = 0.0f;
  } else if (scene.fade <= 0.0f) {
    scene.done = true;
  } else {
    scene.fade -= kFadeRate * t;
    if (scene.fade < 0.0f) scene.fade = 0.0f;
  }
}

bool LogoStep(float t, unsigned layers) {
  LogoScene* scene = CurrentLogoScene();
  if (!scene) return true;
  SetUpVector(0.0f, -1.0f, 0.0f);
  UpdateBolts(*scene, Rotation(scene->spin), t);
  if (LogoPollEvents()) return true;
  AdvanceLogoTimeline(*scene, t);
  if (!scene->renderer->BeginScene()) return scene->done;
  DrawLayers(*scene, t, layers);
  return scene->done;
}

bool LogoFrame() {
  FrameTimer.Update();
  return LogoStep(0.5f * FrameTimer.step, kAllLayers);
}
