#include "server/random.h"

#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

RandomGenerator ClockSeeded() {
  RandomGenerator generator;
  generator.Seed(static_cast<uint32_t>(time(nullptr)) * 2654435761u + 1);
  return generator;
}

// The process generator: always seeded, so that its draws never take a seed.
std::mutex processGuard;
RandomGenerator process = ClockSeeded();

// A state far from the one given in the generator's sequence (a 32-bit mixing function).
uint32_t Scramble(uint32_t x) {
  x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
  x = (x ^ (x >> 13)) * 0xC2B2AE35u;
  return x ^ (x >> 16) ^ 0x9E3779B9u;
}

}  // namespace

// A 32-bit linear congruential generator whose high bits give the 15-bit result.
void RandomGenerator::TakeSeedIfNone() {
  if (!seeded_) Seed(RandomTakeSeed());
}

int RandomGenerator::Next() {
  TakeSeedIfNone();
  state_ = state_ * 1103515245u + 12345u;
  return static_cast<int>((state_ >> 16) & RandomMax);
}

int RandomGenerator::Below(int bound) {
  if (bound <= 1) return 0;
  const bool wide = bound > RandomMax + 1;
  const uint32_t range = wide ? (1u << 30) : (RandomMax + 1);
  const uint32_t limit = range - range % static_cast<uint32_t>(bound);  // draws at or above favour low results
  uint32_t r;
  do {
    r = static_cast<uint32_t>(Next());
    if (wide) r = (r << 15) | static_cast<uint32_t>(Next());
  } while (r >= limit);
  return static_cast<int>(r % static_cast<uint32_t>(bound));
}

void RandomSeed(uint32_t seed) {
  std::lock_guard<std::mutex> hold(processGuard);
  process.Seed(seed);
}

int RandomNext() {
  std::lock_guard<std::mutex> hold(processGuard);
  return process.Next();
}

int RandomBelow(int bound) {
  std::lock_guard<std::mutex> hold(processGuard);
  return process.Below(bound);
}

uint32_t RandomTakeSeed() {
  std::lock_guard<std::mutex> hold(processGuard);
  const uint32_t seed = process.State();
  process.Seed(Scramble(seed));
  return seed;
}

bool RandomSeedFromEnvironment() {
  const char* text = std::getenv("CARDTABLE_SEED");
  if (!text || !*text) return false;
  char* end = nullptr;
  const unsigned long long seed = std::strtoull(text, &end, 10);
  if (*end != 0 || *text == '-' || seed > UINT32_MAX) return false;
  RandomSeed(static_cast<uint32_t>(seed));
  return true;
}
