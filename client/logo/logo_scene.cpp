// The logo intro's set-up and release. Every part that cannot be built is left out with a
// message, so that the intro still plays what remains and ends on its timeline: an outline
// refused gives no logo, a material without faces or without its effect gives no buffer, and an
// image that cannot be read as a square picture gives a 1 x 1 white texture.
#include <cstdio>
#include <string>

#include "client/logo/logo_extrusion.h"
#include "client/logo/logo_intro.h"
#include "client/logo/logo_scene.h"
#include "client/logo/logo_scripts.h"
#include "client/timer.h"
#include "lib3d/engine.h"

namespace {

constexpr uint32_t kLogoMeshFlags = 141;  // positions, normals, per-vertex uv
constexpr int kRingSegments = 8;
constexpr float kTubeRadius = 0.05f;
constexpr float kNearPlane = 0.1f, kFarPlane = 5.0f;
constexpr int kTextureWithAlpha = 1;

LogoScene* g_scene = nullptr;

const char* const kTextureFiles[kLogoTextureCount] = {"env.png", "env1.png", "env2.png", "light.png", "thunder.png"};

void FreeBuffer(CVertexBuffer*& buffer) {
  if (!buffer) return;
  buffer->Release();
  delete buffer;
  buffer = nullptr;
}

// Compiles the script into the buffer; false, with the reason logged, when it has no effect or
// its effect has no technique T0 to draw with.
bool GiveEffect(CVertexBuffer* buffer, const char* script, const char* what) {
  const char* error = buffer->ReadShader(script);
  if (!error && buffer->effect && buffer->technique.passes > 0) return true;
  std::fprintf(stderr, "logo: %s left out: %s\n", what, error ? error : "ERROR no technique T0");
  return false;
}

CVertexBuffer* MaterialBuffer(CEngine* renderer, const CObject3D& mesh, const char* script, const char* what) {
  if (mesh.faceCount <= 0) return nullptr;
  CVertexBuffer* buffer = new CVertexBuffer;
  buffer->SetRenderer(renderer->Renderer());
  if (buffer->FillFromMesh(&mesh, kLogoMeshFlags) < 0 || !buffer->vertexBuffer || !buffer->indexBuffer) {
    std::fprintf(stderr, "logo: %s could not be made\n", what);
    FreeBuffer(buffer);
    return nullptr;
  }
  if (!GiveEffect(buffer, script, what)) FreeBuffer(buffer);
  return buffer;
}

CVertexBuffer* EdgeBuffer(CEngine* renderer, const CObject3D* mesh, const char* script) {
  if (!mesh || mesh->faceCount <= 0) return nullptr;
  CVertexBuffer* buffer = new CVertexBuffer;
  buffer->SetRenderer(renderer->Renderer());
  buffer->BuildEdgeBuffer(mesh, kLogoMeshFlags);
  if (buffer->vertexCount <= 0 || !buffer->vertexBuffer || !buffer->indexBuffer) {
    std::fprintf(stderr, "logo: the light shafts' buffer could not be made\n");
    FreeBuffer(buffer);
    return nullptr;
  }
  if (!GiveEffect(buffer, script, "the light shafts")) FreeBuffer(buffer);
  return buffer;
}

TextureId LoadLogoTexture(CEngine* renderer, const std::string& path, int flags) {
  TextureId id = renderer->LoadSquarePicture(path.c_str(), flags);
  if (id == kNoTexture) {
    std::fprintf(stderr, "logo: %s is not a readable square picture; plain white instead\n", path.c_str());
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    id = renderer->CreateTexture(1, kWhite, 1, flags);
  }
  return id;
}

}  // namespace

LogoSources DefaultLogoSources() { return LogoSources{kLogoSphereMapScript, kLogoShaftScript, "data/logo/", nullptr, kLogoEchoScript}; }

LogoScene* CurrentLogoScene() { return g_scene; }

void LogoInit(CEngine* renderer) { LogoInitFrom(renderer, DefaultLogoSources()); }

void LogoInitFrom(CEngine* renderer, const LogoSources& sources) {
  LogoRelease();
  if (!renderer) return;
  LogoScene& scene = *(g_scene = new LogoScene);
  scene.fade = 256.0f;
  SetUpVector(0.0f, -1.0f, 0.0f);
  scene.renderer = renderer;
  const float focal = static_cast<float>((renderer->ScreenWidth() * 768) / 1024);
  renderer->SetLens(focal, renderer->NearPlane(), renderer->FarPlane());

  scene.contours = sources.contours ? *sources.contours : BuildLogoContours();
  scene.disc = BuildGlowDisc(renderer);
  scene.mesh = ExtrudeContours(scene.contours, kRingSegments, kTubeRadius);
  InitStars(scene);

  for (int m = 0; m < kLogoMaterials; ++m) {
    if (!scene.mesh) break;
    scene.materialMeshes[m] = scene.mesh->SplitByMaterial(m);
    scene.materialBuffers[m] = MaterialBuffer(renderer, scene.materialMeshes[m], sources.sphereMapScript, "a logo material");
  }

  renderer->SetLens(renderer->Focal(), kNearPlane, kFarPlane);
  renderer->SetTextureMipmaps(false);
  for (int i = 0; i < kLogoTextureCount; ++i) {
    scene.textures[i] = LoadLogoTexture(renderer, std::string(sources.imageFolder) + kTextureFiles[i],
                                        i == kThunderTexture ? kTextureWithAlpha : 0);
  }

  scene.intensity = 1.0f;
  scene.spin = 720.0f;
  scene.cameraZ = 3.0f * scene.intensity - 3.1f;
  scene.edgeBuffer = EdgeBuffer(renderer, scene.mesh, sources.glowScript);
  scene.starField = BuildGlowSquares(renderer, kLogoStarCount);
  scene.boltEnds = BuildGlowSquares(renderer, 2 * kLogoMaxBolts);
  scene.starGlow = MakeStarGlow(renderer);
  for (int m = 0; m < kLogoMaterials; ++m) {
    if (!sources.echoScript || !scene.materialBuffers[m]) continue;
    scene.echoBuffers[m] = MaterialBuffer(renderer, scene.materialMeshes[m], sources.echoScript, "a logo echo");
  }
  FrameTimer.Start();
  InitBolts(scene);
}

void LogoRelease() {
  if (!g_scene) return;
  LogoScene& scene = *g_scene;
  FreeBuffer(scene.edgeBuffer);
  if (scene.mesh) {
    scene.mesh->Clear();
    scene.mesh->FreeExtension();
    delete scene.mesh;
    scene.mesh = nullptr;
  }
  FreeBuffer(scene.disc);
  FreeBuffer(scene.starField);
  FreeBuffer(scene.boltEnds);
  for (CObject3D& mesh : scene.materialMeshes) mesh.Clear();
  for (CVertexBuffer*& buffer : scene.materialBuffers) FreeBuffer(buffer);
  for (CVertexBuffer*& buffer : scene.echoBuffers) FreeBuffer(buffer);
  if (scene.renderer) {
    for (TextureId& id : scene.textures) {
      if (id >= 0) scene.renderer->ReleaseTexture(id);
      id = kNoTexture;
    }
    if (scene.starGlow >= 0) scene.renderer->ReleaseTexture(scene.starGlow);
    scene.starGlow = kNoTexture;
  }
  scene.boltStrip.Clear();
  delete g_scene;
  g_scene = nullptr;
}
