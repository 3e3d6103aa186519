// The PNG decoder on arbitrary bytes, and what the renderer's texture loading does with a decoded
// image: a picture that is not square resampled to a square of its width, then the device
// texture made from it at the renderer's largest size with its mipmap chain, on the recording
// device.
#include <cstdint>

#include "fuzz/recording_device.h"
#include "lib3d/image/png_reader.h"
#include "lib3d/render/texture_manager.h"

namespace {
// Pictures above this many pixels decode correctly but slowly; they teach the fuzzer nothing.
constexpr uint64_t kMaxFuzzedPixels = 1u << 22;
// The renderer's default largest texture side.
constexpr int kLargestTexture = 256;

uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 24 && uint64_t(BigEndian(data + 16)) * BigEndian(data + 20) > kMaxFuzzedPixels) return 0;
  CImage image;
  if (!DecodePng(data, size, &image)) {
    if (image.pixels || image.width || image.height) __builtin_trap();  // a refusal empties the image
    return 0;
  }
  if (!image.pixels || image.width < 1 || image.height < 1) __builtin_trap();
  const uint8_t* square = image.pixels;
  uint8_t* resampled = nullptr;
  // The square of a wide strip is as large as a full picture of that width: the same cap.
  if (uint64_t(image.width) * image.width > kMaxFuzzedPixels) {
    FreeImage(&image);
    return 0;
  }
  if (image.width != image.height) {
    resampled = ResampleImage(image.pixels, image.width, image.height, image.width, image.width);
    square = resampled;
  }
  if (square) {
    CTexture texture;
    texture.device = fuzz::RecordingDevice();
    const int side = image.width < kLargestTexture ? image.width : kLargestTexture;
    texture.Create(side, side, square, image.width, image.width, image.hasAlpha != 0, false, true);
    texture.Release();
  }
  delete[] resampled;
  FreeImage(&image);
  fuzz::EndInput();
  return 0;
}
