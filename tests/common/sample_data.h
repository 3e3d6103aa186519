// Byte sequences made at run time for the codec's tests and benchmark: text-like, binary
// (records of numbers, as in model and image files), random, and skewed byte frequencies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

inline std::vector<uint8_t> TextLikeData(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "le", "la", "de", "et", "joueur", "carte", "atout", "pli", "belote", "tarot", "roi", "dame",
      "valet", "as", "coeur", "pique", "carreau", "trefle", "the", "of", "and", "player", "card",
      "trick", "score", "deal", "seat", "team", "game", "table", "if", "while", "for", "int",
      "return", "moveCard", "getRand", "{", "}", "(", ")", ";", "=", "==", "+", "1", "0", "32"};
  constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  out.reserve(size + 16);
  while (out.size() < size) {
    // Frequent words more often: the smaller of two draws.
    size_t w = std::min(random() % kCount, random() % kCount);
    const char* word = kWords[w];
    out.insert(out.end(), word, word + std::strlen(word));
    uint32_t r = random() % 16;
    out.push_back(r == 0 ? '\n' : r == 1 ? ',' : ' ');
    if (r == 0 && random() % 2) out.push_back('\r');
  }
  out.resize(size);
  return out;
}

inline std::vector<uint8_t> BinaryLikeData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  out.reserve(size + 64);
  float x = 0, y = 0, z = 0;
  uint32_t index = 0;
  while (out.size() < size) {
    // A vertex record: position, normal, texture coordinates, a colour, an index.
    x += (random() % 200 - 100) / 1000.0f;
    y += (random() % 200 - 100) / 1000.0f;
    z += (random() % 200 - 100) / 1000.0f;
    float record[8] = {x, y, z, 0.0f, 1.0f, 0.0f, (random() % 256) / 255.0f, (random() % 256) / 255.0f};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
    out.insert(out.end(), bytes, bytes + sizeof record);
    uint32_t colour = random() % 4 ? 0xFFFFFFFFu : random();
    uint32_t tail[2] = {colour, index++ / 3};
    bytes = reinterpret_cast<const uint8_t*>(tail);
    out.insert(out.end(), bytes, bytes + sizeof tail);
  }
  out.resize(size);
  return out;
}

inline std::vector<uint8_t> RandomData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

// Byte values with geometric frequencies, so that Huffman codes run up to 15 bits; with
// copies of earlier stretches at skewed distances, so that distance codes grow long too.
inline std::vector<uint8_t> SkewedData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::geometric_distribution<int> value(0.35);
  std::geometric_distribution<int> distanceCode(0.3);
  std::vector<uint8_t> out;
  out.reserve(size + 300);
  while (out.size() < size) {
    if (out.size() > 40000 && random() % 3 == 0) {
      size_t distance = (static_cast<size_t>(1) << std::min(distanceCode(random), 14)) + random() % 64;
      size_t length = 3 + random() % 40;
      size_t from = out.size() - distance;
      for (size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
    } else {
      out.push_back(static_cast<uint8_t>(std::min(value(random), 255)));
    }
  }
  out.resize(size);
  return out;
}
