// TextureId: 0..2047 a slot of the renderer's main texture manager, -1, -2, ... the render-target
// textures, -555 no texture.
#pragma once

#include <cstdint>

typedef int32_t TextureId;

constexpr TextureId kNoTexture = -555;
constexpr int kTextureSlotCount = 2048;
