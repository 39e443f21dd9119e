#pragma once
// Random play for robustness runs: N events (taps, drags, a drag of a second finger while the
// first is held, back keys, a trip to the background and back, banner texts), each followed by a short wait. The events
// come from a generator seeded with the run's seed, separate from the game's random source, so the same seed gives the
// same events and the game's own choices stay what they would be for that seed.

#include <cstdint>
#include <vector>

#include "host/velmora/script.h"

namespace velmora {

class MonkeyRandom {
 public:
  explicit MonkeyRandom(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in [lo, hi] (integers).
  int range(int lo, int hi);

 private:
  uint64_t state_;
};

std::vector<Command> monkeyCommands(uint64_t seed, long count);

}  // namespace velmora
