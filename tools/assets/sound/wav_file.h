// 16-bit PCM WAV files: the RIFF container that SDL_mixer reads for sounds and music alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Audio {
  int rate = 22050;
  int channels = 1;             // 1 mono, 2 stereo (interleaved left, right)
  std::vector<float> samples;   // -1..1, frames × channels
};

// The file's bytes: a RIFF "WAVE" with one "fmt " chunk (PCM, 16 bits) and one "data" chunk.
// Samples are clamped to -1..1 and rounded.
std::vector<uint8_t> EncodeWav(const Audio& audio);

}  // namespace assets
