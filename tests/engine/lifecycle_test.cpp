// Scene replacement, transitions, and nodes that remove themselves: no use after free, no leaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/scene/layer.h"
#include "engine/scene/transition.h"
#include "tests/support/harness.h"

using namespace vexel;
using vexel::test::Harness;

namespace {

// Null outside the fixture's tests, and Screen checks it before each push, so a screen made
// elsewhere records nothing.
std::vector<std::string>* g_events = nullptr;

class Screen : public Layer {
 public:
  static Screen* create(const std::string& name) {
    auto* s = new Screen();
    s->name = name;
    s->init();
    s->autorelease();
    if (g_events) g_events->push_back(name + ".init");
    return s;
  }
  static Scene* scene(const std::string& name) {
    Scene* sc = Scene::create();
    sc->addChild(create(name));
    return sc;
  }
  // Each hook calls the base class first, so an event is logged only once the layer's own handling
  // of that step has returned.
  void onEnter() override {
    Layer::onEnter();
    if (g_events) g_events->push_back(name + ".enter");
  }
  void onExit() override {
    Layer::onExit();
    if (g_events) g_events->push_back(name + ".exit");
  }
  void cleanup() override {
    Layer::cleanup();
    if (g_events) g_events->push_back(name + ".cleanup");
  }
  std::string name;
};

struct LifecycleFixture : ::testing::Test {
  std::vector<std::string> events;
  void SetUp() override { g_events = &events; }
  // Runs after the test body, so a Harness local to the test is already destroyed and any exit
  // events it caused went into a live vector. The pointer must be cleared before `events` dies
  // with the fixture.
  void TearDown() override { g_events = nullptr; }
};

}  // namespace

TEST_F(LifecycleFixture, ReplaceDuringACallbackTakesEffectNextFrameAndFreesTheOldScene) {
  Harness h;
  const std::size_t baseline = Node::liveNodes();
  Scene* first = Screen::scene("a");
  Screen* a = static_cast<Screen*>(first->getChildren().front());
  h.run(first);
  a->scheduleOnce([](float) { Director::getInstance()->replaceScene(Screen::scene("b")); }, 0.1f, "go");
  // This action never ends by itself, so the node count below also shows that a running action
  // does not keep the replaced layer alive.
  a->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
  h.frames(6);
  // "b.init" proves the timer fired within these six frames, yet "a" has not left: replaceScene
  // only queues the change.
  EXPECT_EQ(events, (std::vector<std::string>{"a.init", "a.enter", "b.init"}));
  EXPECT_EQ(h.director()->getRunningScene(), first);
  h.frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a.init", "a.enter", "b.init", "a.exit", "a.cleanup", "b.enter"}));
  EXPECT_TRUE(h.traced("scene Screen"));
  h.frames(1);
  // Only the new scene and its layer are left alive.
  EXPECT_EQ(Node::liveNodes(), baseline + 2);
}

TEST_F(LifecycleFixture, TransitionEntersTheIncomingSceneAtOnceAndSwapsWhenFinished) {
  Harness h;
  h.run(Screen::scene("a"));
  // Drops the events of "a" starting up, so the lists below begin with "b.init".
  events.clear();
  Scene* b = Screen::scene("b");
  auto* t = TransitionScene::create(1.0f, b);
  t->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([t] { t->finish(); })));
  h.director()->replaceScene(t);
  EXPECT_EQ(events, (std::vector<std::string>{"b.init"}));
  h.frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"b.init", "b.enter"}));
  EXPECT_EQ(h.director()->getRunningScene(), t);
  h.frames(59);  // the finish call-back runs on the 60th frame of the transition...
  EXPECT_EQ(h.director()->getRunningScene(), t);
  EXPECT_TRUE(t->isFinished());
  h.frames(1);  // ...and the incoming scene runs from the next one
  EXPECT_EQ(h.director()->getRunningScene(), b);
  // The reverse of a direct replacement: "b" enters before "a" exits, and the final swap does not
  // enter it a second time.
  EXPECT_EQ(events, (std::vector<std::string>{"b.init", "b.enter", "a.exit", "a.cleanup"}));
}

TEST_F(LifecycleFixture, ReplacingARunningTransitionShutsItsIncomingSceneDown) {
  Harness h;
  h.run(Screen::scene("a"));
  h.director()->replaceScene(TransitionScene::create(1.0f, Screen::scene("b")));
  h.frames(2);
  h.director()->replaceScene(Screen::scene("c"));
  h.frames(1);
  // Checks presence only, not order. "b" was entered by the transition without ever becoming the
  // running scene, so it still needs its exit and cleanup.
  for (const char* e : {"a.exit", "a.cleanup", "b.exit", "b.cleanup", "c.enter"})
    EXPECT_NE(std::find(events.begin(), events.end(), e), events.end()) << e;
}

TEST(Lifecycle, NodesRemovedFromTheirOwnCallbacksAreNotUsedAfterwards) {
  Harness h;
  Layer* l = Layer::create();
  h.run(l);
  const std::size_t baseline = Node::liveNodes();
  // Odd nodes leave from a timer, the last at 0.05 * 19 = 0.95 s; even ones from an action, the
  // last at 0.18 s. Ninety frames outlast both.
  for (int i = 0; i < 20; ++i) {
    Node* n = Node::create();
    l->addChild(n);
    if (i % 2) {
      n->scheduleOnce([n](float) { n->removeFromParentAndCleanup(true); }, 0.05f * i, "bye");
    } else {
      // MoveBy follows the removal on purpose: the sequence still has a step left when its target
      // goes away.
      n->runAction(Sequence::create(DelayTime::create(0.01f * i), RemoveSelf::create(), MoveBy::create(1, Vec2(1, 1))));
    }
    // A repeating timer that nothing unschedules by hand, so the empty scheduler below shows that
    // removal with cleanup dropped it.
    n->schedule([](float) {}, "tick");
  }
  h.frames(90);
  EXPECT_EQ(l->getChildrenCount(), 0u);
  EXPECT_EQ(Node::liveNodes(), baseline);
  EXPECT_EQ(h.director()->getActionManager().size(), 0u);
  EXPECT_EQ(h.director()->getScheduler().size(), 0u);
}

TEST(Lifecycle, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
  Harness h;
  const std::size_t before = Ref::liveObjects();
  // The result is discarded, so only the pending autorelease keeps the node alive until the frame
  // ends.
  Node::create();
  Node::create();
  EXPECT_EQ(Ref::liveObjects(), before + 2);
  h.frames(1);
  EXPECT_EQ(Ref::liveObjects(), before);
}
