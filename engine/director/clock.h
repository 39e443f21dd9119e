#pragma once
// Where frame time comes from: real time in a window (RealClock, one step capped at 0.25 s),
// fixed 1/60 s steps under scripts and tests (FixedClock), so N frames always mean the same
// game time.

namespace vexel {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the previous frame.
  virtual double nextDelta() = 0;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(double step = 1.0 / 60.0) : step_(step) {}
  double nextDelta() override { return step_; }
  void setStep(double s) { step_ = s; }

 private:
  double step_;
};

// Wall-clock time, capped so that a stall does not make the game jump.
class RealClock : public Clock {
 public:
  RealClock();
  double nextDelta() override;

 private:
  double last_ = 0;
  bool first_ = true;
};

}  // namespace vexel
