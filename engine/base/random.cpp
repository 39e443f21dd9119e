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

}  // namespace vexel
