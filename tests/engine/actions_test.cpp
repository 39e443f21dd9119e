// Action timing: exact boundaries at any frame size, composition, eases, stopping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/director/clock.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "tests/support/harness.h"

using namespace vexel;
using vexel::test::Harness;

namespace {

// A node in a running scene, ready for actions.
struct ActionFixture : ::testing::Test {
  Harness h;
  // Borrowed pointer: the scene built in SetUp holds the node as its child. A test that removes it
  // from the parent must not use this pointer afterwards.
  Node* node = nullptr;
  void SetUp() override {
    Scene* s = Scene::create();
    node = Node::create();
    s->addChild(node);
    h.run(s);
  }
};

// A custom timed action that records when it starts and stops (like the game's sound action).
class Probe : public ActionInterval {
 public:
  // The autorelease passes the creating reference to the pool, so a running action is kept alive
  // by whoever retains it. The log is only borrowed: it must outlive any probe that can still
  // start or stop.
  static Probe* create(float d, std::vector<std::string>* log) {
    auto* p = new Probe();
    p->initWithDuration(d);
    p->log_ = log;
    p->autorelease();
    return p;
  }
  // The base class runs first, then the current frame number is written as text, for example
  // "start@18". Tests can thus compare one whole string for both the event and its frame.
  void startWithTarget(Node* t) override {
    ActionInterval::startWithTarget(t);
    log_->push_back("start@" + std::to_string(vexel::Director::getInstance()->getFrameCount()));
  }
  void stop() override {
    ActionInterval::stop();
    log_->push_back("stop@" + std::to_string(vexel::Director::getInstance()->getFrameCount()));
  }
  // Copies and reverses write to the same log, so a probe cloned inside a composite action is
  // still seen by the test. A probe has no direction, so its reverse is simply another probe of
  // equal length.
  Probe* clone() const override { return create(duration_, log_); }
  Probe* reverse() const override { return create(duration_, log_); }

 private:
  std::vector<std::string>* log_ = nullptr;
};

}  // namespace

TEST_F(ActionFixture, MoveToEndsExactlyOnItsLastFrame) {
  node->setPosition(10, 10);
  node->runAction(MoveTo::create(0.5f, Vec2(110, 60)));
  // At 60 frames a second the 0.5 s move takes 30 frames. After 29 the node has gone 29/30 of 100
  // units, to about x = 106.7, so the action must still be running.
  h.frames(29);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  EXPECT_LT(node->getPositionX(), 110);
  h.frames(1);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // The comparison is exact on purpose: the last update must land on the target itself, not on a
  // sum of steps with rounding error.
  EXPECT_EQ(node->getPosition(), Vec2(110, 60));
}

TEST_F(ActionFixture, SequenceHandsLeftoverTimeToTheNextPart) {
  // With 0.07 s frames the boundary at 0.1 s falls inside a frame: the second move must
  // already have used the 0.04 s left over.
  h.director()->setClock(std::make_unique<FixedClock>(0.07));
  node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.1f, Vec2(0, 10))));
  // Two frames reach 0.14 s. The first move is over at x = 10, and the second has run 0.04 of its
  // 0.1 s, so y = 10 * 0.4 = 4. The third frame reaches 0.21 s, past the end, and must not
  // overshoot.
  h.director()->mainLoop();
  h.director()->mainLoop();
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  EXPECT_NEAR(node->getPositionY(), 4, 1e-4);
  h.director()->mainLoop();
  EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

TEST_F(ActionFixture, SequenceCallbacksFallOnTheirFrames) {
  std::vector<uint64_t> at;
  auto mark = [&] { at.push_back(h.director()->getFrameCount()); };
  // Read before the action starts, so that the expected frames are counted from here and do not
  // depend on how many frames the harness has already run.
  const uint64_t start = h.director()->getFrameCount();
  node->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create(mark), DelayTime::create(0.2f),
                                   CallFunc::create(mark)));
  // The callbacks take no time themselves: 0.3 s is frame 18 and 0.3 + 0.2 s is frame 30. The ten
  // frames beyond that would reveal a callback that fires twice.
  h.frames(40);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0] - start, 18u);
  EXPECT_EQ(at[1] - start, 30u);
}

TEST_F(ActionFixture, SpawnLastsAsLongAsItsLongestPart) {
  node->runAction(Spawn::create(MoveTo::create(0.2f, Vec2(20, 0)), ScaleTo::create(0.5f, 2.0f)));
  // After 12 frames (0.2 s) the move is done, but the spawn still counts as one running action
  // because the scale needs 30 frames in all.
  h.frames(12);
  EXPECT_EQ(node->getPosition(), Vec2(20, 0));
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  h.frames(18);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(node->getScale(), 2.0f);
}

TEST_F(ActionFixture, RepeatRunsItsCountBackToBack) {
  int calls = 0;
  node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })), 3));
  // One round is 0.1 s, or 6 frames, so the calls fall on frames 6, 12 and 18. The last 30 frames
  // check that no fourth round begins.
  h.frames(6);
  EXPECT_EQ(calls, 1);
  h.frames(12);
  EXPECT_EQ(calls, 3);
  h.frames(30);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionFixture, HugeRepeatCountCostsNothingExtra) {
  // Work that grew with the requested count instead of the rounds reached would mean 1.3 billion
  // steps here. The raw pointer stays usable for completed() because the action is still running
  // when the test ends.
  auto* rep = Repeat::create(MoveBy::create(0.1f, Vec2(1, 0)), 1316134911u);
  node->runAction(rep);
  h.frames(600);  // 10 s: 100 repetitions
  EXPECT_EQ(rep->completed(), 100u);
  EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionFixture, RepeatForeverRestartsImmediately) {
  // Jump-by (0,0) of 5 s after a 1.6 s rest, as the menu buttons do: the node is back exactly
  // on its place at every cycle's end and the next rest starts without a lost frame.
  node->setPosition(45, 860);
  node->runAction(
      RepeatForever::create(Sequence::create(DelayTime::create(1.6f), JumpBy::create(5.0f, Vec2(0, 0), 10, 3))));
  float highest = 0;
  // The rest is 96 frames and the jump 300. Each of the three hops lasts 100 frames, so the first
  // peak falls on frame 96 + 50 = 146, and sampling once a frame is enough to see the full height
  // of 10.
  for (int i = 0; i < 396; ++i) {  // 6.6 s: one full cycle
    h.frames(1);
    highest = std::max(highest, node->getPositionY() - 860);
  }
  EXPECT_EQ(node->getPosition(), Vec2(45, 860));
  EXPECT_NEAR(highest, 10, 0.05);
  h.frames(96);  // in the next rest: still on its place
  EXPECT_EQ(node->getPosition(), Vec2(45, 860));
}

TEST(Eases, EveryCurveEndsExactlyAtOne) {
  for (EaseCurve c :
       {EaseCurve::BackIn, EaseCurve::BackOut, EaseCurve::BackInOut, EaseCurve::In, EaseCurve::Out, EaseCurve::InOut,
        EaseCurve::SineIn, EaseCurve::SineOut, EaseCurve::SineInOut, EaseCurve::BounceOut, EaseCurve::ElasticOut}) {
    // Exact equality matters at 1 because a tween wrapped in an ease reaches its target value only
    // if the curve returns 1 without rounding error. The start may be off by a tiny amount.
    EXPECT_EQ(easeValue(c, 1.0f), 1.0f) << int(c);
    EXPECT_NEAR(easeValue(c, 0.0f), 0.0f, 1e-6) << int(c);
  }
  // Back eases overshoot with the usual constant.
  EXPECT_LT(easeValue(EaseCurve::BackIn, 0.2f), 0.0f);
  EXPECT_GT(easeValue(EaseCurve::BackOut, 0.8f), 1.0f);
  // With the constant 1.70158 and t = 0.5 - 1 = -0.5, the curve gives 1 + 0.25 * (2.70158 * -0.5 +
  // 1.70158) = 1 + 0.25 * 0.35079 = 1.0876975.
  EXPECT_NEAR(easeValue(EaseCurve::BackOut, 0.5f), 1.0876975f, 1e-5);
}

TEST_F(ActionFixture, NestedEasesReachTheTargetValue) {
  node->setPosition(383, 1500);
  node->runAction(Sequence::create(DelayTime::create(0.1f),
                                   EaseBackInOut::create(EaseBackOut::create(MoveTo::create(0.5f, Vec2(383, 923))))));
  bool overshot = false;
  // The delay is 6 frames and the move 30, so the loop ends on the very last frame. The node moves
  // down from 1500, so overshooting means a y below 923. Both curves give 1 at the end, which
  // makes the final position exact.
  for (int i = 0; i < 36; ++i) {
    h.frames(1);
    overshot |= node->getPositionY() < 923;
  }
  EXPECT_TRUE(overshot);
  EXPECT_EQ(node->getPosition(), Vec2(383, 923));
}

TEST_F(ActionFixture, StoppedActionKeepsTheLastValueApplied) {
  node->runAction(MoveTo::create(1.0f, Vec2(60, 0)));
  h.frames(30);
  node->stopAllActions();
  const Vec2 held = node->getPosition();
  // Half of the 60 frames have passed, so x is about 30. The later check against held is exact,
  // since after the stop nothing may write the position again.
  EXPECT_NEAR(held.x, 30, 1e-3);
  h.frames(30);
  EXPECT_EQ(node->getPosition(), held);
}

TEST_F(ActionFixture, CustomTimedActionStartsAndStopsOnTime) {
  std::vector<std::string> log;
  const uint64_t f0 = h.director()->getFrameCount();
  node->runAction(Sequence::create(DelayTime::create(0.3f), Probe::create(3.0f, &log)));
  // The probe starts on frame 18 and lasts 180 frames, so it stops on frame 198. Running on to 300
  // shows that stop() is reported once and not repeated.
  h.frames(300);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "start@" + std::to_string(f0 + 18));
  EXPECT_EQ(log[1], "stop@" + std::to_string(f0 + 198));
}

TEST_F(ActionFixture, SequenceStoppedDuringItsDelayNeverStartsTheNextPart) {
  std::vector<std::string> log;
  node->runAction(Sequence::create(DelayTime::create(0.3f), Probe::create(3.0f, &log)));
  // Ten frames are still inside the 18-frame delay. The log must stay empty altogether: stopping
  // the sequence may not call stop() on a part that was never started.
  h.frames(10);
  node->stopAllActions();
  h.frames(300);
  EXPECT_TRUE(log.empty());
}

TEST_F(ActionFixture, StoppingMidwayStopsTheRunningPart) {
  std::vector<std::string> log;
  node->runAction(Sequence::create(DelayTime::create(0.1f), Probe::create(3.0f, &log)));
  h.frames(60);
  // By now the probe has run 54 of its 180 frames. Removal with cleanup must pass the stop on
  // through the sequence to that part. Only the log is read afterwards, as the node may be gone.
  node->removeFromParentAndCleanup(true);
  ASSERT_EQ(log.size(), 2u);
  // rfind with position 0 tests for a prefix, so the frame number after it is left open.
  EXPECT_EQ(log[1].rfind("stop@", 0), 0u);
}

TEST_F(ActionFixture, RotationsTakeTheShortWayAndScalesFlip) {
  node->setRotation(350);
  node->runAction(RotateTo::create(0.5f, 10));
  node->runAction(ScaleTo::create(0.5f, -1.0f, 2.0f));
  h.frames(15);
  // From 350 to 10 the short way is 20 degrees up. The angle is not wrapped on arrival: it passes
  // 360 halfway and ends at 370. The x scale meanwhile goes from 1 through 0 to -1.
  EXPECT_NEAR(node->getRotation(), 360, 1e-3);
  h.frames(15);
  EXPECT_NEAR(node->getRotation(), 370, 1e-3);
  EXPECT_EQ(node->getScaleX(), -1.0f);
  EXPECT_EQ(node->getScaleY(), 2.0f);
}

TEST_F(ActionFixture, ZeroDurationScaleInsideEasesAppliesAtOnce) {
  node->setScale(1.0f);
  node->runAction(
      Sequence::create(EaseBackIn::create(ScaleTo::create(0, 0)), EaseBackOut::create(ScaleTo::create(0.5f, 0.6f))));
  h.frames(1);
  // The first part has no duration and must set the scale to 0 within this frame. The second part
  // then starts from 0: one frame is 1/30 of it, where the curve gives about 0.15, so the scale is
  // at most about 0.09. Starting from 1 it would be near 0.94.
  EXPECT_LT(node->getScale(), 0.1f);
  h.frames(30);
  EXPECT_EQ(node->getScale(), 0.6f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionFixture, ShowHideAndCallbacksThatRemoveTheTarget) {
  node->runAction(Sequence::create(Hide::create(), DelayTime::create(0.1f), Show::create()));
  h.frames(1);
  EXPECT_FALSE(node->isVisible());
  h.frames(6);
  EXPECT_TRUE(node->isVisible());
  // The node removes itself from inside its own action: nothing may touch it afterwards.
  Node* victim = Node::create();
  node->getParent()->addChild(victim);
  // The pointer is captured by value because the callback runs later, from the frame loop. The
  // sequence still has a MoveBy to come, which must neither start nor reach the removed node.
  victim->runAction(Sequence::create(CallFunc::create([victim] { victim->removeFromParentAndCleanup(true); }),
                                     MoveBy::create(1.0f, Vec2(5, 5))));
  h.frames(5);
  EXPECT_EQ(node->getParent()->getChildrenCount(), 1u);
}

TEST_F(ActionFixture, MovesAndJumpsRunningTogetherBothShow) {
  // A button that is still sliding in when its endless hop starts: the slide must still arrive
  // and the hop must still lift it, and both end exactly on the slide's end point.
  node->setPosition(45, 900);
  node->runAction(Sequence::create(DelayTime::create(1.5f), MoveTo::create(0.5f, Vec2(45, 860))));
  node->runAction(
      RepeatForever::create(Sequence::create(DelayTime::create(1.6f), JumpBy::create(5.0f, Vec2(0, 0), 10, 3))));
  // At 2.0 s the slide has just arrived and the hop is 0.4 s into its first arc of 5/3 s. That is
  // 0.24 of the arc, so the lift is 4 * 10 * 0.24 * 0.76, about 7.3, and y is near 867.
  h.advance(2.0);
  EXPECT_GT(node->getPositionY(), 860);  // mid-hop, above its new place
  EXPECT_LT(node->getPositionY(), 875);
  h.advance(4.6);  // the hop cycle ends at 6.6 s
  EXPECT_NEAR(node->getPositionY(), 860, 1e-3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// ---- the property tweener behind the move, scale, rotate and fade actions ----

namespace {

using Reader = std::vector<float> (*)(const Node*);

// Each call of make builds a fresh action, so the shared table carries no state between tests. The
// read pointer also tells which property a case changes, and tests compare it with the reader
// functions below.
struct TweenCase {
  const char* name;
  FiniteTimeAction* (*make)();
  Reader read;
  std::vector<float> halfway, end;  // from the common start below, after 0.5 s of 1 s
};

// Every case starts from position (10, 20), scale 2 x 3, rotation 350, opacity 100.
void commonStart(Node* n) {
  // The values are chosen to expose mistakes: unequal x and y scales reveal swapped axes, and 350
  // degrees forces RotateTo to cross the full circle.
  n->setPosition(10, 20);
  n->setScaleX(2);
  n->setScaleY(3);
  n->setRotation(350);
  n->setOpacity(100);
}

std::vector<float> position(const Node* n) { return {n->getPositionX(), n->getPositionY()}; }
std::vector<float> scale(const Node* n) { return {n->getScaleX(), n->getScaleY()}; }
std::vector<float> rotation(const Node* n) { return {n->getRotation()}; }
std::vector<float> opacity(const Node* n) { return {float(n->getOpacity())}; }

const std::vector<TweenCase>& tweenCases() {
  // The expected values follow from the common start. MoveBy adds, so it ends at 10 + 30 and 20 -
  // 20. ScaleBy multiplies, giving 2 * 2 and 3 * 0.5. FadeIn is halfway at 177.5, which is read as
  // 178.
  static const std::vector<TweenCase> cases = {
      {"MoveTo", []() -> FiniteTimeAction* { return MoveTo::create(1, Vec2(30, -20)); }, position, {20, 0}, {30, -20}},
      {"MoveBy", []() -> FiniteTimeAction* { return MoveBy::create(1, Vec2(30, -20)); }, position, {25, 10}, {40, 0}},
      {"ScaleTo", []() -> FiniteTimeAction* { return ScaleTo::create(1, 4); }, scale, {3, 3.5f}, {4, 4}},
      {"ScaleToXY", []() -> FiniteTimeAction* { return ScaleTo::create(1, -2, 1); }, scale, {0, 2}, {-2, 1}},
      {"ScaleBy", []() -> FiniteTimeAction* { return ScaleBy::create(1, 2, 0.5f); }, scale, {3, 2.25f}, {4, 1.5f}},
      {"RotateTo",
       []() -> FiniteTimeAction* { return RotateTo::create(1, 30); },
       rotation,
       {370},
       {390}},  // the short way
      {"RotateBy", []() -> FiniteTimeAction* { return RotateBy::create(1, -90); }, rotation, {305}, {260}},
      {"FadeTo",
       []() -> FiniteTimeAction* { return FadeTo::create(1, 201); },
       opacity,
       {151},
       {201}},  // 150.5 rounds up
      {"FadeIn", []() -> FiniteTimeAction* { return FadeIn::create(1); }, opacity, {178}, {255}},
      {"FadeOut", []() -> FiniteTimeAction* { return FadeOut::create(1); }, opacity, {50}, {0}},
  };
  return cases;
}

}  // namespace

TEST_F(ActionFixture, TweensGoHalfwayAndEndExactlyAndTheirCopiesDoTheSame) {
  for (const TweenCase& c : tweenCases()) {
    SCOPED_TRACE(c.name);
    for (bool copy : {false, true}) {
      commonStart(node);
      // The reference keeps the original alive across the frames, whichever of the two is run. The
      // clone is taken before the original starts, so it has to work out its start values by
      // itself.
      RefPtr<FiniteTimeAction> original = c.make();
      FiniteTimeAction* a = copy ? original->clone() : original.get();
      EXPECT_FLOAT_EQ(a->getDuration(), 1.0f);
      node->runAction(a);
      h.frames(30);
      const std::vector<float> mid = c.read(node);
      ASSERT_EQ(mid.size(), c.halfway.size());
      for (size_t i = 0; i < mid.size(); ++i) EXPECT_NEAR(mid[i], c.halfway[i], 1e-3) << i;
      h.frames(30);
      EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
      EXPECT_EQ(c.read(node), c.end);
      // Another property is left alone.
      if (c.read != position) {
        EXPECT_EQ(node->getPosition(), Vec2(10, 20));
      }
    }
  }
}

TEST_F(ActionFixture, ReversedTweensReturnToTheStart) {
  for (const TweenCase& c : tweenCases()) {
    SCOPED_TRACE(c.name);
    commonStart(node);
    const std::vector<float> start = c.read(node);
    // The node lets go of a finished action, but reverse() is called on it after that, so the test
    // must hold its own reference.
    RefPtr<FiniteTimeAction> a = c.make();
    node->runAction(a.get());
    h.frames(60);
    node->runAction(a->reverse());  // a "To" tween's reverse is known once it has started
    h.frames(60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    const std::vector<float> now = c.read(node);
    for (size_t i = 0; i < now.size(); ++i) {
      if (c.read == rotation)
        EXPECT_NEAR(std::remainder(now[i] - start[i], 360.0f), 0, 1e-3) << i;  // the same angle
      else
        EXPECT_NEAR(now[i], start[i], 1e-5) << i;
    }
  }
}

TEST_F(ActionFixture, ToTweensNotYetStartedReverseToTheNeutralValue) {
  commonStart(node);
  node->runAction(Spawn::create(MoveTo::create(0.1f, Vec2(5, 5))->reverse(), ScaleTo::create(0.1f, 5)->reverse(),
                                RotateTo::create(0.1f, 90)->reverse(), FadeTo::create(0.1f, 7)->reverse()));
  // The actions need 6 frames, and the seventh is spare. Never having seen a start value, the
  // reversed tweens go to position 0, scale 1, angle 0 and opacity 255.
  h.frames(7);
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));
  EXPECT_EQ(node->getScaleX(), 1.0f);
  EXPECT_EQ(node->getScaleY(), 1.0f);
  EXPECT_NEAR(node->getRotation(), 360, 1e-4);  // 350 to 0 the short way
  EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionFixture, OvershootingEasesKeepOpacityInRangeAndEndExactly) {
  node->setOpacity(250);
  node->setScale(1);
  node->runAction(EaseBackOut::create(FadeTo::create(0.5f, 254)));
  node->runAction(EaseElasticOut::create(ScaleBy::create(0.5f, 3)));
  bool overshot = false;
  // The elastic curve goes above 1 on the way, so the scale passes 3 in some frame and still has
  // to finish at exactly 3. The flag collects this over the frames because the last one no longer
  // shows it.
  for (int i = 0; i < 30; ++i) {
    h.frames(1);
    EXPECT_LE(node->getOpacity(), 255);
    overshot |= node->getScale() > 3.0f;
  }
  EXPECT_TRUE(overshot);
  EXPECT_EQ(node->getOpacity(), 254);
  EXPECT_EQ(node->getScale(), 3.0f);
}

TEST_F(ActionFixture, StoppedTweensKeepTheirLastValue) {
  for (const TweenCase& c : tweenCases()) {
    SCOPED_TRACE(c.name);
    commonStart(node);
    node->runAction(c.make());
    h.frames(30);
    node->stopAllActions();
    const std::vector<float> held = c.read(node);
    // Only 30 frames of each tween were left, so 40 more would have carried it to its end value
    // had it gone on running.
    h.frames(40);
    EXPECT_EQ(c.read(node), held);
  }
}
