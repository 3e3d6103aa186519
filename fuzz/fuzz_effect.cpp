// Effect texts on the recording device: D3DXCreateEffect parses the text and creates its shaders;
// an effect it makes has every parameter set by its declared name and type, and each of its
// techniques chosen and drawn through Begin, every pass and End. The device must end each input
// holding no object the effect made.
#include <cstdint>
#include <string>

#include "fuzz/recording_device.h"
#include "platform/gfx/d3dx8_effect.h"
#include "platform/gfx/effect_description.h"

using namespace d3d8;

namespace {
void SetEveryParameter(ID3DXEffect* effect, const EffectDescription& description, IDirect3DBaseTexture8* texture) {
  D3DXMATRIX matrix;
  for (int i = 0; i < 16; ++i) (&matrix._11)[i] = float(i) - 4.5f;
  const D3DXVECTOR4 vector = {0.25f, -1, 2, 1e30f};
  for (const EffectParameter& p : description.parameters) {
    switch (p.type) {
      case EffectParameterType::Texture: effect->SetTexture(p.name.c_str(), texture); break;
      case EffectParameterType::Matrix: effect->SetMatrix(p.name.c_str(), &matrix); break;
      case EffectParameterType::Vector: effect->SetVector(p.name.c_str(), &vector); break;
      case EffectParameterType::Dword: effect->SetDword(p.name.c_str(), 0xFFFFFFFFu); break;
    }
  }
}

void DrawEveryTechnique(ID3DXEffect* effect, const EffectDescription& description) {
  D3DXTECHNIQUE_DESC desc;
  effect->FindNextValidTechnique(nullptr, &desc);
  for (UINT t = 0; t < description.techniques.size(); ++t) {
    if (effect->SetTechnique(t) != D3D_OK) __builtin_trap();  // every parsed technique exists
    effect->GetTechniqueDesc(description.techniques[t].name.c_str(), &desc);
    effect->FindNextValidTechnique(description.techniques[t].name.c_str(), &desc);
    for (DWORD flags : {DWORD(0), D3DXFX_DONOTSAVESTATE}) {
      UINT passes = 0;
      if (effect->Begin(&passes, flags) != D3D_OK) continue;
      if (passes != description.techniques[t].passes.size()) __builtin_trap();
      for (UINT p = 0; p <= passes; ++p) effect->Pass(p);  // one past the last is refused
      effect->End();
    }
  }
  effect->SetTechnique(static_cast<UINT>(description.techniques.size()));
  effect->SetTechnique("");
  effect->OnLostDevice();
  effect->OnResetDevice();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirect3DDevice8* device = fuzz::RecordingDevice();
  ID3DXEffect* effect = nullptr;
  const HRESULT made = D3DXCreateEffect(device, data, static_cast<UINT>(size), &effect, nullptr);
  if ((made == D3D_OK) != (effect != nullptr)) __builtin_trap();
  if (effect) {
    EffectDescription description;
    std::string error;
    if (!ParseEffect(reinterpret_cast<const char*>(data), size, &description, &error)) __builtin_trap();
    IDirect3DTexture8* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    SetEveryParameter(effect, description, texture);
    DrawEveryTechnique(effect, description);
    if (effect->Release() != 0) __builtin_trap();
    if (texture) texture->Release();
    for (DWORD stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
    device->SetVertexShader(0);
    device->SetPixelShader(0);
  }
  fuzz::EndInput();
  return 0;
}
