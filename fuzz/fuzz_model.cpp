// The model readers on an arbitrary file: the bytes are written to a file that VYX3D::Load reads
// (whichever of the three formats its first bytes name), the container must come out sound, and
// its rest pose, its textures (none found: stand-ins) and its meshes are then made
// on the recording device and released again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/recording_device.h"
#include "lib3d/model/object3d.h"
#include "lib3d/model/vyx3d.h"
#include "lib3d/render/renderer.h"
#include "lib3d/render/texture_id.h"

namespace {
const std::string& InputPath() {
  static const std::string path = [] {
    const int fd = memfd_create("model", 0);
    if (fd < 0) __builtin_trap();
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// What any container a reader made must hold, whatever the file.
void CheckSound(const VYX3D& model) {
  for (int32_t n = 0; n < model.NodeCount(); ++n) {
    const CSceneNode* node = model.NodeAt(n);
    if (!node) __builtin_trap();
    if (!node->mesh) continue;
    const CObject3D& mesh = *node->mesh;
    if (!mesh.IndicesValid() || mesh.vertexCount < 0 || mesh.morphFrameCount > kMaxMorphFrames) __builtin_trap();
    for (int32_t f = 0; f < mesh.faceCount; ++f)
      for (int k = 0; k < 3; ++k)
        if (mesh.faces[f].corners[k] != mesh.vertices + mesh.faces[f].indices[k]) __builtin_trap();
    if (mesh.skin)
      for (int32_t i = 0; i < mesh.vertexCount; ++i)
        if (mesh.skin[i].influenceCount > kMaxInfluences) __builtin_trap();
    if (mesh.FrameNamesLength() + (mesh.frameNames ? 1u : 0u) > mesh.frameNamesSize) __builtin_trap();
  }
}

CRenderer& Renderer() {
  static CRenderer* renderer = [] {
    CRenderer* r = new CRenderer;
    r->device = fuzz::RecordingDevice();
    r->currentTarget = kTargetScreen;
    return r;
  }();
  return *renderer;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteInput(data, size)) return 0;
  CRenderer& renderer = Renderer();
  {
    VYX3D model;
    model.Load(InputPath().c_str());
    CheckSound(model);
    model.Animate(-1, 0);
    model.UploadModelTextures(renderer, 0, "/nonexistent/");
    model.UploadMeshes(renderer, 0x1 | 0x4 | 0x8 | 0x80);
    model.ReleaseBuffers();
    model.Clear();
  }
  for (TextureId id = 0; id < kTextureSlotCount; ++id)
    if (renderer.IsTextureValid(id)) renderer.ReleaseTexture(id);
  fuzz::EndInput();
  return 0;
}
