#pragma once
// Test harness: a fresh engine context (engine/director/engine_context.h: a new director, and
// every service the test makes is destroyed at the end) with the fixed 1/60 s clock and no
// window, helpers to run a
// scene, inject touches (in view coordinates of the surface, or in design coordinates) and
// back keys, advance frames or seconds, and capture the trace.
//
//   Harness h;                         // 768x1024 surface
//   auto* layer = MyLayer::create();
//   h.run(layer);                      // wraps it in a scene; the scene enters on frame 1
//   h.tap(Vec2(100, 200));             // design coordinates
//   h.advance(0.5);                    // 30 frames

#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/director/engine_context.h"
#include "engine/scene/layer.h"

namespace vexel::test {

class Harness {
 public:
  explicit Harness(float surfaceWidth = 768, float surfaceHeight = 1024);
  ~Harness();

  Director* director() const { return Director::getInstance(); }
  // Runs `scene` (or a new scene holding `layer`) and advances one frame so it is running.
  Scene* run(Scene* scene);
  Scene* run(Layer* layer);

  void frames(int n);
  // Advances whole frames of 1/60 s covering `seconds` (rounded to the nearest frame).
  void advance(double seconds);

  // Design coordinates, converted to the surface's view coordinates before injection.
  Vec2 toView(const Vec2& design) const;
  void touchDown(const Vec2& design, int id = 0);
  void touchMove(const Vec2& design, int id = 0);
  void touchUp(const Vec2& design, int id = 0);
  // Down, one frame, up.
  void tap(const Vec2& design, int id = 0);
  void back();

  std::vector<std::string> trace() const;
  // Trace lines without their time stamps.
  std::vector<std::string> events() const;
  bool traced(const std::string& eventWithoutTime) const;
  void clearTrace();

  // --- trace queries (events are lines without their time stamps) ---
  // Events of one kind, e.g. "java" (the event's first word).
  std::vector<std::string> eventsOf(const std::string& kind) const;
  // Time stamp of the first line whose event equals `event`; -1 when none.
  double timeOf(const std::string& event) const;
  // Events equal to `event`, and events that start with `prefix`.
  int countOf(const std::string& event) const;
  int countPrefix(const std::string& prefix) const;
  // Index of the first event equal to `event` at or after index `from`; -1 when none.
  int indexOf(const std::string& event, int from = 0) const;

 private:
  EngineContext engine_;
};

// Assets folder of the build (generated asset kit).
std::string assetDir();

}  // namespace vexel::test
