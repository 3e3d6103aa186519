// CRender: the client's renderer and the engine behind CEngine. A CRenderer with one orbit
// camera, the start of the SDL video with the window caption, a frame begin that sets camera,
// projection and the default light, a frame end that presents, texture loading from the engine
// data folder, and the buffers and models made on this renderer.
#pragma once

#include "lib3d/engine.h"
#include "lib3d/render/camera.h"
#include "lib3d/render/renderer.h"

// The requested video size of the last CRender::InitVideo.
extern int g_videoWidth;
extern int g_videoHeight;

class CRender : public CRenderer, public CEngine {
 public:
  CRender();
  ~CRender() override;

  int InitVideo(int width, int height, int fullScreen) override;
  bool ResizeVideo(int width, int height, int fullScreen) override;
  void FreeVideo() override { CRenderer::FreeVideo(); }
  int ScreenWidth() const override { return Width; }
  int ScreenHeight() const override { return Height; }
  int SetWindowIcon(const char* path) override;
  int BeginFrame() override;
  void EndFrame() override;
  bool BeginScene() override { return CRenderer::BeginScene(); }
  void Clear() override { CRenderer::Clear(); }
  void EndScene() override { CRenderer::EndScene(); }
  void Present() override { CRenderer::Present(); }
  bool Screenshot(const char* prefix) override { return CRenderer::Screenshot(prefix); }

  CCamera* GetCamera() override { return camera; }
  void SetLens(float focalLength, float nearDepth, float farDepth) override;
  float Focal() const override { return focal; }
  float NearPlane() const override { return nearPlane; }
  float FarPlane() const override { return farPlane; }
  void InitViewport() override { CRenderer::InitViewport(); }
  void SetProjection() override { CRenderer::SetProjection(); }
  void SetView(CMatrix matrix) override { CRenderer::SetView(matrix); }
  void SetWorld(CMatrix matrix) override { CRenderer::SetWorld(matrix); }
  CVector3 PickRay(float x, float y) override { return CRenderer::PickRay(x, y); }

  void SetAmbient(float r, float g, float b) override { CRenderer::SetAmbient(r, g, b); }
  void SetPointLight(int slot, float x, float y, float z, float r, float g, float b, float attenuation,
                     float range) override {
    CRenderer::SetPointLight(slot, x, y, z, r, g, b, attenuation, range);
  }
  void EnableLight(int slot) override { CRenderer::EnableLight(slot); }

  TextureId LoadTexture(const char* name) override;
  TextureId LoadSquarePicture(const char* path, int flags) override;
  TextureId CreateTexture(int size, const uint8_t* rgba, int sourceSize, int flags) override {
    return CRenderer::CreateTexture(size, rgba, sourceSize, flags);
  }
  void ReleaseTexture(TextureId id) override { CRenderer::ReleaseTexture(id); }
  bool IsTextureValid(TextureId id) override { return CRenderer::IsTextureValid(id); }
  void SetTextureMipmaps(bool on) override { CRenderer::SetTextureMipmaps(on); }
  void SetTextureClamp(bool on) override { CRenderer::SetTextureClamp(on); }
  void SetTextureTint(TextureId id, float shade, float alpha) override;

  void SetDrawMode(DrawMode mode) override { CRenderer::SetDrawMode(mode); }
  void SetEnvironmentLit(bool on) override { CRenderer::SetEnvironmentLit(on); }
  void BindTexture(TextureId id) override { CRenderer::BindTexture(id); }
  void DrawMesh(CVertexBuffer* buffer) override { CRenderer::DrawMesh(buffer); }
  void DrawFace(const CFace3D* face) override { CRenderer::DrawFace(face); }
  void DrawQuad2D(float x, float y, float w, float h, float s0, float t0, float s1, float t1, float r, float g,
                  float b) override {
    CRenderer::DrawQuad2D(x, y, w, h, s0, t0, s1, t1, r, g, b);
  }
  void DrawQuad2DAlpha(float x, float y, float w, float h, float s0, float t0, float s1, float t1, float r, float g,
                       float b, float alpha) override {
    CRenderer::DrawQuad2DAlpha(x, y, w, h, s0, t0, s1, t1, r, g, b, alpha);
  }
  bool BeginReducedLayer(int divisor) override { return CRenderer::BeginReducedLayer(divisor); }
  void EndReducedLayer() override { CRenderer::EndReducedLayer(); }

  CVertexBuffer* UploadMesh(CObject3D* mesh, uint32_t flags) override { return CRenderer::UploadMesh(mesh, flags); }
  CVertexBuffer* UploadFlatMesh(const CObject3D* mesh, uint32_t flags) override;
  CVertexBuffer* UploadMeshEdges(const CObject3D* mesh, uint32_t flags) override;
  CVertexBuffer* CreateBuffer(uint32_t flags, int32_t vertices, int32_t indices) override;
  void UploadModelTextures(VYX3D* model, int32_t group, const char* folder) override;
  void UploadModelMeshes(VYX3D* model, uint32_t flags) override;

  CCamera* camera = nullptr;
};
