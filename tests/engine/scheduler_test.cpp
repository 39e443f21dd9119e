// Scheduler: when callbacks run, their order within a frame, and changes made from callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/scene/layer.h"
#include "tests/support/harness.h"

using namespace vexel;
using vexel::test::Harness;

namespace {

// Drives a running layer frame by frame and records when its callbacks fire. SetUp runs the layer
// and then notes the frame count, so frame() numbers the frames from 1 for whatever a test
// schedules next. Callbacks add to counters, to lists of frame numbers or to the Recorder's log,
// and the tests compare these after h.frames. A frame lasts 1/60 second, which turns delays into
// frame numbers.
class Recorder : public Layer {
 public:
  static Recorder* create() {
    auto* r = new Recorder();
    r->init();
    r->autorelease();
    return r;
  }
  void update(float) override { log.push_back("update"); }
  std::vector<std::string> log;
};

struct SchedulerFixture : ::testing::Test {
  Harness h;
  Recorder* layer = nullptr;
  uint64_t f0 = 0;
  void SetUp() override {
    layer = Recorder::create();
    h.run(layer);
    f0 = h.director()->getFrameCount();
  }
  uint64_t frame() const { return h.director()->getFrameCount() - f0; }
};

}  // namespace

TEST_F(SchedulerFixture, OnceRunsOnTheFirstFrameAtWhichTheDelayHasPassed) {
  std::vector<uint64_t> at;
  layer->scheduleOnce([&](float) { at.push_back(frame()); }, 0.5f, "half");
  layer->scheduleOnce([&](float) { at.push_back(frame()); }, 0.0f, "now");
  layer->scheduleOnce([&](float) { at.push_back(frame()); }, 1.5f, "later");
  h.frames(120);
  // At 60 frames a second, 0.5 s is frame 30 and 1.5 s is frame 90; a delay of 0 still waits for
  // frame 1. Running on to frame 120 shows that none repeats.
  EXPECT_EQ(at, (std::vector<uint64_t>{1, 30, 90}));
  EXPECT_FALSE(layer->isScheduled("half"));
}

TEST_F(SchedulerFixture, EveryFrameAndIntervalCallbacks) {
  int every = 0, interval = 0, limited = 0;
  layer->schedule(
      [&](float dt) {
        ++every;
        EXPECT_FLOAT_EQ(dt, 1.0f / 60);
      },
      "every");
  layer->schedule([&](float) { ++interval; }, "interval", 0.25f);
  layer->schedule([&](float) { ++limited; }, "limited", 0.1f, 2);  // 3 runs in all
  h.frames(60);
  EXPECT_EQ(every, 60);
  // 60 frames make one second, which holds four intervals of 0.25 s.
  EXPECT_EQ(interval, 4);
  EXPECT_EQ(limited, 3);
}

TEST_F(SchedulerFixture, SchedulingAPendingKeyAgainKeepsItsTime) {
  int runs = 0;
  layer->scheduleOnce([&](float) { ++runs; }, 0.5f, "burst");
  h.frames(20);
  // Asked for at frame 20, while the first request is due at frame 30. Had it replaced the first,
  // runs would still be 0 after ten more frames and reach 100 later.
  layer->scheduleOnce([&](float) { runs += 100; }, 0.5f, "burst");
  h.frames(10);
  EXPECT_EQ(runs, 1);  // the first request's time and callback
  h.frames(60);
  EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerFixture, UnscheduleFromInsideCallbacks) {
  int self = 0, other = 0;
  layer->schedule(
      [&](float) {
        ++self;
        if (self == 3) layer->unschedule("self");
      },
      "self");
  // Scheduled before "other", so it runs first in the frame and "other" never gets a turn.
  layer->schedule([&](float) { layer->unschedule("other"); }, "killer");
  layer->schedule([&](float) { ++other; }, "other");
  h.frames(10);
  EXPECT_EQ(self, 3);
  EXPECT_EQ(other, 0);  // unscheduled earlier in the same frame, before its turn
}

TEST_F(SchedulerFixture, OrderWithinAFrameIsUpdatesThenTimersThenActions) {
  layer->scheduleUpdate();
  // "b" is scheduled before "a" to show that timers run in the order they were added, not by key.
  layer->schedule([&](float) { layer->log.push_back("timer-b"); }, "b");
  layer->schedule([&](float) { layer->log.push_back("timer-a"); }, "a");
  layer->runAction(RepeatForever::create(
      Sequence::create(CallFunc::create([&] { layer->log.push_back("action"); }), DelayTime::create(1.0f / 60))));
  h.frames(1);
  EXPECT_EQ(layer->log, (std::vector<std::string>{"update", "timer-b", "timer-a", "action"}));
}

TEST_F(SchedulerFixture, CallbackScheduledDuringAFrameStartsNextFrame) {
  std::vector<uint64_t> at;
  // The outer callback runs on frame 1, so the inner one first runs on frame 2.
  layer->scheduleOnce([&](float) { layer->schedule([&](float) { at.push_back(frame()); }, "inner"); }, 0.0f, "outer");
  h.frames(3);
  EXPECT_EQ(at, (std::vector<uint64_t>{2, 3}));
}

TEST_F(SchedulerFixture, NodesOutsideTheRunningSceneArePaused) {
  int runs = 0;
  Node* loose = Node::create();
  // Keeps the node alive while it has no parent; the release at the end matches it.
  loose->retain();
  loose->schedule([&](float) { ++runs; }, "tick");
  h.frames(5);
  EXPECT_EQ(runs, 0);
  layer->addChild(loose);
  h.frames(5);
  EXPECT_EQ(runs, 5);
  layer->removeChild(loose, /*cleanup=*/false);  // paused, not cancelled
  h.frames(5);
  EXPECT_EQ(runs, 5);
  // The timer resumes without being scheduled again, because the removal left it in place.
  layer->addChild(loose);
  h.frames(1);
  EXPECT_EQ(runs, 6);
  // With cleanup the timer is cancelled, so adding the node back does not revive it and runs stays
  // at 6.
  layer->removeChild(loose, /*cleanup=*/true);
  layer->addChild(loose);
  h.frames(5);
  EXPECT_EQ(runs, 6);
  loose->release();
}
