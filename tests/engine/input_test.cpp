// Input: view-to-design conversion, menus before layers, release inside, back key.
#include <gtest/gtest.h>

#include <vector>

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
  void keyBackClicked() override { ++backs; }
  void record(const char* phase, const TouchList& t) {
    phases.push_back(phase);
    last = convertTouchToNodeSpace(t.front());
  }
  std::vector<std::string> phases;
  Vec2 last;
  int backs = 0;
};

// A button with a known size, no picture needed.
MenuItem* button(float w, float h, int* presses) {
  MenuItem* item = MenuItem::create([presses](Ref*) { ++*presses; });
  item->setContentSize(Size(w, h));
  return item;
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
  TouchLayer* l = TouchLayer::create();
  l->setTouchEnabled(true);
  int presses = 0;
  MenuItem* item = button(100, 50, &presses);
  Menu* menu = Menu::createWithItem(item);
  menu->setPosition(200, 300);
  l->addChild(menu);
  h.run(l);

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
