// Per-frame cost of the scheduler and the action manager, and of a typical headless frame.
#include <benchmark/benchmark.h>

#include "engine/actions/action.h"
#include "engine/director/clock.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"

using namespace vexel;

namespace {

// Replaces the Director singleton, so a Director pointer fetched before this call is stale and
// callers ask for the instance again afterwards. The frame drawn here, on a still empty scene,
// keeps the scene's start out of the timed loops.
Scene* freshScene() {
  Director::destroyInstance();
  Director* d = Director::getInstance();
  d->setClock(std::make_unique<FixedClock>());
  Scene* s = Scene::create();
  d->runWithScene(s);
  d->drawFrame(1.0 / 60);
  return s;
}

// N nodes, each running repeat-forever(sequence(move-by, move-by back)).
void BM_ActionsPerFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  Scene* s = freshScene();
  Layer* l = Layer::create();
  s->addChild(l);
  for (int i = 0; i < n; ++i) {
    Node* node = Node::create();
    l->addChild(node);
    // The two moves cancel out (+10, then -10 over one second, about 60 frames), so nodes do not
    // drift however many iterations run.
    node->runAction(
        RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))));
  }
  Director* d = Director::getInstance();
  // One untimed frame, so that the first step of the new actions is not measured.
  d->drawFrame(1.0 / 60);
  for (auto _ : state) d->drawFrame(1.0 / 60);
  // Rate plus invert gives elapsed seconds / (n * iterations): 1,000 nodes at 50 us a frame read
  // as 50n.
  state.counters["ns_per_action"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Director::destroyInstance();
}
// The CPU column sums every thread of the process; wall time sets the iteration count and is what
// the inverted counter divides.
BENCHMARK(BM_ActionsPerFrame)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// N nodes each with an every-frame callback and an interval timer.
void BM_TimersPerFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  Scene* s = freshScene();
  // The callbacks hold this local by reference, so no frame may run them once the function has
  // returned.
  long sink = 0;
  for (int i = 0; i < n; ++i) {
    Node* node = Node::create();
    s->addChild(node);
    node->schedule([&sink](float) { ++sink; }, "tick");
    // At 1/60 s a frame this fires about every 30th frame, while "tick" runs on each one.
    node->schedule([&sink](float) { sink += 2; }, "slow", 0.5f);
  }
  Director* d = Director::getInstance();
  for (auto _ : state) d->drawFrame(1.0 / 60);
  benchmark::DoNotOptimize(sink);
  state.counters["ns_per_node"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Director::destroyInstance();
}
BENCHMARK(BM_TimersPerFrame)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// A screen-like scene of 300 nodes: layers, sprites (without pictures), a third of them
// animated, a few timers; a frame without drawing.
void BM_HeadlessFrame300Nodes(benchmark::State& state) {
  Scene* s = freshScene();
  int made = 0;
  for (int l = 0; l < 3; ++l) {
    Layer* layer = Layer::create();
    s->addChild(layer, l);
    ++made;
    layer->schedule([](float) {}, "ScaleMyView");
    // 3 layers plus 3 * 99 sprites make 300; the scene itself is not counted.
    for (int i = 0; i < 99; ++i, ++made) {
      Sprite* sp = Sprite::create();
      sp->setPosition(float(i * 7 % 768), float(i * 13 % 1024));
      // Z-orders cycle through 0 to 4, so siblings are not added in drawing order.
      layer->addChild(sp, i % 5);
      // 33 sprites per layer, 99 in all; the jump has no net offset, so each lands where it began.
      if (i % 3 == 0)
        sp->runAction(
            RepeatForever::create(Sequence::create(DelayTime::create(1.6f), JumpBy::create(5.0f, Vec2(0, 0), 10, 3))));
    }
  }
  Director* d = Director::getInstance();
  for (auto _ : state) d->drawFrame(1.0 / 60);
  state.counters["nodes"] = made;
  Director::destroyInstance();
}
BENCHMARK(BM_HeadlessFrame300Nodes)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
