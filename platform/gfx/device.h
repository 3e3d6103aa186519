// The device front end: validates every call, keeps the state cache and the resources' CPU
// copies, logs calls into the recording log when there is one, emulates device loss, and hands
// clears, draws, presentation and read-back to its backend.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/object_base.h"
#include "platform/gfx/render_backend.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/shader_records.h"
#include "platform/gfx/state_cache.h"

namespace d3d8 {

class FactoryObject;

// The private destructor rules out stack instances and a plain unique_ptr: a device lives on the
// heap and ends through its reference count.
class Device final : public IDirect3DDevice8, public ObjectBase {
 public:
  // Ownership of the backend moves in with the unique_ptr, while the factory and the log come as
  // plain pointers. A constructor has no result to return, so failure to get a back buffer shows
  // up only in Open, which has to succeed before the device is used.
  Device(FactoryObject* factory, std::unique_ptr<RenderBackend> backend, RecordingLog* log,
         const D3DPRESENT_PARAMETERS& params, DWORD behaviourFlags);
  // Opens the backend's back buffer; false (with LastRefusal set) when it cannot.
  bool Open();

  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* src, const RECT* dst, HWND window, const void* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  // In Direct3D 8 a levels value of 0 asks for the full mip chain: 256x64 gives 9 levels, from
  // 256x64 down to 1x1.
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* colour, IDirect3DSurface8* depth) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override;
  // The vertex count follows from the primitive type, so the caller's memory must cover it: 2
  // triangles as a list take 6 vertices, which at a stride of 20 is 120 bytes.
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
  HRESULT CreateVertexShader(const DWORD* declaration, const char* vs11Source, DWORD* handle, DWORD usage) override;
  // One DWORD carries either an FVF code or a handle from CreateVertexShader, so a handle must
  // never be mistakable for an FVF code.
  HRESULT SetVertexShader(DWORD fvfOrHandle) override;
  HRESULT GetVertexShader(DWORD* fvfOrHandle) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  // The count is in registers of four floats, not in bytes or floats: a count of 4 from register 0
  // reads 64 bytes and covers registers 0 to 3.
  HRESULT SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count) override;
  HRESULT GetVertexShaderConstant(DWORD firstRegister, void* data, DWORD count) override;
  HRESULT CreatePixelShader(const char* ps14Source, DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT GetPixelShader(DWORD* handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;
  HRESULT SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count) override;
  HRESULT GetPixelShaderConstant(DWORD firstRegister, void* data, DWORD count) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  // Direct3D 8 takes the base vertex here rather than in the draw call. It is added to each index
  // fetched: with a base of 100, index 3 selects vertex 103.
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;

  // A vertex shader whose program is ARB vertex program text already (tests of the program
  // plumbing, and callers that translate themselves).
  HRESULT CreateVertexShaderFromArb(const DWORD* declaration, const std::string& arbText, DWORD* handle);
  HRESULT CreatePixelShaderFromArb(const std::string& arbText, DWORD* handle);

  // Loss emulation: DEVICELOST for lostReports calls of TestCooperativeLevel, then DEVICENOTRESET.
  void Lose(int lostReports);

  // For resources and the backend.
  RecordingLog* log() const { return log_; }
  void Log(const std::string& text);
  void LogData(const std::string& text, const void* data, size_t bytes);
  RenderBackend* backend() const { return backend_.get(); }
  // The object is remembered by address, so it must be unregistered before it is freed, or the map
  // would keep a dangling key.
  void RegisterDefaultResource(ObjectBase* object, const std::string& what);
  void UnregisterDefaultResource(ObjectBase* object);
  // Called by resources that go: nothing of theirs stays bound.
  void ReadBackBuffer(std::vector<uint8_t>* bgra, UINT* pitch);
  UINT width() const { return width_; }
  UINT height() const { return height_; }
  // This is a reference to the live state, so later Set calls show through it; copy it to keep a
  // snapshot.
  const DeviceState& state() const { return state_; }

 protected:
  void OnLastExternalRelease() override;

 private:
  ~Device() override;
  // Lose(2) gives two DEVICELOST answers from TestCooperativeLevel, and the third call answers
  // DEVICENOTRESET.
  enum class Loss { None, Lost, NotReset };
  // Returning an HRESULT lets a method report the failure and leave in a single return statement.
  HRESULT Fail(const std::string& call, HRESULT hr, const std::string& why);
  void ReleaseBindings();
  // Tells the backend the bound colour and depth surfaces.
  void SendTargets();
  // Being const, the check leaves the device's own members as they are; the reason for a refusal
  // goes out through the string.
  bool ValidatePresentParameters(const D3DPRESENT_PARAMETERS& p, std::string* why) const;
  bool SelectLayout(DrawCall* call);
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, DrawCall* call);
  bool PrepareStreams(DrawCall* call, UINT firstVertex, std::string* why);

  FactoryObject* factory_;
  // Members are destroyed in reverse order of declaration, so the shader records, the layout and
  // the state below go before the backend does. Moving this member down would change that.
  std::unique_ptr<RenderBackend> backend_;
  RecordingLog* log_;
  D3DPRESENT_PARAMETERS params_;
  DWORD behaviour_;
  UINT width_ = 0, height_ = 0;
  DeviceState state_;
  SurfaceObject* backBuffer_ = nullptr;
  SurfaceObject* depthSurface_ = nullptr;  // null without an automatic depth buffer
  SurfaceObject* renderTarget_ = nullptr;  // bound colour target (internal reference); null: the back buffer
  // The bound depth surface: depthSurface_ (no reference taken), a created one (internal
  // reference), or null for none.
  SurfaceObject* depthTarget_ = nullptr;
  bool inScene_ = false;
  Loss loss_ = Loss::None;
  // Counts the DEVICELOST answers still owed, so it matters only while the loss state is Lost.
  int lostReportsLeft_ = 0;
  std::map<ObjectBase*, std::string> defaultResources_;
  // The map owns its records: erasing a handle destroys the record, and any plain pointer to it
  // must be dropped first.
  std::map<DWORD, std::unique_ptr<VertexShaderRecord>> vertexShaders_;
  std::map<DWORD, std::unique_ptr<PixelShaderRecord>> pixelShaders_;
  // Starting at 1 keeps 0 free, which in Direct3D 8 stands for no pixel shader when passed to
  // SetPixelShader.
  DWORD nextShaderNumber_ = 1;
  VertexLayout fvfLayout_;
  // Tells which FVF code the cached layout belongs to, so the two must change together; a stale
  // pair would describe vertices wrongly.
  DWORD fvfLayoutCode_ = 0;
  // As a member, the vector keeps its allocation between uses, so refilling it with no more bytes
  // than before allocates nothing.
  std::vector<uint8_t> upBuffer_;
};

}  // namespace d3d8
