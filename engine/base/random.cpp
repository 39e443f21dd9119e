/*
 * Draws raw 32-bit numbers from one shared Mersenne Twister and maps them to floats by plain
 * arithmetic.
 */
#include "engine/base/random.h"

#include <random>

namespace vexel {

namespace {
std::mt19937& generator() {
  static std::mt19937 gen(std::random_device{}());
  return gen;
}
}  // namespace

void seedRandom(uint64_t seed) {
  std::seed_seq seq{uint32_t(seed), uint32_t(seed >> 32)};
  generator().seed(seq);
}

uint32_t random32() { return uint32_t(generator()()); }

float unitFloat(uint32_t raw) {
  constexpr float kTwoToMinus32 = 0x1p-32f;
  constexpr float kBelowOne = 0x1.fffffep-1f;  // 1 - 2^-24
  const float f = float(raw) * kTwoToMinus32;
  // 0xffffffff rounds to 2^32 as a float and would give exactly 1, outside the range.
  return f < 1.0f ? f : kBelowOne;
}

float signedUnitFloat(uint32_t raw) { return unitFloat(raw) * 2.0f - 1.0f; }

}  // namespace vexel
