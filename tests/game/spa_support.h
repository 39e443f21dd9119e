#pragma once
// Fixture of the Spa tests: the menu fixture (fresh director on the fixed clock, quiet audio,
// temporary writable folder, globals at their process-start values) on the generated asset
// kit, whose real picture sizes drive every hit test. The Spa is started for girl 1 with a
// fixed random seed; helpers touch in design units and play whole steps the way a finger
// does (pick the tool up on the panel, hold its working point over the spots, lift).
//
// Design places used below come from the level's layout (panel icons, pimples, drops, eyes);
// they are written out here rather than read from the level's tables so that a wrong table
// shows up as a failing test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/random.h"
#include "engine/scene/sprite.h"
#include "game/app/globals.h"
#include "game/levels/spa/Spa_View.h"
#include "game/panel/SettingPanel.h"
#include "tests/game/screens_support.h"

namespace spatest {

using vexel::Vec2;

// Panel places (design units): where a finger touches each tool.
inline const Vec2 kSpongeApplier{215, 75};
inline const Vec2 kShowerIcon{384, 65};
inline const Vec2 kTowelIcon{620, 85};
inline const Vec2 kPurpleApplier{200, 120};
inline const Vec2 kRemoverIcon{217, 120};
inline const Vec2 kBudApplier{550, 110};
inline const Vec2 kYellowApplier{215, 140};
inline const Vec2 kCucumberA{130, 75};
inline const Vec2 kCucumberB{215, 80};
inline const Vec2 kTweezerIcon{140, 140};
inline const Vec2 kNoseIcon{384, 68};
inline const Vec2 kLaserIcon{605, 120};
inline const Vec2 kNextArrow{720, 180};
inline const Vec2 kPrevArrow{48, 180};

inline const std::vector<Vec2> kPimples = {{308, 461}, {447, 446}, {523, 563}, {392, 667},
                                           {314, 731}, {425, 522}, {244, 585}};
inline const std::vector<Vec2> kDrops = {{383, 770}, {384, 641}, {436, 547}, {310, 570}, {265, 549},
                                         {263, 734}, {499, 534}, {382, 450}, {471, 735}};
inline const Vec2 kLeftEye{279, 620};
inline const Vec2 kRightEye{487, 620};

// Where each tool's hit probe sits relative to the finger (design units), by tool id.
inline Vec2 probeOffset(int tool) {
  switch (tool) {
    case 1:
      return {-10, 60};
    case 2:
    case 5:
    case 10:
      return {-50, 100};
    case 13:
      return {-50, 140};
    case 4:
      return {-70, 140};
    case 9:
      return {-90, 140};
    case 7:
      return {110, 190};
    case 8:
      return {-70, 97};
    case 15:
      return {-90, 220};
    case 17:
      return {-140, 150};
    default:
      return {0, 0};
  }
}

class SpaTest : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(screentest::realAssetsPresent()) << "the Spa tests play on the generated asset kit";
    WhichCharacter = 1;
    RunningView = 1;
    vexel::seedRandom(1);
    h().run(makeScene());
    spa = layerOf<Spa_View>();
    ASSERT_NE(spa, nullptr);
  }

  // The scene the fixture starts: the level on its own tables unless a test hands it others.
  virtual vexel::Scene* makeScene() { return Spa_View::scene(); }

  // Past the level's start: touches on (3.0 s) and the intro voice over (3.2 s).
  void ready() { advanceTo(3.3); }

  double now() const { return vexel::Director::getInstance()->getTotalTime(); }
  void wait(double s) { h().advance(s); }
  void down(Vec2 p) { h().touchDown(p); }
  void move(Vec2 p) {
    h().touchMove(p);
    h().frames(1);
  }
  void up(Vec2 p) {
    h().touchUp(p);
    h().frames(1);
  }
  void tap(Vec2 p) {
    h().tap(p);
    h().frames(1);
  }

  // The finger point that puts `tool`'s probe on `probe`.
  static Vec2 fingerFor(int tool, Vec2 probe) { return probe - probeOffset(tool); }

  // Holds the finger around `at` for `seconds`, moving 4 units to and fro every 0.1 s.
  void wiggle(Vec2 at, double seconds) {
    const int n = int(seconds / 0.1 + 0.5);
    for (int i = 0; i < n; ++i) {
      move(Vec2(at.x + (i % 2 ? -4.f : 4.f), at.y));
      wait(0.1 - 1.0 / 60);
    }
  }

  // Turns the panel to `page` with the arrows (each turn waits out the arrow's 0.8 s).
  void turnTo(int page) {
    while (spa->panelPage < page) {
      tap(kNextArrow);
      wait(0.85);
    }
    while (spa->panelPage > page) {
      tap(kPrevArrow);
      wait(0.85);
    }
  }

  // Reveal step `i` (0 foam, 1 purple, 2 yellow): pick the applier up and rub every spot.
  void applyReveal(int i) {
    static const int tools[3] = {1, 4, 9};
    const Vec2 appliers[3] = {kSpongeApplier, kPurpleApplier, kYellowApplier};
    const int tool = tools[i];
    std::vector<Vec2> spots = kPimples;
    if (i > 0)
      for (int k = 0; k < 7; ++k) spots.push_back(Vec2(kDrops[k].x, kDrops[k].y - 20));
    down(appliers[i]);
    wait(0.35);  // the applier's jump
    // Rubs spot after spot until the layer is complete, as a player goes over the face again
    // where something is still missing (the probe can cover two spots at once, and only one
    // is marked every 0.5 s).
    for (int pass = 0; pass < 3 && spa->currentTool == tool; ++pass)
      for (Vec2 s : spots) {
        move(fingerFor(tool, s));
        wiggle(fingerFor(tool, s), 0.7);
        if (spa->currentTool == 0) break;
      }
    up(fingerFor(tool, spots.back()));
  }

  // Holds the shower of the current page over the face for `seconds`.
  void shower(double seconds, Vec2 finger = Vec2(434, 500)) {
    down(kShowerIcon);
    move(finger);
    wait(seconds);
    up(finger);
  }

  // Picks the towel up and visits every drop for 0.6 s.
  void towel() {
    down(kTowelIcon);
    for (Vec2 d : kDrops) {
      move(Vec2(d.x, d.y - 20));
      wiggle(Vec2(d.x, d.y - 20), 0.7);
      if (spa->currentTool == 0) break;
    }
    up(Vec2(300, 300));
  }

  // A whole cleansing cycle of the current page: apply, shower off, towel dry.
  void cleanseCycle(int i) {
    applyReveal(i);
    wait(0.3);
    shower(4.6);
    wait(0.3);
    towel();
    wait(0.3);
  }

  void squeezePimples() {
    down(kRemoverIcon);
    for (Vec2 p : kPimples) move(fingerFor(7, p));
    up(Vec2(300, 300));
  }
  void removeBuds() {
    down(kBudApplier);
    wait(0.35);
    for (Vec2 p : kPimples) move(fingerFor(8, p));
    up(Vec2(300, 300));
  }
  // Slice `from` (its panel place) onto the eye point `eye`: the slice sits 70 above the finger.
  void placeSlice(Vec2 from, Vec2 eye) {
    down(from);
    move(Vec2(eye.x, eye.y - 150));
    move(Vec2(eye.x, eye.y - 70));
    up(Vec2(eye.x, eye.y - 70));
  }
  // The page-5 shower over the eye region, long enough to wash both slices (2 s apart).
  void washSlices() {
    down(kShowerIcon);
    const Vec2 f(434, 560);
    move(f);
    wait(0.2);
    move(Vec2(f.x + 2, f.y));
    wait(2.1);
    move(f);
    wait(0.1);
    up(f);
  }
  void pluckHairs() {
    const double b = Spa_View::kBrowOffset;
    const Vec2 hairs[6] = {{265, float(714 - b)}, {448, float(705 - b)}, {300, float(716 - b)},
                           {475, float(720 - b)}, {329, float(702 - b)}, {517, float(720 - b)}};
    down(kTweezerIcon);
    for (Vec2 hair : hairs) {
      move(fingerFor(15, hair));
      wait(0.35);
      move(fingerFor(15, Vec2(hair.x + 1, hair.y)));
      wait(0.35);
    }
    up(Vec2(300, 300));
  }
  void stickNoseStrip() {
    down(kNoseIcon);
    move(Vec2(386, 501));
    up(Vec2(386, 501));
  }
  // Burns both blackhead patches: 254 moves under the probe each.
  void burnBlackheads() {
    down(kLaserIcon);
    for (Vec2 patch : {Vec2(477, 550), Vec2(291, 550)})
      for (int i = 0; i < 260 && spa->currentTool == 17; ++i) move(fingerFor(17, Vec2(patch.x + (i % 2), patch.y)));
    up(Vec2(300, 300));
  }

  // Every step of the level, page by page.
  void playEverything() {
    ready();
    cleanseCycle(0);
    turnTo(2);
    cleanseCycle(1);
    turnTo(3);
    squeezePimples();
    wait(0.2);
    removeBuds();
    turnTo(4);
    cleanseCycle(2);
    turnTo(5);
    placeSlice(kCucumberA, kLeftEye);
    placeSlice(kCucumberB, kRightEye);
    wait(0.3);
    washSlices();
    wait(0.3);
    towel();
    turnTo(6);
    pluckHairs();
    stickNoseStrip();
    wait(0.2);
    burnBlackheads();
    wait(0.1);
  }

  int doneCount() const {
    int n = 0;
    for (int d : spa->stepDone) n += d;
    return n;
  }
  int plays(const std::string& file) const { return countPrefix("effect play \"" + file + "\""); }
  // Time of the first `effect play` of `file` at or after `from` seconds; -1 when none.
  double playedAt(const std::string& file, double from = 0) const {
    const std::string key = " effect play \"" + file + "\"";
    for (const auto& line : h_const().trace()) {
      const auto sp = line.find(' ');
      const double t = std::stod(line.substr(0, sp));
      if (t + 1e-9 >= from && line.compare(sp, key.size(), key) == 0) return t;
    }
    return -1;
  }
  const vexel::test::Harness& h_const() const { return *harness_; }

  bool panelShown() const { return Setting && Setting->settingItem && Setting->settingItem->isVisible(); }

  Spa_View* spa = nullptr;
};

}  // namespace spatest
