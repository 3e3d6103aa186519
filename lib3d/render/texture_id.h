// TextureId: 0..2047 a slot of the renderer's main texture manager, -1, -2, ... the render-target
// textures, -555 no texture.
#pragma once

#include <cstdint>

typedef int32_t TextureId;

constexpr TextureId kNoTexture = -555;
constexpr int kTextureSlotCount = 2048;

// Creation flags of CRenderer::CreateTexture and CTextureManager::AddTexture.
enum TextureCreationFlag : int {
  kTextureAlpha = 1,    // the pixels carry alpha: an A8R8G8B8 texture
  kTextureClamp = 4,    // clamp addressing when bound (otherwise wrap)
  kTextureMipmaps = 16, // a chain of halved levels
};
