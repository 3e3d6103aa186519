// D3DX's effect object over the device: an effect text parsed once (effect_description.h), its
// techniques chosen by name, index or validation against the device's capabilities, and its
// passes applied through the device's public state calls.
//
// Begin(&passes, 0) records the device state that any pass of the current technique assigns
// (render states, stage states, textures, shaders, shader constants) and End puts it back, so an
// effect draw leaves the device as it found it; D3DXFX_DONOTSAVESTATE skips that.
// FindNextValidTechnique searches from the named technique itself (or the first one) onwards.
#pragma once

#include "platform/gfx/d3d8.h"
#include "platform/gfx/d3dx8_math.h"

namespace d3d8 {

struct D3DXVECTOR4 {
  float x, y, z, w;
};

struct D3DXTECHNIQUE_DESC {
  const char* Name;  // valid as long as the effect lives
  UINT Index;
  UINT Passes;
};

constexpr DWORD D3DXFX_DONOTSAVESTATE = 0x1;

// Compilation messages are never returned; callers pass null.
class ID3DXBuffer;

class ID3DXEffect : public IUnknownObject {
 public:
  virtual HRESULT GetTechniqueDesc(const char* technique, D3DXTECHNIQUE_DESC* desc) = 0;
  virtual HRESULT SetTechnique(const char* technique) = 0;
  virtual HRESULT SetTechnique(UINT index) = 0;
  // The first technique from `from` (null: the first of the effect) whose passes all fit the
  // device; D3DERR_NOTFOUND when none does.
  virtual HRESULT FindNextValidTechnique(const char* from, D3DXTECHNIQUE_DESC* desc) = 0;

  virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
  virtual HRESULT Pass(UINT pass) = 0;
  virtual HRESULT End() = 0;

  // Parameters, by the name the effect text declares (with case). A matrix goes to shader
  // constants transposed, one column per register; a dword goes to a constant as the number it
  // is, in all four components.
  virtual HRESULT SetMatrix(const char* name, const D3DXMATRIX* matrix) = 0;
  virtual HRESULT SetVector(const char* name, const D3DXVECTOR4* vector) = 0;
  virtual HRESULT SetTexture(const char* name, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT SetDword(const char* name, DWORD value) = 0;

  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};

// Parses text (length characters) and creates the effect's shaders on the device. On success
// *effect holds one reference; on failure it is null and the result says why: D3DERR_INVALIDCALL
// for a null argument, E_FAIL for a text the parser refuses or a shader the device refuses.
HRESULT D3DXCreateEffect(IDirect3DDevice8* device, const void* text, UINT length, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors);

}  // namespace d3d8
