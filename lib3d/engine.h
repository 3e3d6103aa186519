// CEngine: all that the client asks of the 3D engine, in one place. The window and its device,
// the frame, the camera and the lens, the world transform, the lights, the textures, the draw
// modes, the GPU buffers and models it makes, and the draws of meshes, faces and screen quads.
// Meshes, transforms and textures are passed to each call; nothing of the device shows here. The
// engine's one object behind it is the client renderer (CRender), made by MakeEngine. Main
// thread only.
//
// The types the calls take come with this header: the math types, the camera, the meshes the
// client builds (CObject3D) and the models it reads (VYX3D), the GPU buffers the engine makes of
// them (CVertexBuffer), texture ids, draw modes and the engine's data folder.
#pragma once

#include <cstdint>

#include "lib3d/math/math_types.h"
#include "lib3d/model/object3d.h"
#include "lib3d/model/vyx3d.h"
#include "lib3d/render/camera.h"
#include "lib3d/render/data_folder.h"
#include "lib3d/render/draw_mode.h"
#include "lib3d/render/texture_id.h"
#include "lib3d/render/vertex_buffer.h"

// The client's TrueType start and stop (its font code fills them in before it makes its engine):
// construction calls the start and ignores its result, destruction calls the stop. Unset hooks
// are skipped.
struct TrueTypeHooks {
  int (*start)() = nullptr;
  void (*stop)() = nullptr;
};
extern TrueTypeHooks g_trueTypeHooks;

class CEngine {
 public:
  virtual ~CEngine() = default;

  // ---- Window, device and frame ------------------------------------------------------------
  // 1, or -1 when SDL cannot be started or the window or its device cannot be made (SDL_GetError
  // may tell why).
  virtual int InitVideo(int width, int height, int fullScreen) = 0;
  // Moves the device to the new size and mode; false when it cannot.
  virtual bool ResizeVideo(int width, int height, int fullScreen) = 0;
  // Releases the device and everything made on it.
  virtual void FreeVideo() = 0;
  // The back buffer's size in pixels.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // 0, the window keeping its icon, when the PNG file cannot be read or there is no video.
  virtual int SetWindowIcon(const char* path) = 0;
  // 1 when the frame may be drawn (cleared, with the camera's view, the projection and the
  // default light set); 0 while the device is lost or in the frame of a reset: nothing is drawn
  // then and EndFrame is not called.
  virtual int BeginFrame() = 0;
  // Ends the scene and presents it.
  virtual void EndFrame() = 0;
  // The parts of a frame for a caller that sets its own view: true when the frame may be drawn.
  virtual bool BeginScene() = 0;
  // Clears to transparent black, depth 1.
  virtual void Clear() = 0;
  virtual void EndScene() = 0;
  virtual void Present() = 0;
  // Writes the back buffer as the first free "<prefix>NNNN.png"; false when nothing was written.
  virtual bool Screenshot(const char* prefix) = 0;

  // ---- Camera, lens and transforms ---------------------------------------------------------
  // The orbit camera whose view BeginFrame sets; never null after construction succeeded.
  virtual CCamera* GetCamera() = 0;
  // The focal length in pixels and the depth range of the projection; they take effect at the
  // next SetProjection or BeginFrame.
  virtual void SetLens(float focal, float nearPlane, float farPlane) = 0;
  virtual float Focal() const = 0;
  virtual float NearPlane() const = 0;
  virtual float FarPlane() const = 0;
  // The whole back buffer as viewport.
  virtual void InitViewport() = 0;
  virtual void SetProjection() = 0;
  virtual void SetView(CMatrix view) = 0;
  // The world transform of the draws that follow.
  virtual void SetWorld(CMatrix world) = 0;
  // The world point at view depth 1 under the screen position.
  virtual CVector3 PickRay(float x, float y) = 0;

  // ---- Lights ------------------------------------------------------------------------------
  virtual void SetAmbient(float r, float g, float b) = 0;
  virtual void SetPointLight(int slot, float x, float y, float z, float r, float g, float b, float attenuation,
                             float range) = 0;
  virtual void EnableLight(int slot) = 0;

  // ---- Textures ----------------------------------------------------------------------------
  // The PNG file of that name in the data folder, with alpha. A missing or unreadable file gives a
  // 32 x 32 black placeholder; a non-square image is resampled to the square of its width.
  virtual TextureId LoadTexture(const char* name) = 0;
  // The PNG file at path as it is (TextureCreationFlag bits); kNoTexture when it cannot be read
  // or is not square.
  virtual TextureId LoadSquarePicture(const char* path, int flags) = 0;
  // A size x size texture from sourceSize x sourceSize RGBA pixels (TextureCreationFlag bits).
  virtual TextureId CreateTexture(int size, const uint8_t* rgba, int sourceSize, int flags) = 0;
  virtual void ReleaseTexture(TextureId id) = 0;
  virtual bool IsTextureValid(TextureId id) = 0;
  // Whether the textures made from now on get mipmaps, and clamp instead of repeating.
  virtual void SetTextureMipmaps(bool on) = 0;
  virtual void SetTextureClamp(bool on) = 0;
  // The shade (0 black .. 1 as drawn) and opacity a mesh drawn with this texture takes (its
  // material's diffuse and ambient); nothing for an id that holds no texture.
  virtual void SetTextureTint(TextureId id, float shade, float alpha) = 0;

  // ---- Draws -------------------------------------------------------------------------------
  // Every state of the mode at once; textures are bound after it.
  virtual void SetDrawMode(DrawMode mode) = 0;
  // Whether environment-mapped meshes take the lights as well as their map.
  virtual void SetEnvironmentLit(bool on) = 0;
  // The texture of the draws that follow, on the first stage.
  virtual void BindTexture(TextureId id) = 0;
  // Draws the buffer under the world transform; nothing for a null buffer.
  virtual void DrawMesh(CVertexBuffer* buffer) = 0;
  // One face of a mesh, through the engine's small dynamic buffer.
  virtual void DrawFace(const CFace3D* face) = 0;
  // Screen quads in pixels with their texture coordinates and colour, batched until the next
  // change of state.
  virtual void DrawQuad2D(float x, float y, float w, float h, float s0, float t0, float s1, float t1, float r,
                          float g, float b) = 0;
  virtual void DrawQuad2DAlpha(float x, float y, float w, float h, float s0, float t0, float s1, float t1,
                               float r, float g, float b, float alpha) = 0;

  // ---- Layers at a lower resolution --------------------------------------------------------
  // The draws up to EndReducedLayer go to a target of the screen divided by divisor (1..16) on
  // each side, cleared to black and without depth buffer, for soft light that costs a fraction
  // of the fill; screen quads drawn meanwhile are in the target's pixels. False, with the draws
  // going to the screen as before, when the device cannot make such a target or a layer is
  // already open.
  virtual bool BeginReducedLayer(int divisor) = 0;
  // Back to the screen, with the layer added onto it, stretched and filtered; nothing when no
  // layer is open.
  virtual void EndReducedLayer() = 0;

  // ---- GPU buffers and models --------------------------------------------------------------
  // Each buffer below is the caller's, drawn by DrawMesh and let go by DeleteVertexBuffer.
  // The mesh's faces grouped in batches of one texture, second texture and alpha (MeshFlags
  // bits); null when the mesh is refused or needs more vertices than 16-bit indices address.
  virtual CVertexBuffer* UploadMesh(CObject3D* mesh, uint32_t flags) = 0;
  // The mesh's vertices and faces as they stand, drawn at once with the texture bound; null when
  // the mesh is refused or the device cannot hold it.
  virtual CVertexBuffer* UploadFlatMesh(const CObject3D* mesh, uint32_t flags) = 0;
  // One zero-area quad per distinct edge of the mesh (CVertexBuffer::BuildEdgeBuffer); null when
  // the mesh has no edge, more than 16-bit indices address, or the device cannot hold them.
  virtual CVertexBuffer* UploadMeshEdges(const CObject3D* mesh, uint32_t flags) = 0;
  // An empty buffer of that many vertices in the layout of the flags and that many indices, to
  // be written under lock; null when the counts are refused or the device cannot hold it.
  virtual CVertexBuffer* CreateBuffer(uint32_t flags, int32_t vertices, int32_t indices) = 0;
  // The model's textures read from the folder under the texture group of that number, and its
  // faces given them (VYX3D::UploadModelTextures); nothing for a null model.
  virtual void UploadModelTextures(VYX3D* model, int32_t group, const char* folder) = 0;
  // The model's rest pose and one buffer of each mesh node, in place of those it had
  // (VYX3D::UploadMeshes); nothing for a null model.
  virtual void UploadModelMeshes(VYX3D* model, uint32_t flags) = 0;
};

// The engine of the client; never null.
CEngine* MakeEngine();
