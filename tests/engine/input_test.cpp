// Input: view-to-design conversion, menus before layers, release inside, back key, touches
// that end with their scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/menu.h"
#include "engine/scene/transition.h"
#include "tests/support/harness.h"

using namespace vexel;
using vexel::test::Harness;

namespace {

class TouchLayer : public Layer {
 public:
  static TouchLayer* create() {
    auto* l = new TouchLayer();
    l->init();
    l->autorelease();
    return l;
  }
  void onTouchesBegan(const TouchList& t, Event*) override { record("began", t); }
  void onTouchesMoved(const TouchList& t, Event*) override { record("moved", t); }
  void onTouchesEnded(const TouchList& t, Event*) override { record("ended", t); }
  void onTouchesCancelled(const TouchList& t, Event*) override {
    record("cancelled", t);
    cancelledWhileRunning.push_back(isRunning());
  }
  void keyBackClicked() override { ++backs; }
  void record(const char* phase, const TouchList& t) {
    phases.push_back(phase);
    sizes.push_back(t.size());
    last = convertTouchToNodeSpace(t.front()).value_or(Vec2(-1, -1));
  }
  std::vector<std::string> phases;
  std::vector<size_t> sizes;  // touches in each call
  std::vector<bool> cancelledWhileRunning;
  Vec2 last;
  int backs = 0;
};

// A button with a known size, no picture needed.
MenuItem* button(float w, float h, int* presses) {
  MenuItem* item = MenuItem::create([presses](Ref*) { ++*presses; });
  item->setContentSize(Size(w, h));
  return item;
}

// A touch-enabled layer with one menu of one 100x50 button at (x, y), run in `h`.
struct ButtonScene {
  TouchLayer* layer;
  MenuItem* item;
  Menu* menu;
};
ButtonScene runButtonScene(Harness& h, float x, float y, int* presses) {
  TouchLayer* l = TouchLayer::create();
  l->setTouchEnabled(true);
  MenuItem* item = button(100, 50, presses);
  Menu* menu = Menu::createWithItem(item);
  menu->setPosition(x, y);
  l->addChild(menu);
  h.run(l);
  return {l, item, menu};
}

}  // namespace

TEST(Input, ViewPointsAreConvertedThroughTheDesignResolution) {
  Harness h(1080, 1920);
  TouchLayer* l = TouchLayer::create();
  l->setTouchEnabled(true);
  h.run(l);
  h.director()->handleTouchesBegin({{0, Vec2(540, 960)}});
  EXPECT_NEAR(l->last.x, 384, 1e-3);
  EXPECT_NEAR(l->last.y, 512, 1e-3);
  h.director()->handleTouchesEnd({{0, Vec2(0, 0)}});  // top left of the surface
  EXPECT_NEAR(l->last.x, 0, 1e-3);
  EXPECT_NEAR(l->last.y, 1024, 1e-3);
  EXPECT_EQ(h.toView(Vec2(768, 0)), Vec2(1080, 1920));
}

TEST(Input, MenusTakeTouchesBeforeLayersAndReleaseInsideActivates) {
  Harness h(600, 800);
  int presses = 0;
  auto [l, item, menu] = runButtonScene(h, 200, 300, &presses);

  h.tap(Vec2(220, 310));  // on the button
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(l->phases.empty());

  h.touchDown(Vec2(200, 300));
  EXPECT_TRUE(item->isSelected());
  h.touchMove(Vec2(400, 600));
  EXPECT_FALSE(item->isSelected());
  h.touchUp(Vec2(400, 600));  // released outside: nothing
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(l->phases.empty());

  h.tap(Vec2(600, 600));  // beside the button: the layer gets both phases
  EXPECT_EQ(l->phases, (std::vector<std::string>{"began", "ended"}));

  // Disabled item, then disabled menu, let the touch through.
  l->phases.clear();
  item->setEnabled(false);
  h.tap(Vec2(200, 300));
  item->setEnabled(true);
  menu->setEnabled(false);
  h.tap(Vec2(200, 300));
  menu->setEnabled(true);
  menu->setVisible(false);
  h.tap(Vec2(200, 300));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(l->phases.size(), 6u);
}

TEST(Input, ASecondFingerBesideAHeldButtonLeavesItHeld) {
  Harness h(600, 800);
  TouchLayer* l = TouchLayer::create();
  l->setTouchEnabled(true);
  int presses = 0, otherPresses = 0;
  MenuItem* item = button(100, 50, &presses);
  MenuItem* other = button(100, 50, &otherPresses);
  other->setPosition(0, 200);
  Menu* menu = Menu::createWithArray({item, other});
  menu->setPosition(200, 300);
  l->addChild(menu);
  h.run(l);

  // Finger 0 holds the button; finger 1 presses beside it and lifts: the layer has it, the
  // button stays held and finger 0's release presses it.
  h.touchDown(Vec2(200, 300), 0);
  h.touchDown(Vec2(600, 600), 1);
  EXPECT_TRUE(item->isSelected());
  h.touchUp(Vec2(600, 600), 1);
  EXPECT_EQ(l->phases, (std::vector<std::string>{"began", "ended"}));
  EXPECT_TRUE(item->isSelected());
  h.touchUp(Vec2(200, 300), 0);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(item->isSelected());

  // A second finger on the menu's other button takes the menu over: the first button is shown
  // released, and only the other one is pressed.
  h.touchDown(Vec2(200, 300), 0);
  h.touchDown(Vec2(200, 500), 1);
  EXPECT_FALSE(item->isSelected());
  EXPECT_TRUE(other->isSelected());
  h.touchUp(Vec2(200, 500), 1);
  h.touchUp(Vec2(200, 300), 0);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(otherPresses, 1);
  EXPECT_FALSE(other->isSelected());
}

TEST(Input, TheTopmostMenuWins) {
  Harness h;
  Layer* l = Layer::create();
  int low = 0, high = 0;
  Menu* under = Menu::createWithItem(button(200, 200, &low));
  Menu* over = Menu::createWithItem(button(768, 1024, &high));  // a full-screen popup background
  l->addChild(under, 0);
  l->addChild(over, 100);
  h.run(l);
  h.tap(Vec2(384, 512));
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 0);
}

// A button shrunk to nothing on one axis or both, by itself or through its menu, covers no
// area: no touch presses it, wherever it lands (its own place, or the points that its
// unshrunk rectangle would cover at the origin of the world), and a finger that holds it as it
// collapses lets go of it. The button sits near the origin so that a stand-in conversion that
// leaves the point as it is would land inside its rectangle.
TEST(Input, AButtonShrunkToNothingTakesNoTouch) {
  struct Case {
    const char* what;
    float itemX, itemY, menuX, menuY;
  } cases[] = {
      {"item flat in x", 0, 1, 1, 1},         {"item flat in y", 1, 0, 1, 1}, {"item shrunk to a point", 0, 0, 1, 1},
      {"menu shrunk to a point", 1, 1, 0, 0}, {"menu flat in y", 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(600, 800);
    int presses = 0;
    const ButtonScene scene = runButtonScene(h, 60, 40, &presses);
    TouchLayer* l = scene.layer;
    MenuItem* item = scene.item;
    Menu* menu = scene.menu;
    auto collapse = [&] {
      item->setScale(c.itemX, c.itemY);
      menu->setScale(c.menuX, c.menuY);
    };
    auto restore = [&] {
      item->setScale(1);
      menu->setScale(1);
    };

    h.tap(Vec2(60, 40));  // whole, the button takes the tap
    ASSERT_EQ(presses, 1);
    collapse();
    for (Vec2 p : {Vec2(60, 40), Vec2(20, 20), Vec2(1, 1), Vec2(99, 49)}) {
      h.tap(p);
      EXPECT_EQ(presses, 1) << p.x << "," << p.y;
    }
    EXPECT_EQ(l->phases.size(), 8u);  // each of those touches went on to the layer

    // Held while it collapses: the next move or the lift finds it gone.
    restore();
    h.touchDown(Vec2(20, 20));
    ASSERT_TRUE(item->isSelected());
    collapse();
    h.touchMove(Vec2(21, 21));
    EXPECT_FALSE(item->isSelected());
    h.touchUp(Vec2(21, 21));
    EXPECT_EQ(presses, 1);
    restore();
    h.touchDown(Vec2(20, 20));
    collapse();
    h.touchUp(Vec2(20, 20));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(item->isSelected());
  }
}

TEST(Input, BackKeyReachesLayersThatEnabledIt) {
  Harness h;
  TouchLayer* a = TouchLayer::create();
  TouchLayer* b = TouchLayer::create();
  a->addChild(b);
  h.run(a);
  h.back();
  EXPECT_EQ(a->backs + b->backs, 0);
  b->setKeypadEnabled(true);
  h.back();
  EXPECT_EQ(a->backs, 0);
  EXPECT_EQ(b->backs, 1);
}

TEST(Input, TouchesGoNowhereDuringATransition) {
  Harness h;
  TouchLayer* first = TouchLayer::create();
  first->setTouchEnabled(true);
  h.run(first);
  Scene* next = Scene::create();
  TouchLayer* second = TouchLayer::create();
  second->setTouchEnabled(true);
  next->addChild(second);
  TransitionScene* t = TransitionScene::create(1.0f, next);
  h.director()->replaceScene(t);
  h.frames(1);
  h.tap(Vec2(10, 10));
  h.back();
  EXPECT_TRUE(first->phases.empty());
  EXPECT_TRUE(second->phases.empty());
  t->finish();
  h.frames(1);
  h.tap(Vec2(10, 10));
  EXPECT_EQ(second->phases.size(), 2u);
}

namespace {

// A screen of one touch-enabled layer with a button in its middle, for the scene change tests.
struct Screen {
  // Held here: a screen built ahead must outlive the frames before it is shown.
  RefPtr<Scene> scene;
  RefPtr<TouchLayer> layer;
  RefPtr<MenuItem> item;
  int presses = 0;
  static Screen* make() {
    auto* s = new Screen();
    s->scene = Scene::create();
    s->layer = TouchLayer::create();
    s->layer->setTouchEnabled(true);
    s->item = button(100, 100, &s->presses);
    Menu* menu = Menu::createWithItem(s->item.get());
    menu->setPosition(384, 512);
    s->layer->addChild(menu);
    s->scene->addChild(s->layer.get());
    return s;
  }
};

const Vec2 kOnButton(384, 512);
const Vec2 kBesideButton(100, 100);

// Replaces the running scene with `next`, straight or through a transition that runs for a
// few frames before it finishes.
void change(Harness& h, Scene* next, bool viaTransition) {
  if (!viaTransition) {
    h.director()->replaceScene(next);
    h.frames(1);
    return;
  }
  TransitionScene* t = TransitionScene::create(1.0f, next);
  h.director()->replaceScene(t);
  h.frames(3);
  t->finish();
  h.frames(1);
}

}  // namespace

class TouchesAcrossSceneChange : public ::testing::TestWithParam<bool> {};

TEST_P(TouchesAcrossSceneChange, AHeldLayerTouchIsCancelledAndNeverReachesTheNextScene) {
  const bool viaTransition = GetParam();
  Harness h;
  std::unique_ptr<Screen> first(Screen::make()), second(Screen::make());
  h.run(first->scene.get());
  h.touchDown(kBesideButton, 0);
  h.touchDown(kOnButton, 1);
  h.touchMove(kBesideButton + Vec2(5, 5), 0);
  ASSERT_TRUE(first->item->isSelected());

  change(h, second->scene.get(), viaTransition);
  ASSERT_EQ(h.director()->getRunningScene(), second->scene.get());
  // The old layer: its one touch cancelled once, while it still ran; the button let go unpressed.
  EXPECT_EQ(first->layer->phases, (std::vector<std::string>{"began", "moved", "cancelled"}));
  EXPECT_EQ(first->layer->sizes.back(), 1u);
  EXPECT_EQ(first->layer->cancelledWhileRunning, std::vector<bool>{true});
  EXPECT_FALSE(first->item->isSelected());

  // Both fingers move and lift on the new screen, one of them over its button: nothing there.
  h.touchMove(kOnButton, 0);
  h.touchUp(kOnButton, 0);
  h.touchUp(kOnButton, 1);
  h.director()->handleTouchesCancel({{1, h.toView(kOnButton)}});
  EXPECT_TRUE(second->layer->phases.empty());
  EXPECT_FALSE(second->item->isSelected());
  EXPECT_EQ(second->presses, 0);
  EXPECT_EQ(first->presses, 0);
  EXPECT_EQ(first->layer->phases.size(), 3u);

  // New touches, with the same ids, work as usual.
  h.tap(kBesideButton, 0);
  h.tap(kOnButton, 1);
  EXPECT_EQ(second->layer->phases, (std::vector<std::string>{"began", "ended"}));
  EXPECT_EQ(second->presses, 1);
}

TEST_P(TouchesAcrossSceneChange, SeveralFingersAreCancelledTogether) {
  Harness h;
  std::unique_ptr<Screen> first(Screen::make()), second(Screen::make());
  h.run(first->scene.get());
  h.director()->handleTouchesBegin({{3, h.toView(Vec2(10, 10))}, {7, h.toView(Vec2(50, 50))}});
  change(h, second->scene.get(), GetParam());
  EXPECT_EQ(first->layer->phases, (std::vector<std::string>{"began", "cancelled"}));
  EXPECT_EQ(first->layer->sizes, (std::vector<size_t>{2u, 2u}));
  h.director()->handleTouchesEnd({{3, h.toView(Vec2(10, 10))}, {7, h.toView(Vec2(50, 50))}});
  EXPECT_TRUE(second->layer->phases.empty());
}

INSTANTIATE_TEST_SUITE_P(Input, TouchesAcrossSceneChange, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("ThroughATransition") : std::string("Straight");
                         });

TEST(Input, ATouchBegunDuringATransitionNeverReachesTheNextScene) {
  Harness h;
  std::unique_ptr<Screen> first(Screen::make()), second(Screen::make());
  h.run(first->scene.get());
  TransitionScene* t = TransitionScene::create(1.0f, second->scene.get());
  h.director()->replaceScene(t);
  h.frames(1);
  h.touchDown(kOnButton, 0);
  h.touchDown(kBesideButton, 1);
  t->finish();
  h.frames(1);
  ASSERT_EQ(h.director()->getRunningScene(), second->scene.get());
  h.touchMove(kOnButton, 1);
  h.touchUp(kOnButton, 0);
  h.touchUp(kOnButton, 1);
  EXPECT_TRUE(first->layer->phases.empty());
  EXPECT_TRUE(second->layer->phases.empty());
  EXPECT_EQ(second->presses, 0);
  h.tap(kOnButton, 0);
  EXPECT_EQ(second->presses, 1);
}

TEST(Input, ALayerThatSwitchedTouchesOffGetsNoCancel) {
  // A screen that locks its input as it leaves (as a selection screen does on its choice).
  Harness h;
  std::unique_ptr<Screen> first(Screen::make()), second(Screen::make());
  h.run(first->scene.get());
  h.touchDown(kBesideButton);
  first->layer->setTouchEnabled(false);
  change(h, second->scene.get(), true);
  h.touchUp(kBesideButton);
  EXPECT_EQ(first->layer->phases, std::vector<std::string>{"began"});
  EXPECT_TRUE(second->layer->phases.empty());
}

// A host that never lifts its fingers (or invents a new id for every press) must not make the
// director keep touches without bound: past the cap the oldest press is dropped, cancelled
// where it went, with a warning, and its lift goes nowhere.
TEST(Input, PressesNeverLiftedAreCappedByDroppingTheOldest) {
  Harness h;
  int presses = 0;
  auto [l, item, menu] = runButtonScene(h, 200, 300, &presses);
  Director* d = h.director();
  const std::size_t cap = Director::kMaxActiveTouches;

  // Finger 0 presses the button; the others press beside it, each under a new id.
  d->handleTouchesBegin({{0, h.toView(Vec2(200, 300))}});
  ASSERT_TRUE(item->isSelected());
  menu->setEnabled(false);  // the other presses pass it by and leave its finger alone
  for (int id = 1; id < int(cap); ++id) d->handleTouchesBegin({{id, h.toView(Vec2(600, 600))}});
  EXPECT_EQ(d->activeTouchCount(), cap);
  EXPECT_TRUE(Trace::instance().capturedWarnings().empty());
  l->phases.clear();

  // Two more presses drop fingers 0 and 1: the menu lets go of its button, the layer gets a
  // cancel for finger 1; and each drop is a warning, not a trace line.
  d->handleTouchesBegin({{int(cap), h.toView(Vec2(600, 600))}});
  d->handleTouchesBegin({{int(cap) + 1, h.toView(Vec2(600, 600))}});
  EXPECT_EQ(d->activeTouchCount(), cap);
  EXPECT_FALSE(item->isSelected());
  EXPECT_EQ(l->phases, (std::vector<std::string>{"began", "cancelled", "began"}));
  const auto warnings = Trace::instance().capturedWarnings();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("touch 0 was never lifted"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("touch 1 was never lifted"), std::string::npos) << warnings[1];

  // The dropped fingers' lifts go nowhere; a kept one still ends normally.
  l->phases.clear();
  d->handleTouchesEnd({{0, h.toView(Vec2(200, 300))}});
  d->handleTouchesEnd({{1, h.toView(Vec2(600, 600))}});
  EXPECT_EQ(presses, 0);
  EXPECT_TRUE(l->phases.empty());
  d->handleTouchesEnd({{2, h.toView(Vec2(600, 600))}});
  EXPECT_EQ(l->phases, std::vector<std::string>{"ended"});
  EXPECT_EQ(d->activeTouchCount(), cap - 1);

  // A press again under an id that is still down replaces it instead of dropping another.
  Trace::instance().clearCaptured();
  d->handleTouchesBegin({{int(cap) + 2, h.toView(Vec2(600, 600))}});
  d->handleTouchesBegin({{int(cap) + 2, h.toView(Vec2(600, 600))}});
  EXPECT_EQ(d->activeTouchCount(), cap);
  EXPECT_TRUE(Trace::instance().capturedWarnings().empty());

  // One batch of more new fingers than the cap: those dropped again at once never reach the layer.
  l->phases.clear();
  l->sizes.clear();
  std::vector<std::pair<int, Vec2>> many;
  for (int i = 0; i < int(cap) + 5; ++i) many.push_back({1000 + i, h.toView(Vec2(600, 600))});
  d->handleTouchesBegin(many);
  EXPECT_EQ(d->activeTouchCount(), cap);
  ASSERT_FALSE(l->sizes.empty());
  EXPECT_EQ(l->sizes.back(), cap) << "the batch's began holds only the fingers kept";
}
