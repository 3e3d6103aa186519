// Texture records, their slots and groups, and the making of a device texture from RGBA pixels:
// nearest-neighbour resampling, the texel packing and the chain of halved mipmap levels.
#include "lib3d/render/texture_manager.h"

#include <cstring>
#include <new>

#include "lib3d/render/renderer.h"

using namespace d3d8;

namespace {

// Sides beyond this are refused: the device's own limit is far below it.
constexpr int kMaxTextureSide = 16384;

// 1 + the position of the lowest set bit of the smaller side among bits 1 and up: for 2^k that
// is k + 1 levels, down to 1 x 1.
uint32_t MipLevelCount(int width, int height) {
  const int smaller = width < height ? width : height;
  for (int bit = 1; bit < 31; ++bit) {
    if (smaller & (1 << bit)) return static_cast<uint32_t>(bit + 1);
  }
  return 1;
}

// Writes a w x h RGBA image into the locked level as 0xAARRGGBB words.
bool WriteLevel(IDirect3DTexture8* texture, uint32_t level, const uint8_t* rgba, int width, int height) {
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(level, &locked, nullptr, 0) != D3D_OK || !locked.pBits) return false;
  for (int y = 0; y < height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    const uint8_t* source = rgba + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, source += 4) {
      row[x] = (uint32_t{source[3]} << 24) | (uint32_t{source[0]} << 16) | (uint32_t{source[1]} << 8) | source[2];
    }
  }
  texture->UnlockRect(level);
  return true;
}

}  // namespace

uint8_t* ResampleImage(const uint8_t* rgba, int sourceWidth, int sourceHeight, int width, int height) {
  uint8_t* out = new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 4];
  if (!out) return nullptr;
  const int64_t step = static_cast<int64_t>(sourceWidth) * 256 / width;
  for (int y = 0; y < height; ++y) {
    const int64_t sourceRow = static_cast<int64_t>(y) * sourceHeight / height;
    const uint8_t* row = rgba + sourceRow * sourceWidth * 4;
    uint8_t* target = out + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      std::memcpy(target + x * 4, row + ((x * step) >> 8) * 4, 4);
    }
  }
  return out;
}

uint8_t* HalveImage(const uint8_t* pixels, int width, int height, int bytesPerPixel) {
  const int halfWidth = width / 2;
  const int halfHeight = height / 2;
  if (halfWidth < 1 || halfHeight < 1) return nullptr;
  uint8_t* out = new (std::nothrow) uint8_t[static_cast<size_t>(halfWidth) * halfHeight * bytesPerPixel];
  if (!out) return nullptr;
  auto at = [&](int x, int y) { return pixels + (static_cast<size_t>(y) * width + x) * bytesPerPixel; };
  for (int y = 0; y < halfHeight; ++y) {
    for (int x = 0; x < halfWidth; ++x) {
      const int cx = 2 * x, cy = 2 * y;
      const uint8_t* c = at(cx, cy);
      const uint8_t* l = cx > 0 ? at(cx - 1, cy) : c;
      const uint8_t* r = at(cx + 1, cy);
      const uint8_t* u = cy > 0 ? at(cx, cy - 1) : c;
      const uint8_t* d = at(cx, cy + 1);
      uint8_t* target = out + (static_cast<size_t>(y) * halfWidth + x) * bytesPerPixel;
      for (int k = 0; k < bytesPerPixel; ++k) target[k] = static_cast<uint8_t>((4 * c[k] + l[k] + r[k] + u[k] + d[k]) >> 3);
    }
  }
  return out;
}

void CTexture::Create(int w, int h, const uint8_t* rgba, int sourceWidth, int sourceHeight, bool alpha,
                      bool clampAddressing, bool mipmaps) {
  clamp = clampAddressing ? 1 : 0;
  mipmapped = mipmaps ? 1 : 0;
  size = w > h ? w : h;
  width = w;
  height = h;
  material = nullptr;
  formatCode = kTextureFormatNone;
  if (!device || !rgba || w < 1 || h < 1 || w > kMaxTextureSide || h > kMaxTextureSide || sourceWidth < 1 ||
      sourceHeight < 1 || sourceWidth > kMaxTextureSide || sourceHeight > kMaxTextureSide) {
    return;
  }
  const uint32_t levels = mipmaps ? MipLevelCount(w, h) : 1;
  uint8_t* image = ResampleImage(rgba, sourceWidth, sourceHeight, w, h);
  if (!image) return;

  D3DFORMAT format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &texture) != D3D_OK) {
    texture = nullptr;
    if (!alpha) {
      format = D3DFMT_A8R8G8B8;
      if (device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &texture) != D3D_OK) texture = nullptr;
    }
  }
  if (!texture) {
    delete[] image;
    return;
  }

  WriteLevel(texture, 0, image, w, h);
  int levelWidth = w, levelHeight = h;
  for (uint32_t level = 1; level < levels; ++level) {
    uint8_t* half = HalveImage(image, levelWidth, levelHeight, 4);
    delete[] image;
    image = half;
    if (!image) break;
    levelWidth /= 2;
    levelHeight /= 2;
    WriteLevel(texture, level, image, levelWidth, levelHeight);
  }
  delete[] image;
  formatCode = format == D3DFMT_X8R8G8B8 ? kTextureFormatX8 : kTextureFormatA8;
}

void CTexture::Release() {
  if (texture) {
    texture->Release();
    texture = nullptr;
  }
  delete material;
  material = nullptr;
}

CTextureManager::~CTextureManager() { Destroy(); }

void CTextureManager::Attach(CRenderer* owner) {
  renderer_ = owner;
  SetGroup(nullptr);
}

void CTextureManager::SetGroup(const char* name) {
  hasGroup_ = name != nullptr;
  group_ = name ? name : "";
}

CTexture* CTextureManager::GetTexture(int slot) const {
  if (!slots_ || slot < 0 || slot >= kTextureSlotCount) return nullptr;
  return slots_[slot];
}

CTexture* CTextureManager::NewRecord() {
  if (!slots_) {
    slots_ = new (std::nothrow) CTexture*[kTextureSlotCount]();
    if (!slots_) return nullptr;
  }
  int slot = 0;
  while (slot < kTextureSlotCount && slots_[slot]) ++slot;
  if (slot == kTextureSlotCount) return nullptr;
  CTexture* record = new (std::nothrow) CTexture;
  if (!record) return nullptr;
  record->slot = slot;
  record->hasGroup = hasGroup_;
  record->group = group_;
  record->device = renderer_ ? renderer_->device : nullptr;
  record->previous = last_;
  if (last_) last_->next = record;
  else first_ = record;
  last_ = record;
  ++count_;
  slots_[slot] = record;
  return record;
}

int CTextureManager::AddTexture(int width, int height, const uint8_t* rgba, int sourceWidth, int sourceHeight,
                                int flags) {
  CTexture* record = NewRecord();
  if (!record) return kNoTexture;
  record->Create(width, height, rgba, sourceWidth, sourceHeight, (flags & kTextureAlpha) != 0,
                 (flags & kTextureClamp) != 0, (flags & kTextureMipmaps) != 0);
  return record->slot;
}

void CTextureManager::ReleaseSlot(int slot) {
  CTexture* record = GetTexture(slot);
  if (!record) return;
  record->Release();
  if (record->previous) record->previous->next = record->next;
  else first_ = record->next;
  if (record->next) record->next->previous = record->previous;
  else last_ = record->previous;
  --count_;
  slots_[slot] = nullptr;
  delete record;
}

void CTextureManager::ReleaseGroup() {
  if (!slots_) return;
  for (int slot = 0; slot < kTextureSlotCount; ++slot) {
    const CTexture* record = slots_[slot];
    if (!record) continue;
    if (!hasGroup_ || (record->hasGroup && record->group == group_)) ReleaseSlot(slot);
  }
}

void CTextureManager::Destroy() {
  ReleaseGroup();
  delete[] slots_;
  slots_ = nullptr;
  while (first_) {
    CTexture* record = first_;
    first_ = record->next;
    record->Release();
    delete record;
  }
  last_ = nullptr;
  count_ = 0;
}
