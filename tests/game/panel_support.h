#pragma once
// Fixture of the setting-panel tests: the menu-screen fixture (fixed clock, quiet audio,
// temporary writable folder, generated assets) plus a small level layer that holds a panel
// the way the levels do (z-order 100), keeps a scheduled callback of its own (so leaving the
// level can be seen to stop it), and names two controls of its own for the photo to leave
// out. Taps go through the director at the buttons' design places, so the menus' hit areas
// decide.

#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/transition.h"
#include "game/app/SceneLayer.h"
#include "game/app/globals.h"
#include "game/panel/SettingPanel.h"
#include "tests/game/screens_support.h"

namespace paneltest {

// Places of the buttons (design coordinates).
inline vexel::Vec2 gearPlace() { return vexel::Vec2(55, 969); }
inline vexel::Vec2 nextPlace() { return vexel::Vec2(713, 969); }
inline vexel::Vec2 prevPlace() { return vexel::Vec2(55, 869); }
constexpr float kMenuX = 137, kMusicX = 224, kVoiceX = 311, kShareX = 400;
inline vexel::Vec2 rowPlace(float x) { return vexel::Vec2(x, 969); }

// Colours the photo tests look for.
inline const vexel::Color4B kBackground{200, 40, 40, 255};
inline const vexel::Color4B kControl{40, 200, 40, 255};
inline const vexel::Color4B kTopStrip{40, 40, 200, 255};

class PanelTestLevel : public SceneLayer<PanelTestLevel> {
 public:
  bool init() override {
    if (!GameLayer::init()) return false;
    background = vexel::LayerColor::create(kBackground);
    addChild(background, 0);
    // A strip along the top edge: where it lands in a photo shows whether the photo was
    // taken with the banner squeeze undone.
    topStrip = vexel::LayerColor::create(kTopStrip, 768, 24);
    topStrip->setPosition(vexel::Vec2(0, 1000));
    addChild(topStrip, 1);
    // Two controls of the level's own that a photo leaves out.
    for (int i = 0; i < 2; ++i) {
      vexel::LayerColor* c = vexel::LayerColor::create(kControl, 100, 100);
      c->setPosition(vexel::Vec2(300 + 200 * i, 300));
      addChild(c, 5);
      controls.push_back(c);
    }
    panel = SettingPanel::create();
    if (!panel) return false;
    addChild(panel, 100);
    schedule([this](float) { ++ticks; }, "levelTick");
    setInputEnabled(true);
    return true;
  }
  void photoHiddenControls(std::vector<vexel::Node*>& out) override {
    out.insert(out.end(), controls.begin(), controls.end());
  }

  SettingPanel* panel = nullptr;
  vexel::LayerColor* background = nullptr;
  vexel::LayerColor* topStrip = nullptr;
  std::vector<vexel::Node*> controls;
  int ticks = 0;

 protected:
  friend class SceneLayer<PanelTestLevel>;
  PanelTestLevel() = default;
};

class PanelTest : public screentest::ScreenTest {
 protected:
  // A level with its panel, running, with RunningView set first (the panel reads it when it
  // is built).
  PanelTestLevel* startLevel(int runningView = 2) {
    RunningView = runningView;
    if (WhichCharacter == 0) WhichCharacter = 1;  // level selection's pictures are per girl
    level = start<PanelTestLevel>();
    EXPECT_NE(level, nullptr);
    panel = level ? level->panel : nullptr;
    return level;
  }
  void tap(const vexel::Vec2& p) { h().tap(p); }
  // Taps the gear and waits until the busy time and every flight have passed.
  void openPanel() {
    tap(gearPlace());
    h().advance(1.6);
    ASSERT_EQ(Menu_Open_Close, 2);
  }
  // The picture a button shows (its normal picture's texture name).
  static std::string pictureOf(vexel::MenuItemImage* item) {
    vexel::Sprite* s = item ? item->getNormalImage() : nullptr;
    return s && s->getTexture() ? s->getTexture()->key() : "";
  }
  static std::string pressedPictureOf(vexel::MenuItemImage* item) {
    vexel::Sprite* s = item ? item->getSelectedImage() : nullptr;
    return s && s->getTexture() ? s->getTexture()->key() : "";
  }
  // The transition now running (null when none).
  static vexel::TransitionScene* transition() {
    return dynamic_cast<vexel::TransitionScene*>(vexel::Director::getInstance()->getRunningScene());
  }
  static std::string shareSheetPrefix() { return "java com/tallowmere/vexel/jni/AndroidJNI.SaveImageAndroidJNI"; }

  PanelTestLevel* level = nullptr;
  SettingPanel* panel = nullptr;
};

}  // namespace paneltest
