// CRenderer: the engine's one central object over the device. It owns the device and everything
// made on it (texture managers, built-in effect slots, render targets, internal buffers, the 2D
// quad batch), keeps the current transforms, lights, bound textures and render-target state, and
// holds the option registry through which the render-state switch, the device set-up, the
// texture code and the mesh drawing talk to each other. One instance per process (the client's
// CRenderer is its CRender); main thread only.
//
// The fields are public for the engine's own code: the mesh drawing works on the renderer's
// records directly. The client reaches the renderer only through CEngine (lib3d/engine.h).
#pragma once

#include <cstdint>

#include "lib3d/math/matrix.h"
#include "lib3d/math/vector.h"
#include "lib3d/render/draw_mode.h"
#include "lib3d/render/light_slot.h"
#include "lib3d/render/linked_list.h"
#include "lib3d/render/material.h"
#include "lib3d/render/quad_vertex.h"
#include "lib3d/render/render_state.h"
#include "lib3d/render/renderer_options.h"
#include "lib3d/render/texture_id.h"
#include "lib3d/render/vertex_buffer.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/d3dx8_effect.h"

class CTextureManager;
class CObject3D;
struct CFace3D;

constexpr int kBuiltinEffectCount = 19;
constexpr int kRenderTargetSetCount = 10;
constexpr int kEffectTextureHolders = 6;
// RS_PASS value of the device's back buffer as render target.
constexpr int32_t kTargetScreen = 13;

// A lightmap record of the mesh upload, owning its two buffers; no operation of the engine adds one.
struct CLightmapRecord {
  uint8_t* buffers[2];
};

class CRenderer {
 public:
  CRenderer();
  ~CRenderer();
  CRenderer(const CRenderer&) = delete;
  CRenderer& operator=(const CRenderer&) = delete;

  // ---- Options -------------------------------------------------------------------------------
  CRendererOption* FindOption(const char* name) { return options.Find(name); }
  // -666 when the option does not exist.
  int32_t GetOption(const char* name) { return options.Get(name); }
  CRendererOption* FindOrAddOption(const char* name) { return options.FindOrAdd(name); }
  // The value's address, creating the option (value 0) when absent.
  int32_t* OptionRef(const char* name) { return options.Ref(name); }
  void SetDefaultOptions() { options.SetDefaults(); }

  // ---- Device set-up, loss and release --------------------------------------------------------
  // 1 on success, 0 on failure. A second call moves the existing device to the new size through
  // a reset instead of creating a device.
  int InitDeviceWindowed(int width, int height, int colourMode);
  int InitDeviceFullscreen(int width, int height, int colourMode);
  // True when a frame may be drawn; false while the device is lost and in the frame of a reset.
  bool BeginScene();
  void FreeVideo();
  void InitDeviceResources();
  void FreeInternalResources();
  // The technique choice of effect slots 6, 7 and 8 from options "J", "a", "b", "c".
  void SelectTechniques();
  // Gives the device every light whose light-set byte is 1, as its kind, enabled or not.
  void RestoreLights();

  // ---- Frame --------------------------------------------------------------------------------
  // Clears the viewport to transparent black, depth 1 (and stencil 0 when there is a stencil),
  // then resets texture stages 0 and 1.
  void Clear();
  void EndScene();
  void Present();
  void InitViewport();

  // ---- Render-state switch -------------------------------------------------------------------
  void SetState(int32_t state, uint32_t value);
  // Every state of the mode at once (a pending 2D batch is drawn first, under the states it was
  // queued in); textures are bound after it.
  void SetDrawMode(DrawMode mode);
  // Whether the textures made from now on get mipmaps, and clamp their coordinates instead of
  // repeating.
  void SetTextureMipmaps(bool on);
  void SetTextureClamp(bool on);
  // Whether environment-mapped meshes take the lights as well as their map.
  void SetEnvironmentLit(bool on);

  // ---- Transforms, lights, picking ----------------------------------------------------------
  void SetWorld(CMatrix matrix);
  // The device's view is the matrix with its second column negated; the renderer keeps the matrix.
  void SetView(CMatrix matrix);
  void SetProjection();
  // The world point at view depth 1 under the screen position.
  CVector3 PickRay(float x, float y);
  void SetAmbient(float r, float g, float b);
  void SetPointLight(int slot, float x, float y, float z, float r, float g, float b, float attenuation,
                     float range);
  void SetDirectionalLight(int slot, float x, float y, float z, float r, float g, float b);
  void EnableLight(int slot);
  void DisableLight(int slot);
  // The nearest enabled light among slots 0..63, or -1.
  int FindNearestLight(float x, float y, float z);
  int FindNearestLightExcept(int excluded, float x, float y, float z);

  // ---- Textures -------------------------------------------------------------------------------
  TextureId CreateTexture(int size, const uint8_t* rgba, int sourceSize, int flags);
  void BindTexture(TextureId id);
  void BindTextureStage1(TextureId id);
  void ReleaseTexture(TextureId id);
  void ReleaseAllTextures();
  bool IsTextureValid(TextureId id);
  void SetTextureGroup(const char* group);
  d3d8::IDirect3DTexture8* GetDeviceTexture(TextureId id);
  // Null when the slot holds no texture (callers test it before calling the setters).
  CMaterial* GetMaterial(TextureId id);
  void FreeLightmaps();

  // ---- 2D quads ---------------------------------------------------------------------------------
  void DrawQuad2D(float x, float y, float w, float h, float s0, float t0, float s1, float t1, float r, float g,
                  float b);
  void DrawQuad2DAlpha(float x, float y, float w, float h, float s0, float t0, float s1, float t1, float r,
                       float g, float b, float alpha);
  void Flush2D();

  // ---- Layers at a lower resolution (reduced_layer.cpp) ------------------------------------------
  // The draws up to EndReducedLayer go to a target of the viewport divided by divisor (1..16) on
  // each side, cleared to black, without depth buffer; 2D quads meanwhile are in the target's
  // pixels. False, with the draws going on to the screen, when no such target can be made (a
  // backend without render-target textures) or a layer is already open.
  bool BeginReducedLayer(int divisor);
  // Back to the screen, and the layer added onto it, softened over squares of four texels and
  // stretched with bilinear filtering.
  void EndReducedLayer();

  // ---- Screenshots ------------------------------------------------------------------------------
  // Writes the back buffer under the prefix followed by the first free number of at least four
  // digits and ".png"; a trailing ".png" of the prefix is dropped first. False when nothing was
  // written (no back buffer to read, or the file cannot be written).
  bool Screenshot(const char* prefix);

  // ---- Meshes (defined with the mesh code) ---------------------------------------------------
  CVertexBuffer* UploadMesh(CObject3D* mesh, uint32_t flags);
  // Draws the buffer under the current world transform; nothing for a null buffer.
  void DrawMesh(CVertexBuffer* buffer);
  void DrawFace(const CFace3D* face);

  // ---- Records ----------------------------------------------------------------------------------
  CRendererOptions options;
  int32_t currentTarget = 0;        // kTargetScreen, or the RS_PASS value of the current set
  int32_t textureIdOffset = 1;
  uint8_t stencilPresent = 0;
  int32_t renderTargetCount = 0;    // 0..10 sets made by the device set-up
  uint8_t lightSet[kLightSlotCount] = {};
  CLinkedList<CLightmapRecord> lightmaps;
  uint8_t specularFlag = 1;
  int32_t textureIdOffset2 = 0;
  int32_t textureIdOffset3 = 0;
  int32_t verticesDrawn = 0;
  int32_t trianglesDrawn = 0;
  int32_t renderTargetSize[kRenderTargetSetCount];
  uint8_t renderTargetSizesSet = 0;
  CTextureManager* textures = nullptr;          // the main texture manager
  CTextureManager* lightmapTextures = nullptr;  // never filled
  uint32_t tweenDeclaration = 0;                // vertex shader of the mesh drawing
  int32_t batch2DCount = 0;
  CQuadVertex* batch2D = nullptr;
  d3d8::ID3DXEffect* currentLightmapEffect = nullptr;
  d3d8::ID3DXEffect* currentSecondEffect = nullptr;
  d3d8::ID3DXEffect* effects[kBuiltinEffectCount] = {};
  uint8_t effectsCreated = 0;
  int32_t adapter = -1;
  int32_t colourMode = 0;
  d3d8::D3DFORMAT displayFormat{};
  d3d8::D3DFORMAT renderTargetFormat{};
  d3d8::D3DFORMAT renderTargetDepthFormat{};
  d3d8::D3DFORMAT backBufferFormat16{};
  d3d8::D3DFORMAT depthFormat16{};
  d3d8::D3DFORMAT backBufferFormat24{};
  d3d8::D3DFORMAT depthFormat24{};
  d3d8::IDirect3DTexture8* blackTexture = nullptr;
  d3d8::IDirect3DTexture8* whiteTexture = nullptr;
  d3d8::IDirect3DBaseTexture8* effectTextures[kEffectTextureHolders] = {};
  d3d8::IDirect3D8* d3d = nullptr;
  d3d8::IDirect3DDevice8* device = nullptr;
  d3d8::IDirect3DSurface8* backBuffer = nullptr;
  d3d8::IDirect3DSurface8* savedRenderTarget = nullptr;
  d3d8::IDirect3DSurface8* savedDepthSurface = nullptr;
  d3d8::IDirect3DTexture8* renderTargetTexture[kRenderTargetSetCount] = {};
  d3d8::IDirect3DSurface8* renderTargetSurface[kRenderTargetSetCount] = {};
  d3d8::IDirect3DSurface8* renderTargetDepth[kRenderTargetSetCount] = {};
  d3d8::D3DVIEWPORT8 renderTargetViewport[kRenderTargetSetCount] = {};
  d3d8::IDirect3DTexture8* reducedTexture = nullptr;  // the reduced layers' target, default pool
  d3d8::IDirect3DSurface8* reducedSurface = nullptr;
  d3d8::IDirect3DTexture8* reducedSoftTexture = nullptr;  // its softened copy, the same size
  d3d8::IDirect3DSurface8* reducedSoftSurface = nullptr;
  uint32_t reducedWidth = 0, reducedHeight = 0;
  uint8_t reducedLayerOpen = 0;
  d3d8::IDirect3DSurface8* reducedScreen = nullptr;       // the targets to go back to
  d3d8::IDirect3DSurface8* reducedScreenDepth = nullptr;
  d3d8::D3DCAPS8 caps{};
  d3d8::D3DPRESENT_PARAMETERS presentParameters{};
  d3d8::D3DVIEWPORT8 viewport{};
  d3d8::D3DVIEWPORT8 mainViewport{};
  d3d8::IDirect3DVertexBuffer8* faceVertexBuffer = nullptr;    // 96 bytes XYZ|DIFFUSE|TEX1
  d3d8::IDirect3DVertexBuffer8* shadowVertexBuffer = nullptr;  // 64 bytes XYZ|DIFFUSE
  uint32_t stage0ColorOp = 4;  // D3DTOP_MODULATE
  uint32_t stage1ColorOp = 4;
  void* windowHandle = nullptr;
  int32_t windowHandle2 = 0;
  int32_t Width = 1024;
  int32_t Height = 768;
  float aspectFactor = 1.0f;
  float focal = 768.0f;
  float nearPlane = 0.1f;
  float farPlane = 3000.0f;
  uint8_t renderTargetsEnabled = 0;
  int32_t internalTextureSize = 256;
  CLightSlot lights[kLightSlotCount] = {};
  CVertexBuffer internalBuffers[4];  // dynamic buffers of the engine, made with the device
  TextureId currentTexture0 = kNoTexture;
  TextureId currentTexture1 = kNoTexture;
  CMatrix view;
  CMatrix world;
  CMatrix projection;
  float ambient[3] = {};
  int32_t shadowWord = 0;
};

// Process-wide values of the device set-up: the first renderer set up, the first device made
// and what that device can do.
extern CRenderer* g_sharedRenderer;
extern d3d8::IDirect3DDevice8* g_sharedDevice;
extern bool g_capsMultitexture;
extern bool g_capsDot3;
extern bool g_capsPs14;
extern bool g_hardwareVertexProcessing;

// Releases the reduced layers' target, as every default-pool object before a reset.
void ReleaseReducedLayer(CRenderer& r);

// Records the device as the process-wide device of the GPU mesh buffers unless one is recorded.
void SetSharedDevice(d3d8::IDirect3DDevice8* device);
// The engine log: its switch starts off and nothing turns it on, so it writes nothing.
void EngineLog(const char* text);
// 1 when the file opens for reading, else 0.
int FileExists(const char* path);
