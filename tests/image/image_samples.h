// Test pictures made at run time for the image tests and benchmark, and the RGBA the reader
// must make of them.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "tests/image/libpng_oracle.h"

// width x height pixels of the colour type: smooth gradients on some rows and noise on
// others, so that every filter and every branch of the Paeth predictor is taken.
inline OracleImage SampleImage(int width, int height, int colourType, uint32_t seed, int paletteSize = 256) {
  OracleImage image;
  image.width = width;
  image.height = height;
  image.colourType = colourType;
  const int channels = OracleChannels(colourType);
  std::mt19937 random(seed);
  image.samples.resize(static_cast<size_t>(width) * height * channels);
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    const bool noisy = (y / 3) % 2 == 1;
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c, ++i) {
        const uint32_t smooth = static_cast<uint32_t>(x * (3 + c) + y * (5 - c) + c * 60);
        uint32_t v = noisy ? random() : smooth + random() % 3;
        if (colourType == PNG_COLOR_TYPE_PALETTE) v %= static_cast<uint32_t>(paletteSize);
        image.samples[i] = static_cast<uint8_t>(v);
      }
    }
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    for (int p = 0; p < paletteSize; ++p) {
      image.palette.push_back(png_color{static_cast<png_byte>(p * 7 + 1), static_cast<png_byte>(255 - p),
                                        static_cast<png_byte>(p * 31)});
    }
  }
  return image;
}

// The RGBA pixels of an 8-bit sample image: grey copied into r, g and b, palette entries
// looked up (black past the palette), alpha 255 where the image has none.
inline std::vector<uint8_t> ExpectedRgba(const OracleImage& image) {
  const int channels = OracleChannels(image.colourType);
  const size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> rgba(count * 4);
  for (size_t p = 0; p < count; ++p) {
    const uint8_t* s = &image.samples[p * channels];
    uint8_t* o = &rgba[p * 4];
    switch (image.colourType) {
      case PNG_COLOR_TYPE_GRAY:
        o[0] = o[1] = o[2] = s[0];
        o[3] = 255;
        break;
      case PNG_COLOR_TYPE_PALETTE: {
        const bool known = s[0] < image.palette.size();
        o[0] = known ? image.palette[s[0]].red : 0;
        o[1] = known ? image.palette[s[0]].green : 0;
        o[2] = known ? image.palette[s[0]].blue : 0;
        o[3] = 255;
        break;
      }
      case PNG_COLOR_TYPE_RGB:
        o[0] = s[0];
        o[1] = s[1];
        o[2] = s[2];
        o[3] = 255;
        break;
      default:
        o[0] = s[0];
        o[1] = s[1];
        o[2] = s[2];
        o[3] = s[3];
        break;
    }
  }
  return rgba;
}
