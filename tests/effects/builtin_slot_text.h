// The text a built-in slot's effect is created from: slot 8's four parts joined, as the mesh
// drawing joins them, the others as they stand.
#pragma once

#include <string>

#include "lib3d/render/builtin_effects.h"

namespace effects_test {

inline std::string BuiltinSlotText(int slot) {
  if (slot != 8) return BuiltinEffectText(slot);
  std::string joined;
  for (int part = 0; part < kParallaxEffectParts; ++part) joined += ParallaxEffectPart(part);
  return joined;
}

}  // namespace effects_test
