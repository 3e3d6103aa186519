// The server's one pseudo-random generator: 15-bit results (0..32767), as the shuffle, the cut and
// getRand expect. Seeded once per process from the clock; tests seed it to replay a deal.
#pragma once

#include <cstdint>

constexpr int RandomMax = 32767;

// Sets the generator's state; the same seed gives the same sequence.
void RandomSeed(uint32_t seed);

// Next value, 0..RandomMax.
int RandomNext();

// Uniform value in 0..bound-1 without modulo bias (two draws for bounds above 32768); 0 for
// bound <= 1.
int RandomBelow(int bound);
