#pragma once
// Fixture of the make-up level tests: the menu-screen fixture (fixed 1/60 s clock, quiet audio,
// temporary writable folder, every global at its process-start value) on the generated asset
// kit, whose picture sizes drive every hit test here. Touches go through the director at
// design points, so the menus (category buttons, arrows) see them before the level does.

#include <string>

#include "engine/base/random.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "game/app/globals.h"
#include "game/levels/makeup/MakeUpCategories.h"
#include "game/levels/makeup/MakeUpLayout.h"
#include "game/levels/makeup/P3_MakeUp_View.h"
#include "game/panel/SettingPanel.h"
#include "tests/game/screens_support.h"

namespace makeuptest {

using makeup::Category;

// The category buttons' places and pages.
inline vexel::Vec2 buttonPlace(Category c) { return {makeup::spec(c).buttonX, makeup::spec(c).buttonY}; }
inline const vexel::Vec2 kNextPage{733, 83}, kPrevPage{37, 83};

// Screen point of panel row `row` (1..page size) of category c, with the panel resting at
// (10, 1). It lies inside the item both for the layer's own touch point and for the touch
// converted into the panel's layer.
inline vexel::Vec2 rowPoint(Category c, int row) {
  const makeup::Slot s = c == Category::Hair ? makeup::kSlots3[row] : makeup::kSlots4[row];
  return {s.x + 10, s.y + 1};
}

inline std::string pictureOf(const vexel::Sprite* s) {
  return s && s->getTexture() ? s->getTexture()->key() : std::string();
}

class MakeUpTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(screentest::realAssetsPresent()) << "the make-up tests need the generated asset kit";
    vexel::seedRandom(7);
  }

  // Starts the level for `girl`; time 0 is the first frame it runs.
  P3_MakeUp_View* startLevel(int girl = 1) {
    WhichCharacter = girl;
    view = start<P3_MakeUp_View>();
    EXPECT_NE(view, nullptr);
    t0 = vexel::Director::getInstance()->getTotalTime();
    return view;
  }
  // Advances to `s` seconds after the start.
  void at(double s) { advanceTo(s, t0); }
  double now() const { return vexel::Director::getInstance()->getTotalTime() - t0; }
  void tap(const vexel::Vec2& p) { h().tap(p); }

  // Starts the level and waits until touches are on and the hair panel rests.
  P3_MakeUp_View* readyLevel(int girl = 1) {
    startLevel(girl);
    at(2.05);
    return view;
  }

  // Opens category c through the bottom panel (paging to its button first) and waits until
  // its panel rests and the category buttons react again.
  void openCategory(Category c) {
    const int page = makeup::spec(c).page;
    while (view->categoryPage < page) {
      tap(kNextPage);
      h().advance(1.05);
    }
    while (view->categoryPage > page) {
      tap(kPrevPage);
      h().advance(1.05);
    }
    tap(buttonPlace(c));
    h().advance(0.85);
    ASSERT_EQ(view->currentCategory(), c);
  }

  // Taps item n of the current category, which must be on the shown page, and waits until
  // the flight, the face change and the pause of the touches are over.
  void tapItem(Category c, int n, double wait = 0.55) {
    const int P = makeup::spec(c).pageSize;
    tap(rowPoint(c, (n - 1) % P + 1));
    h().advance(wait);
  }

  // Pages the current category's panel down or up with its arrows, waiting out the press.
  void pageDown(Category c) {
    tap(arrowPoint(c, false));
    h().advance(0.65);
  }
  void pageUp(Category c) {
    tap(arrowPoint(c, true));
    h().advance(0.65);
  }
  vexel::Vec2 arrowPoint(Category c, bool up) const {
    vexel::Menu* m = up ? view->panelOf(c).upMenu : view->panelOf(c).downMenu;
    return m->getPosition() + vexel::Vec2(10, 1);
  }

  // Effects started (trace "effect play") from trace line `from` on.
  std::vector<std::string> effectsPlayed(size_t from = 0) const {
    std::vector<std::string> out;
    const auto ev = h().events();
    for (size_t i = from; i < ev.size(); ++i) {
      const std::string& e = ev[i];
      if (e.rfind("effect play \"", 0) == 0) out.push_back(e.substr(13, e.find('"', 13) - 13));
    }
    return out;
  }
  size_t mark() const { return h().events().size(); }
  vexel::test::Harness& h() const { return *harness_; }

  P3_MakeUp_View* view = nullptr;
  double t0 = 0;
};

}  // namespace makeuptest
