// The device state as the program set it, starting from Direct3D 8's defaults. Backends read it
// at draw time; Get* calls answer from it; Reset returns it to the defaults.
#pragma once

#include <map>

#include "platform/gfx/d3d8.h"

namespace d3d8 {

class TextureObject;
class VertexBufferObject;
class IndexBufferObject;

constexpr UINT kMaxStreams = 4;
constexpr DWORD kMaxLights = 1 << 20;

struct LightSlot {
  D3DLIGHT8 light;
  bool enabled;
};

struct StreamBinding {
  VertexBufferObject* buffer;
  UINT stride;
};

struct DeviceState {
  DWORD renderStates[kRenderStateCount];
  DWORD stageStates[kMaxTextureStages][kStageStateCount];
  D3DMATRIX world, view, projection;
  D3DMATRIX textureTransforms[kMaxTextureStages];
  D3DVIEWPORT8 viewport;
  D3DMATERIAL8 material;
  std::map<DWORD, LightSlot> lights;
  TextureObject* textures[kMaxTextureStages];
  StreamBinding streams[kMaxStreams];
  IndexBufferObject* indices;
  UINT baseVertexIndex;
  DWORD vertexShader;  // an FVF code or a shader handle (bit 0 set)
  DWORD pixelShader;   // 0: the texture stages
  float vertexConstants[kVertexShaderConstantCount][4];
  float pixelConstants[kPixelShaderConstantCount][4];
  // Bumped whenever lights or the material change, so backends re-send them only then.
  unsigned lightsVersion;
  unsigned materialVersion;
};

// Fills state with the defaults for a back buffer of width × height. Bindings are set to null
// without releasing anything (the caller releases them first).
void SetDefaultState(DeviceState* state, UINT width, UINT height);

// The light LightEnable creates for an index that was never set.
D3DLIGHT8 DefaultLight();

// Whether a render state code exists (Get/SetRenderState refuse the others).
bool IsRenderState(DWORD state);

}  // namespace d3d8
