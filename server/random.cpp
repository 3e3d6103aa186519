#include "server/random.h"

#include <ctime>

namespace {

// A 32-bit linear congruential generator whose high bits give the 15-bit result. The state is
// touched only under the server lock (every script run holds it), so it needs no lock of its own.
uint32_t state = static_cast<uint32_t>(time(nullptr)) * 2654435761u + 1;

}  // namespace

void RandomSeed(uint32_t seed) { state = seed; }

int RandomNext() {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & RandomMax);
}

int RandomBelow(int bound) {
  if (bound <= 1) return 0;
  const bool wide = bound > RandomMax + 1;
  const uint32_t range = wide ? (1u << 30) : (RandomMax + 1);
  const uint32_t limit = range - range % static_cast<uint32_t>(bound);  // draws at or above favour low results
  uint32_t r;
  do {
    r = static_cast<uint32_t>(RandomNext());
    if (wide) r = (r << 15) | static_cast<uint32_t>(RandomNext());
  } while (r >= limit);
  return static_cast<int>(r % static_cast<uint32_t>(bound));
}
