// The states an effect pass may assign and the value words each accepts, with the device's
// numeric codes (render states, texture-stage states and their value enumerations).
#pragma once

#include <cstdint>
#include <string>

namespace d3d8 {

// What kind of value a state takes; each kind has its own words ("Zero" is 1 as a blend factor
// and 2 as a stencil operation; "None" is 1 as a cull mode and 0 as a filter).
enum class EffectValueKind : uint8_t {
  Number,         // numbers only
  Bool,           // True, False
  ShadeMode,      // Flat, Gouraud
  Blend,          // Zero ... InvDestColor
  Cull,           // None, Cw, Ccw
  Compare,        // Never ... Always
  StencilOp,      // Keep ... Decr
  TextureOp,      // Disable ... DotProduct3
  TextureArg,     // Diffuse, Current, Texture, Specular
  Filter,         // None, Point, Linear
  Address         // Wrap, Clamp
};

struct EffectStateInfo {
  const char* name;   // as effect texts spell it; matched without regard to case
  bool perStage;      // a texture-stage state, written Name[stage]
  uint32_t code;      // the render-state or texture-stage-state number
  EffectValueKind kind;
};

// The state of that name (case-insensitive), or null.
const EffectStateInfo* FindEffectState(const std::string& name);

// The code of a value word for a kind of state (case-insensitive); false when the kind has no
// such word.
bool FindEffectValueWord(EffectValueKind kind, const std::string& word, uint32_t* value);

}  // namespace d3d8
