// The client renderer: construction, video start, frame begin and end, texture loading, the
// buffers and models made on it.
#include "lib3d/render/render.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "lib3d/image/png_reader.h"
#include "lib3d/model/vyx3d.h"
#include "lib3d/render/data_folder.h"
#include "lib3d/render/texture_manager.h"
#include "lib3d/render/vertex_buffer.h"
#include "platform/gfx/window.h"

int g_videoWidth = 0;
int g_videoHeight = 0;
TrueTypeHooks g_trueTypeHooks;

namespace {

constexpr size_t kMaxTexturePath = 255;
constexpr int kPlaceholderSide = 32;

void SetDefaultLight(CRender& render, float ambient) {
  render.EnableLight(0);
  render.SetAmbient(ambient, ambient, ambient);
  render.SetPointLight(0, 500.0f, -100.0f, 500.0f, 1.0f, 1.0f, 1.0f, 0.001f, 10000.0f);
}

}  // namespace

CRender::CRender() {
  if (g_trueTypeHooks.start) g_trueTypeHooks.start();
  camera = new (std::nothrow) CCamera(0, 500, 2000, 0, 0, 0);
}

CRender::~CRender() {
  ReleaseAllTextures();
  delete camera;
  if (g_trueTypeHooks.stop) g_trueTypeHooks.stop();
}

int CRender::InitVideo(int width, int height, int fullScreen) {
  g_videoWidth = width;
  g_videoHeight = height;
  // Every subsystem, as the client expects; an inherited SDL_VIDEODRIVER is kept.
  if (SDL_Init(SDL_INIT_EVERYTHING) < 0 || !gfx::StartVideo()) return -1;
  gfx::SetCaption("VYX Games - Pelmora v 1.1");
  gfx::ShowCursor(false);

  SetState(RS_HARDWARE_VERTICES_ALLOWED, 1);
  SetState(RS_TARGETS, 0);
  stencilPresent = 0;
  if (!(fullScreen ? InitDeviceFullscreen(width, height, 3) : InitDeviceWindowed(width, height, 3))) return -1;

  gfx::ShowCursor(false);
  SetState(RS_DITHER, 0);
  SetState(RS_TEXTURE_CREATION, RV_OPTION_W_ON);
  SetState(RS_TEXTURE_CREATION, RV_OPTION_Z_OFF);
  InitViewport();
  focal = static_cast<float>(Width);
  SetUpVector(0.0f, 1.0f, 0.0f);
  SetState(RS_DEPTH, 1);
  nearPlane = 100.0f;
  farPlane = 10000.0f;
  SetState(RS_CULL, 1);
  SetState(RS_CULL, RV_CULL_CCW);
  SetState(RS_TEXTURE0, 1);
  SetState(RS_TEXTURE1, 1);
  SetState(RS_BLEND, 1);
  SetState(RS_LIGHTING, 1);
  SetState(RS_SPECULAR, 1);
  SetDataFolder("data\\textures\\");
  SetDefaultLight(*this, 0.8f);
  return 1;
}

int CRender::SetWindowIcon(const char* path) {
  CImage icon;
  if (!ReadPng(path, &icon, 0)) return 0;
  const bool set = gfx::SetIcon(icon.pixels, icon.width, icon.height);
  FreeImage(&icon);
  return set ? 1 : 0;
}

int CRender::BeginFrame() {
  if (!BeginScene()) return 0;
  Clear();
  SetProjection();
  if (camera) {
    CMatrix cameraView;
    SetView(camera->GetViewMatrix(cameraView));
  }
  SetDefaultLight(*this, 1.0f);
  return 1;
}

void CRender::EndFrame() {
  EndScene();
  Present();
}

TextureId CRender::LoadTexture(const char* name) {
  const std::string path = DataFolder() + (name ? name : "");
  CImage image;
  const bool read = path.size() <= kMaxTexturePath && ReadPng(path.c_str(), &image, 0);
  if (!read) {
    // A stand-in the caller can keep and bind like any texture.
    uint8_t placeholder[kPlaceholderSide * kPlaceholderSide * 4];
    for (size_t i = 0; i < sizeof placeholder; i += 4) {
      placeholder[i] = placeholder[i + 1] = placeholder[i + 2] = 0;
      placeholder[i + 3] = 255;
    }
    return CreateTexture(kPlaceholderSide, placeholder, kPlaceholderSide, kTextureAlpha);
  }
  TextureId id;
  if (image.width == image.height) {
    id = CreateTexture(image.width, image.pixels, image.width, kTextureAlpha);
  } else {
    // Straight to the square the texture will have: a picture of 16384 x 1 must not first grow
    // into a 16384 x 16384 square of a gigabyte.
    const int side = std::max(1, std::min(image.width, GetOption(OptionName::kLargestTextureEdge)));
    uint8_t* square = ResampleImage(image.pixels, image.width, image.height, side, side);
    id = square ? CreateTexture(side, square, side, kTextureAlpha) : kNoTexture;
    delete[] square;
  }
  FreeImage(&image);
  return id;
}

bool CRender::ResizeVideo(int width, int height, int fullScreen) {
  return (fullScreen ? InitDeviceFullscreen(width, height, 3) : InitDeviceWindowed(width, height, 3)) != 0;
}

void CRender::SetLens(float focalLength, float nearDepth, float farDepth) {
  focal = focalLength;
  nearPlane = nearDepth;
  farPlane = farDepth;
}

TextureId CRender::LoadSquarePicture(const char* path, int flags) {
  CImage image;
  TextureId id = kNoTexture;
  if (path && ReadPng(path, &image, 0) && image.pixels && image.width > 0 && image.width == image.height)
    id = CreateTexture(image.width, image.pixels, image.width, flags);
  FreeImage(&image);
  return id;
}

void CRender::SetTextureTint(TextureId id, float shade, float alpha) {
  if (id < 0) return;
  if (CMaterial* material = GetMaterial(id)) {
    material->SetDiffuse(shade, shade, shade, alpha);
    material->SetAmbient(shade, shade, shade, alpha);
  }
}

namespace {

// The buffer made, or null (the buffer let go) when it was not or its device buffers are missing.
CVertexBuffer* KeptWhenMade(CVertexBuffer* buffer, bool made) {
  if (!made || !buffer->vertexBuffer || !buffer->indexBuffer) DeleteVertexBuffer(buffer);
  return buffer;
}

}  // namespace

CVertexBuffer* CRender::UploadFlatMesh(const CObject3D* mesh, uint32_t flags) {
  CVertexBuffer* buffer = new CVertexBuffer;
  buffer->SetRenderer(this);
  return KeptWhenMade(buffer, buffer->FillFromMesh(mesh, flags) >= 0);
}

CVertexBuffer* CRender::UploadMeshEdges(const CObject3D* mesh, uint32_t flags) {
  CVertexBuffer* buffer = new CVertexBuffer;
  buffer->SetRenderer(this);
  buffer->BuildEdgeBuffer(mesh, flags);
  return KeptWhenMade(buffer, buffer->vertexCount > 0);
}

CVertexBuffer* CRender::CreateBuffer(uint32_t flags, int32_t vertices, int32_t indices) {
  CVertexBuffer* buffer = new CVertexBuffer;
  buffer->SetRenderer(this);
  buffer->flags = flags;
  return KeptWhenMade(buffer, buffer->Create(vertices, indices) >= 0);
}

void CRender::UploadModelTextures(VYX3D* model, int32_t group, const char* folder) {
  if (model) model->UploadModelTextures(*this, group, folder);
}

void CRender::UploadModelMeshes(VYX3D* model, uint32_t flags) {
  if (model) model->UploadMeshes(*this, flags);
}

CEngine* MakeEngine() { return new CRender(); }
