// The effect object: parameters, technique choice, and passes applied through the device's public
// calls, with the device state the technique touches saved at Begin and restored at End.
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/d3dx8_effect.h"
#include "platform/gfx/effect_description.h"
#include "platform/gfx/effect_validate.h"

namespace d3d8 {

namespace {

// One slot per declared parameter, whatever its type; the declared type decides which member is
// read. A parameter that was not set yet reads as zeros or a null texture, because of these
// initialisers.
struct ParameterValue {
  float floats[16] = {};  // a matrix, or a vector in the first four
  DWORD dword = 0;
  IDirect3DBaseTexture8* texture = nullptr;  // one reference held
};

// What Begin recorded, to be put back by End.
struct SavedState {
  // A setting whose getter failed has no entry in these lists, so Restore leaves it as the passes
  // left it.
  std::vector<std::pair<DWORD, DWORD>> renderStates;                  // state, value
  std::vector<std::pair<std::pair<DWORD, DWORD>, DWORD>> stageStates; // (stage, state), value
  std::vector<std::pair<DWORD, IDirect3DBaseTexture8*>> textures;     // stage, texture (one reference)
  bool vertexShader = false;
  DWORD vertexShaderHandle = 0;
  bool pixelShader = false;
  DWORD pixelShaderHandle = 0;
  std::vector<std::pair<DWORD, std::vector<float>>> constants;        // first register, values
};

// Direct3D reports a shader version as a tag in the high word and major and minor in the low word.
// A vertex version 0xFFFE0101 passes the tag check and becomes 0x0101, a pixel version 0xFFFF0104
// becomes 0x0104, and a word with another tag counts as 0. When the caps cannot be read, the
// result is a default EffectCapabilities.
EffectCapabilities CapabilitiesOf(IDirect3DDevice8* device) {
  D3DCAPS8 caps;
  std::memset(&caps, 0, sizeof caps);
  EffectCapabilities c;
  if (device->GetDeviceCaps(&caps) != D3D_OK) return c;
  c.maxTextureBlendStages = caps.MaxTextureBlendStages;
  c.maxSimultaneousTextures = caps.MaxSimultaneousTextures;
  c.textureOpCaps = caps.TextureOpCaps;
  c.vertexShaderVersion = (caps.VertexShaderVersion & 0xFFFF0000u) == 0xFFFE0000u ? caps.VertexShaderVersion & 0xFFFF : 0;
  c.pixelShaderVersion = (caps.PixelShaderVersion & 0xFFFF0000u) == 0xFFFF0000u ? caps.PixelShaderVersion & 0xFFFF : 0;
  return c;
}

class EffectObject final : public ID3DXEffect {
 public:
  // values_ is sized from effect_ and not from description, which has been moved from by then.
  // This relies on effect_ being declared before values_, since members are initialised in
  // declaration order.
  EffectObject(IDirect3DDevice8* device, EffectDescription description)
      : device_(device), effect_(std::move(description)), values_(effect_.parameters.size()) {
    device_->AddRef();
  }

  // Creates the passes' shaders. A shader the device refuses leaves its technique unrunnable
  // (the validator then passes over it) rather than failing the effect, so that texts whose
  // fallback techniques avoid a missing shader version still create.
  void CreateShaders() {
    for (size_t t = 0; t < effect_.techniques.size(); ++t) {
      for (const EffectPass& pass : effect_.techniques[t].passes) {
        PassShaders shaders;
        if (pass.hasVertexShader) {
          const std::vector<uint32_t>& decl = pass.vertexShader.declaration;
          // In Direct3D 8 a null function creates a shader for the fixed-function pipeline, so a
          // declaration without vs.1.1 text is passed as null and not as an empty string.
          const char* source = pass.vertexShader.source.empty() ? nullptr : pass.vertexShader.source.c_str();
          if (device_->CreateVertexShader(decl.data(), source, &shaders.vertexShader, 0) != D3D_OK) {
            shaders.vertexShader = 0;
            shaders.failed = true;
          }
        }
        if (pass.hasPixelShader) {
          if (device_->CreatePixelShader(pass.pixelShader.c_str(), &shaders.pixelShader) != D3D_OK) {
            shaders.pixelShader = 0;
            shaders.failed = true;
          }
        }
        // A pass without shaders gets a slot too, with both handles 0. FirstPassSlot finds a slot
        // by adding up pass counts, so leaving one out would shift the shaders of the passes after
        // it.
        shaders_.push_back(shaders);
      }
    }
  }

  ULONG AddRef() override { return ++references_; }

  ULONG Release() override {
    if (references_ == 0) return 0;
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetTechniqueDesc(const char* technique, D3DXTECHNIQUE_DESC* desc) override {
    int index = technique ? effect_.FindTechnique(technique) : current_;
    if (!desc || index < 0) return D3DERR_INVALIDCALL;
    Describe(index, desc);
    return D3D_OK;
  }

  HRESULT SetTechnique(const char* technique) override {
    if (!technique) return D3DERR_INVALIDCALL;
    int index = effect_.FindTechnique(technique);
    if (index < 0) return D3DERR_INVALIDCALL;
    return SetTechnique(static_cast<UINT>(index));
  }

  HRESULT SetTechnique(UINT index) override {
    // The technique cannot change between Begin and End: Pass looks up its passes through
    // current_, and Save recorded just the state that this technique touches.
    if (index >= effect_.techniques.size() || inBegin_) return D3DERR_INVALIDCALL;
    current_ = static_cast<int>(index);
    return D3D_OK;
  }

  // Searches in text order from the named technique, itself included, or from the first one when
  // from is null. A technique qualifies when its shaders were all created and the validator
  // accepts it for the device's caps. The result is described but not selected; that takes a call
  // to SetTechnique.
  HRESULT FindNextValidTechnique(const char* from, D3DXTECHNIQUE_DESC* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    int start = 0;
    if (from) {
      start = effect_.FindTechnique(from);
      if (start < 0) return D3DERR_INVALIDCALL;
    }
    EffectCapabilities caps = CapabilitiesOf(device_);
    for (size_t t = static_cast<size_t>(start); t < effect_.techniques.size(); ++t) {
      if (TechniqueRunnable(t) && TechniqueFitsCapabilities(effect_.techniques[t], caps, nullptr)) {
        Describe(static_cast<int>(t), desc);
        return D3D_OK;
      }
    }
    std::memset(desc, 0, sizeof *desc);
    return D3DERR_NOTFOUND;
  }

  // State is recorded for the whole technique at once, so the caller may run its passes in any
  // order before End. A second Begin without an End is refused, because its Save would replace the
  // recorded values with those the passes have set and lose the texture references held in saved_.
  HRESULT Begin(UINT* passes, DWORD flags) override {
    if (!passes || inBegin_ || effect_.techniques.empty()) return D3DERR_INVALIDCALL;
    const EffectTechnique& technique = effect_.techniques[current_];
    *passes = static_cast<UINT>(technique.passes.size());
    inBegin_ = true;
    saving_ = !(flags & D3DXFX_DONOTSAVESTATE);
    if (saving_) Save(technique);
    return D3D_OK;
  }

  // Assignments run in text order, so a later one to the same state wins. Parameter values are
  // read at this moment: a value set after Begin shows in the next Pass, and one set after a Pass
  // needs another Pass to reach the device.
  HRESULT Pass(UINT pass) override {
    if (!inBegin_) return D3DERR_INVALIDCALL;
    const EffectTechnique& technique = effect_.techniques[current_];
    if (pass >= technique.passes.size()) return D3DERR_INVALIDCALL;
    const PassShaders& shaders = shaders_[FirstPassSlot(current_) + pass];
    for (const EffectAssignment& a : technique.passes[pass].assignments) Apply(a, shaders);
    return D3D_OK;
  }

  HRESULT End() override {
    if (!inBegin_) return D3DERR_INVALIDCALL;
    // With D3DXFX_DONOTSAVESTATE nothing was recorded, and what the passes set stays on the
    // device.
    if (saving_) Restore();
    inBegin_ = false;
    return D3D_OK;
  }

  HRESULT SetMatrix(const char* name, const D3DXMATRIX* matrix) override {
    ParameterValue* value = Find(name, EffectParameterType::Matrix);
    if (!value || !matrix) return D3DERR_INVALIDCALL;
    // All sixteen floats are kept row by row; they are transposed later, in ConstantRegisters,
    // when a pass loads them.
    std::memcpy(value->floats, matrix->m, sizeof value->floats);
    return D3D_OK;
  }

  HRESULT SetVector(const char* name, const D3DXVECTOR4* vector) override {
    ParameterValue* value = Find(name, EffectParameterType::Vector);
    if (!value || !vector) return D3DERR_INVALIDCALL;
    const float v[4] = {vector->x, vector->y, vector->z, vector->w};
    std::memcpy(value->floats, v, sizeof v);
    return D3D_OK;
  }

  HRESULT SetTexture(const char* name, IDirect3DBaseTexture8* texture) override {
    ParameterValue* value = Find(name, EffectParameterType::Texture);
    if (!value) return D3DERR_INVALIDCALL;
    // The new texture is referenced before the old one is released, so setting the same texture
    // again cannot drop its last reference in between. A null texture empties the parameter.
    if (texture) texture->AddRef();
    if (value->texture) value->texture->Release();
    value->texture = texture;
    return D3D_OK;
  }

  HRESULT SetDword(const char* name, DWORD dword) override {
    ParameterValue* value = Find(name, EffectParameterType::Dword);
    if (!value) return D3DERR_INVALIDCALL;
    value->dword = dword;
    return D3D_OK;
  }

  // The effect holds no device objects that a reset loses (its shaders survive); an effect caught
  // between Begin and End by the loss puts the device state back now.
  HRESULT OnLostDevice() override {
    if (inBegin_) End();
    return D3D_OK;
  }

  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  struct PassShaders {
    DWORD vertexShader = 0;
    DWORD pixelShader = 0;
    bool failed = false;
  };

  ~EffectObject() override {
    // End comes first, so that the earlier shaders are set again before the ones created here are
    // deleted. The device reference goes last, because both End and the deletes call the device.
    if (inBegin_) End();
    for (ParameterValue& value : values_) {
      if (value.texture) value.texture->Release();
    }
    for (const PassShaders& shaders : shaders_) {
      if (shaders.vertexShader) device_->DeleteVertexShader(shaders.vertexShader);
      if (shaders.pixelShader) device_->DeletePixelShader(shaders.pixelShader);
    }
    device_->Release();
  }

  // Name points into the effect's own storage, so the description must not be used after the
  // effect's last Release.
  void Describe(int index, D3DXTECHNIQUE_DESC* desc) const {
    desc->Name = effect_.techniques[index].name.c_str();
    desc->Index = static_cast<UINT>(index);
    desc->Passes = static_cast<UINT>(effect_.techniques[index].passes.size());
  }

  // With techniques of 2, 1 and 3 passes, technique 2 starts at slot 0 + 2 + 1 = 3, and its pass 1
  // is shaders_[4].
  size_t FirstPassSlot(int technique) const {
    size_t slot = 0;
    for (int t = 0; t < technique; ++t) slot += effect_.techniques[t].passes.size();
    return slot;
  }

  bool TechniqueRunnable(size_t technique) const {
    size_t first = FirstPassSlot(static_cast<int>(technique));
    for (size_t p = 0; p < effect_.techniques[technique].passes.size(); ++p) {
      if (shaders_[first + p].failed) return false;
    }
    return true;
  }

  // A null name, an undeclared name and a parameter of another type all give null, which the
  // setters turn into D3DERR_INVALIDCALL. The same index serves effect_.parameters and values_.
  ParameterValue* Find(const char* name, EffectParameterType type) {
    if (!name) return nullptr;
    int index = effect_.FindParameter(name);
    if (index < 0 || effect_.parameters[index].type != type) return nullptr;
    return &values_[index];
  }

  // The registers a constant assignment loads: a matrix transposed, a vector, a dword as a number
  // in all four components, or literal numbers.
  std::vector<float> ConstantRegisters(const EffectAssignment& a) const {
    std::vector<float> registers(static_cast<size_t>(a.registerCount) * 4, 0.0f);
    if (a.parameter < 0) {
      // The parser has resized floats to registerCount * 4 entries, so the copy stays within both
      // vectors.
      std::memcpy(registers.data(), a.floats.data(), registers.size() * sizeof(float));
      return registers;
    }
    const ParameterValue& value = values_[a.parameter];
    if (effect_.parameters[a.parameter].type == EffectParameterType::Dword) {
      // A number in a register, as a computed index reads it (mov a0.x, cN.x).
      for (int k = 0; k < 4; ++k) registers[k] = static_cast<float>(value.dword);
      return registers;
    }
    if (effect_.parameters[a.parameter].type == EffectParameterType::Vector) {
      std::memcpy(registers.data(), value.floats, 4 * sizeof(float));
      return registers;
    }
    // Register c takes column c of the row-major matrix: register 0 gets floats 0, 4, 8, 12 and
    // register 3 gets 3, 7, 11, 15. A dp4 of a position with one register then yields one
    // component of the transformed position. With three registers the last column is left out.
    for (int column = 0; column < a.registerCount; ++column) {
      for (int row = 0; row < 4; ++row) registers[column * 4 + row] = value.floats[row * 4 + column];
    }
    return registers;
  }

  void Apply(const EffectAssignment& a, const PassShaders& shaders) {
    DWORD number = a.parameter >= 0 ? values_[a.parameter].dword : a.number;
    switch (a.target) {
      case EffectTarget::RenderState:
        device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(a.state), number);
        break;
      case EffectTarget::StageState:
        device_->SetTextureStageState(a.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(a.state), number);
        break;
      case EffectTarget::Texture:
        // The parser accepts a texture just as a parameter reference, so the index is not -1 here.
        // A parameter without a texture binds null, which clears the stage.
        device_->SetTexture(a.stage, values_[a.parameter].texture);
        break;
      case EffectTarget::VertexShaderConstant: {
        std::vector<float> registers = ConstantRegisters(a);
        device_->SetVertexShaderConstant(a.state, registers.data(), a.registerCount);
        break;
      }
      case EffectTarget::VertexShader:
        device_->SetVertexShader(shaders.vertexShader);
        break;
      case EffectTarget::PixelShader:
        device_->SetPixelShader(shaders.pixelShader);
        break;
    }
  }

  // Collects what all passes assign before it reads anything from the device. The sets drop
  // duplicates, so a state that three passes set is read once, and they keep the registers sorted,
  // which the search for runs below needs.
  void Save(const EffectTechnique& technique) {
    saved_ = SavedState();
    std::set<DWORD> renderStates, textures;
    std::set<std::pair<DWORD, DWORD>> stageStates;
    std::set<DWORD> constantRegisters;
    for (const EffectPass& pass : technique.passes) {
      for (const EffectAssignment& a : pass.assignments) {
        switch (a.target) {
          case EffectTarget::RenderState: renderStates.insert(a.state); break;
          case EffectTarget::StageState: stageStates.insert({static_cast<DWORD>(a.stage), a.state}); break;
          case EffectTarget::Texture: textures.insert(static_cast<DWORD>(a.stage)); break;
          case EffectTarget::VertexShaderConstant:
            for (int r = 0; r < a.registerCount; ++r) constantRegisters.insert(a.state + r);
            break;
          case EffectTarget::VertexShader: saved_.vertexShader = true; break;
          case EffectTarget::PixelShader: saved_.pixelShader = true; break;
        }
      }
    }
    for (DWORD state : renderStates) {
      DWORD value = 0;
      if (device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value) == D3D_OK) {
        saved_.renderStates.push_back({state, value});
      }
    }
    for (const auto& key : stageStates) {
      DWORD value = 0;
      if (device_->GetTextureStageState(key.first, static_cast<D3DTEXTURESTAGESTATETYPE>(key.second), &value) == D3D_OK) {
        saved_.stageStates.push_back({key, value});
      }
    }
    for (DWORD stage : textures) {
      IDirect3DBaseTexture8* texture = nullptr;
      // GetTexture adds a reference, which saved_ keeps until Restore, so the texture survives
      // even if the application releases it in between. A null is recorded as well, so that an
      // empty stage becomes empty again.
      if (device_->GetTexture(stage, &texture) == D3D_OK) saved_.textures.push_back({stage, texture});
    }
    if (saved_.vertexShader && device_->GetVertexShader(&saved_.vertexShaderHandle) != D3D_OK) {
      saved_.vertexShader = false;
    }
    if (saved_.pixelShader && device_->GetPixelShader(&saved_.pixelShaderHandle) != D3D_OK) {
      saved_.pixelShader = false;
    }
    // Consecutive registers are read and written back as one run.
    for (auto it = constantRegisters.begin(); it != constantRegisters.end();) {
      // Registers 0, 1, 2, 3, 4 and 8 give one run with first 0 and count 5, then one with first 8
      // and count 1.
      DWORD first = *it;
      DWORD count = 0;
      while (it != constantRegisters.end() && *it == first + count) {
        ++count;
        ++it;
      }
      std::vector<float> values(static_cast<size_t>(count) * 4);
      if (device_->GetVertexShaderConstant(first, values.data(), count) == D3D_OK) {
        saved_.constants.push_back({first, values});
      }
    }
  }

  void Restore() {
    for (const auto& entry : saved_.renderStates) {
      device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(entry.first), entry.second);
    }
    for (const auto& entry : saved_.stageStates) {
      device_->SetTextureStageState(entry.first.first, static_cast<D3DTEXTURESTAGESTATETYPE>(entry.first.second),
                                    entry.second);
    }
    for (const auto& entry : saved_.textures) {
      device_->SetTexture(entry.first, entry.second);
      // By now the device holds its own reference, so the one from GetTexture can go. Releasing it
      // before SetTexture could destroy the texture about to be set.
      if (entry.second) entry.second->Release();
    }
    if (saved_.vertexShader) device_->SetVertexShader(saved_.vertexShaderHandle);
    if (saved_.pixelShader) device_->SetPixelShader(saved_.pixelShaderHandle);
    for (const auto& entry : saved_.constants) {
      device_->SetVertexShaderConstant(entry.first, entry.second.data(), static_cast<DWORD>(entry.second.size() / 4));
    }
    saved_ = SavedState();
  }

  IDirect3DDevice8* device_;
  EffectDescription effect_;
  std::vector<ParameterValue> values_;
  std::vector<PassShaders> shaders_;  // one per pass, techniques in order
  ULONG references_ = 1;
  // Starts at 0, so Begin without a SetTechnique runs the first technique of the text.
  int current_ = 0;
  bool inBegin_ = false;
  bool saving_ = false;
  SavedState saved_;
};

}  // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice8* device, const void* text, UINT length, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors) {
  if (compilationErrors) *compilationErrors = nullptr;
  if (!effect) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  if (!device || !text) return D3DERR_INVALIDCALL;
  EffectDescription description;
  if (!ParseEffect(static_cast<const char*>(text), length, &description, nullptr)) return E_FAIL;
  // The object starts with one reference, which passes to the caller through effect. The move
  // empties description, so it must not be read after this line.
  EffectObject* object = new EffectObject(device, std::move(description));
  object->CreateShaders();
  *effect = object;
  return D3D_OK;
}

}  // namespace d3d8
