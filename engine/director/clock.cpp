#include "engine/director/clock.h"

#include <chrono>

namespace vexel {

static double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

RealClock::RealClock() = default;

double RealClock::nextDelta() {
  const double now = nowSeconds();
  if (first_) {
    first_ = false;
    last_ = now;
    return 1.0 / 60.0;
  }
  double dt = now - last_;
  last_ = now;
  if (dt > 0.25) dt = 0.25;  // a stall (debugger, window drag) must not make the game jump
  if (dt < 0) dt = 0;
  return dt;
}

}  // namespace vexel
