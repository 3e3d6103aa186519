// The texture manager: CTexture records in creation order and a table of 2,048 slots whose
// index is the TextureId. Textures are made from RGBA pixels in memory: resampled to the asked
// size, written into a managed device texture, optionally with a chain of halved mipmap levels.
#pragma once

#include <cstdint>
#include <string>

#include "lib3d/render/material.h"
#include "lib3d/render/texture_id.h"
#include "platform/gfx/d3d8.h"

class CRenderer;

// Format codes of CTexture.
enum TextureFormatCode : int32_t {
  kTextureFormatX8 = -1,
  kTextureFormatA8 = -2,
  kTextureFormatNone = -3,  // no device texture could be created
};

struct CTexture {
  int32_t slot = -1;
  int32_t clamp = 0;
  int32_t formatCode = kTextureFormatNone;
  int32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t mipmapped = 0;
  bool hasGroup = false;
  std::string group;
  CMaterial* material = nullptr;
  d3d8::IDirect3DDevice8* device = nullptr;
  d3d8::IDirect3DTexture8* texture = nullptr;
  CTexture* next = nullptr;
  CTexture* previous = nullptr;

  // Creates the device texture from a sourceWidth x sourceHeight RGBA image resampled to
  // width x height; leaves no texture (format code -3) when the device refuses every format.
  void Create(int width, int height, const uint8_t* rgba, int sourceWidth, int sourceHeight, bool alpha,
              bool clamp, bool mipmaps);
  // Releases the device texture and frees the material.
  void Release();
  d3d8::IDirect3DTexture8* GetD3DTexture() const { return texture; }
};

class CTextureManager {
 public:
  CTextureManager() = default;
  CTextureManager(const CTextureManager&) = delete;
  CTextureManager& operator=(const CTextureManager&) = delete;
  ~CTextureManager();

  void Attach(CRenderer* owner);
  // A copy of the name becomes the current group; null clears it.
  void SetGroup(const char* name);
  bool IsUsed(int slot) const { return GetTexture(slot) != nullptr; }
  CTexture* GetTexture(int slot) const;
  // A new record in the lowest free slot with its texture made from the pixels. Returns the slot
  // (also when the device texture could not be made), or kNoTexture when every slot is taken:
  // then nothing is created.
  int AddTexture(int width, int height, const uint8_t* rgba, int sourceWidth, int sourceHeight, int flags);
  void ReleaseSlot(int slot);
  // The textures of the current group, or every texture when no group is set, in slot order.
  void ReleaseGroup();
  // Releases everything, the slot table included.
  void Destroy();

  int32_t Count() const { return count_; }
  CTexture* First() const { return first_; }
  CRenderer* Owner() const { return renderer_; }

 private:
  CTexture* NewRecord();

  CTexture* first_ = nullptr;
  CTexture* last_ = nullptr;
  int32_t count_ = 0;
  CTexture** slots_ = nullptr;
  bool hasGroup_ = false;
  std::string group_;
  CRenderer* renderer_ = nullptr;
};

// The half-size image of the next mipmap level: (w/2) x (h/2) pixels of bytesPerPixel (3 or 4)
// bytes, each channel (4·C + L + R + U + D) >> 3 around the source pixel C = (2x, 2y), with L and
// U taken as C on the first column and row. A new[] buffer that the caller frees; null when the
// result is empty (w or h below 2).
uint8_t* HalveImage(const uint8_t* pixels, int width, int height, int bytesPerPixel);

// Nearest-neighbour resampling of a sourceWidth x sourceHeight RGBA image into width x height:
// column x reads source column (x · step) >> 8 with step = sourceWidth · 256 / width, row y source
// row y · sourceHeight / height. A new[] buffer that the caller frees.
uint8_t* ResampleImage(const uint8_t* rgba, int sourceWidth, int sourceHeight, int width, int height);
