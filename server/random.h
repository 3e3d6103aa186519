// The server's pseudo-random generators: 15-bit results (0..32767), as the shuffle, the cut and
// getRand expect. Each game draws from a generator of its own, so that games on different threads
// neither race for one state nor change each other's deals; the process generator, seeded once per
// process from the clock (tests seed it to replay a deal), gives each game its seed.
#pragma once

#include <cstdint>

constexpr int RandomMax = 32767;

class RandomGenerator {
 public:
  // Sets the state; the same seed gives the same sequence.
  void Seed(uint32_t seed) {
    state_ = seed;
    seeded_ = true;
  }
  // Next value, 0..RandomMax. A generator never seeded takes its seed from the process generator
  // at its first draw (RandomTakeSeed).
  int Next();
  // A generator never seeded takes its seed from the process generator now, so that a copy of it
  // draws what it will draw.
  void TakeSeedIfNone();
  // Uniform value in 0..bound-1 without modulo bias (two draws for bounds above 32768); 0 for
  // bound <= 1.
  int Below(int bound);
  // The state: the generator seeded with it gives the sequence this one gives from here.
  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 0;
  bool seeded_ = false;
};

// The process generator, safe from any thread.
void RandomSeed(uint32_t seed);
int RandomNext();
int RandomBelow(int bound);
// The process generator's state as a seed: the sequence RandomNext would give from here. The
// process generator moves on to an unrelated state, so that the next seed taken differs.
uint32_t RandomTakeSeed();
// Seeds the process generator from the environment variable CARDTABLE_SEED when it holds a
// number (a test aid: a server started with the same seed deals the same games); true then.
bool RandomSeedFromEnvironment();
