// bench_upload: the model path from file to frame on llvmpipe.
//  1. A 50,000-face model of four materials (a wavy grid) is read by the model reader and, for
//     comparison, as the same arrays written raw and read back with one fread each: ratio.
//  2. Its meshes are uploaded and drawn: the time to the first frame (upload and draw) against a
//     redrawn frame (draw only), each frame ended by reading the back buffer back.
//  3. The table model the client loads: file read, texture upload and mesh upload together,
//     against the goal of 50 ms.
// Times are the best of several runs; reads are the thread's processor time, frames wall time
// (llvmpipe draws on threads of its own).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "lib3d/image/png_writer.h"
#include "lib3d/model/vyx3d.h"
#include "lib3d/render/render.h"
#include "lib3d/render/vertex_buffer.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/gl_api.h"
#include "platform/gfx/headless_gl.h"
#include "tests/gfx/windowed_parameters.h"
#include "tests/mesh/client_states.h"
#include "tools/mkmodel/model_writer.h"

using namespace d3d8;

namespace {

constexpr int kColumns = 250, kRows = 100;  // 25,000 quads: 50,000 faces
constexpr uint32_t kObjectFlags = 0x1 | 0x4 | 0x8 | 0x80 | 0x200000;
constexpr int kRuns = 7;

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class Work>
double BestWallSeconds(int runs, Work work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const double start = WallSeconds();
    work();
    best = std::min(best, WallSeconds() - start);
  }
  return best;
}

void MakeGrid(std::vector<ModelVertex>* vertices, std::vector<ModelFace>* faces) {
  for (int y = 0; y <= kRows; ++y)
    for (int x = 0; x <= kColumns; ++x)
      vertices->push_back({x * 4.0f, 20 * std::sin(x * 0.1f) * std::cos(y * 0.1f), y * -4.0f, x / 16.0f, y / 16.0f});
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      const uint32_t a = y * (kColumns + 1) + x, b = a + 1, c = a + kColumns + 2, d = a + kColumns + 1;
      const uint32_t material = static_cast<uint32_t>((x / 63 + y / 50) % 4);
      faces->push_back({a, b, c, 0, material});
      faces->push_back({a, c, d, 0, material});
    }
}

bool ReadRaw(const std::string& path, std::vector<ModelVertex>* vertices, std::vector<ModelFace>* faces) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint32_t counts[2];
  bool ok = std::fread(counts, sizeof counts, 1, f) == 1;
  if (ok) {
    vertices->resize(counts[0]);
    faces->resize(counts[1]);
    ok = std::fread(vertices->data(), sizeof(ModelVertex), counts[0], f) == counts[0] &&
         std::fread(faces->data(), sizeof(ModelFace), counts[1], f) == counts[1];
  }
  std::fclose(f);
  return ok;
}

// The renderer of the client on a device over the current GL context.
struct GlRenderer {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dev = nullptr;
  CRender render;

  bool Open(unsigned width, unsigned height) {
    UseOpenGLBackend();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(width, height);
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev) != D3D_OK)
      return false;
    SetClientStates(render, dev, width, height);
    render.SetAmbient(1, 1, 1);
    return true;
  }

  void Frame(VYX3D& model) {
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    render.SetProjection();
    CMatrix view;
    render.SetView(render.camera->GetViewMatrix(view));
    CMatrix world;
    world.SetIdentity();
    world.Translate(-500, -250, 200);
    render.SetWorld(world);
    for (int32_t n = 0; n < model.NodeCount(); ++n) {
      render.DrawMesh(model.NodeAt(n)->buffer);
    }
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    glFinish();  // the frame is drawn
  }

  void ReleaseTextures() {
    for (TextureId id = 0; id < kTextureSlotCount; ++id)
      if (render.IsTextureValid(id)) render.ReleaseTexture(id);
  }

  ~GlRenderer() {
    ReleaseTextures();
    render.device = nullptr;
    if (dev) dev->Release();
    if (d3d) d3d->Release();
  }
};

}  // namespace

int main() {
  std::vector<ModelVertex> vertices;
  std::vector<ModelFace> faces;
  MakeGrid(&vertices, &faces);
  ByteWriter stream;
  WriteHeaderChunk(stream);
  WriteInfoChunk(stream, 0, 0, 0);
  for (uint32_t m = 0; m < 4; ++m) {
    const std::string name = "grid" + std::to_string(m) + ".png";
    WriteTextureChunk(stream, m, name);
    ModelMaterialRecord material;
    material.id = m;
    material.texture = static_cast<int32_t>(m);
    WriteMaterialChunk(stream, material);
    std::vector<uint8_t> rgb(128 * 128 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * (m + 3)) ^ (i >> 7));
    WritePngFile(("bench_upload_" + name).c_str(), rgb.data(), 128, 128, 3, 1);
  }
  ModelNodeRecord node;
  node.name = "grid";
  WriteMeshChunk(stream, 0, 1, node, vertices, faces);
  WriteEndChunk(stream);
  WriteBytesToFile("bench_upload_grid.3d", AssembleChunkedFile(stream.Bytes()));
  {
    ByteWriter raw;
    raw.U32(static_cast<uint32_t>(vertices.size()));
    raw.U32(static_cast<uint32_t>(faces.size()));
    std::vector<uint8_t>& bytes = raw.Bytes();
    const uint8_t* v = reinterpret_cast<const uint8_t*>(vertices.data());
    const uint8_t* f = reinterpret_cast<const uint8_t*>(faces.data());
    bytes.insert(bytes.end(), v, v + vertices.size() * sizeof(ModelVertex));
    bytes.insert(bytes.end(), f, f + faces.size() * sizeof(ModelFace));
    WriteBytesToFile("bench_upload_grid.raw", bytes);
  }

  const double reader = BestSeconds(kRuns, [] {
    VYX3D model;
    model.Load("bench_upload_grid.3d");
  });
  const double rawRead = BestSeconds(kRuns, [] {
    std::vector<ModelVertex> v;
    std::vector<ModelFace> f;
    ReadRaw("bench_upload_grid.raw", &v, &f);
  });
  std::printf("model of %zu vertices, %zu faces, 4 materials\n", vertices.size(), faces.size());
  std::printf("  reader (unpack, parse, normals): %8.2f ms\n", reader * 1e3);
  std::printf("  raw arrays with fread:           %8.2f ms   reader / raw = %.1f\n", rawRead * 1e3,
              reader / rawRead);

  std::string why;
  if (!gfx::MakeHeadlessGlContextCurrent(&why)) {
    std::printf("no GL context (%s): upload and frames not measured\n", why.c_str());
    return 0;
  }
  GlRenderer gl;
  if (!gl.Open(1024, 768)) {
    std::printf("no device on the GL context: upload and frames not measured\n");
    return 0;
  }
  double firstFrame = 1e9, upload = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    VYX3D model;
    model.Load("bench_upload_grid.3d");
    model.UploadModelTextures(gl.render, 0, "bench_upload_");
    const double start = WallSeconds();
    model.UploadMeshes(gl.render, kObjectFlags);
    upload = std::min(upload, WallSeconds() - start);
    gl.Frame(model);
    firstFrame = std::min(firstFrame, WallSeconds() - start);
    if (run + 1 == kRuns) {
      const double redraw = BestWallSeconds(kRuns * 3, [&] { gl.Frame(model); });
      std::printf("  mesh upload:                     %8.2f ms\n", upload * 1e3);
      std::printf("  first frame (upload + draw):     %8.2f ms\n", firstFrame * 1e3);
      std::printf("  redrawn frame (draw):            %8.2f ms   first / redraw = %.1f\n", redraw * 1e3,
                  firstFrame / redraw);
    }
    model.ReleaseBuffers();
    model.Clear();
    gl.ReleaseTextures();
  }

  const std::string folder = std::string(GAME_FOLDER) + "/data/mesh/table/";
  const double table = BestWallSeconds(kRuns, [&] {
    VYX3D model;
    model.Load((folder + "scenebar.3d").c_str());
    model.UploadModelTextures(gl.render, 0, folder.c_str());
    model.Animate(-1, 0);
    model.UploadMeshes(gl.render, kObjectFlags);
    model.ReleaseBuffers();
    model.Clear();
    gl.ReleaseTextures();
  });
  std::printf("table model: load, textures and meshes: %.2f ms (goal under 50 ms)\n", table * 1e3);
  return 0;
}
