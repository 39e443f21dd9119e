#pragma once
// The game's 32-bit random source, and the mapping of raw 32-bit numbers onto floats.
//
// One generator for the whole process (a 32-bit Mersenne Twister, seeded through a seed
// sequence; both are defined bit for bit by the C++ standard, so a seed gives the same numbers
// with every standard library). Seedable so that a script run with --seed, or a test, gets the
// same choices every time; unseeded it starts from the system's entropy.
//
// The standard library's distributions (uniform_real_distribution and the rest) are not
// specified bit for bit and differ between standard libraries, so nothing that feeds the trace
// or a game decision uses them: floats come from unitFloat() / signedUnitFloat() below, which
// any compiler and C library compute identically.

#include <cstdint>

namespace vexel {

void seedRandom(uint64_t seed);
// Uniform over 0 .. 2^32 - 1.
uint32_t random32();
// Uniform over 0 .. 2^31 - 1 (the range of the C library's lrand48).
inline long random31() { return long(random32() >> 1); }

// `raw` (uniform over 32 bits) mapped onto [0, 1): the raw number converted to float (round to
// nearest) and scaled by 2^-32; the few raw numbers that round up to 1 give the largest float
// below 1. This is the exact result libstdc++'s generate_canonical<float> gives for a 32-bit
// generator, so particle pictures made before this mapping existed stay the same.
float unitFloat(uint32_t raw);
// `raw` mapped onto [-1, 1): 2 * unitFloat(raw) - 1. Doubling is exact, so a fused multiply-add
// gives the same result as separate steps.
float signedUnitFloat(uint32_t raw);

}  // namespace vexel
