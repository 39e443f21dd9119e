#pragma once
// The game's 32-bit random source. One generator for the whole process, seedable so that a
// script run with --seed, or a test, gets the same choices every time.

#include <cstdint>

namespace vexel {

void seedRandom(uint64_t seed);
// Uniform over 0 .. 2^32 - 1.
uint32_t random32();
// Uniform over 0 .. 2^31 - 1 (the range of the C library's lrand48).
inline long random31() { return long(random32() >> 1); }

}  // namespace vexel
