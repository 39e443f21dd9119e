#pragma once
// The first scene: one full-screen picture ("Default.png") while the main screen is built. On
// the first frame after it has been entered it replaces itself with the main screen, with no
// transition; the replace ends the splash and both of its per-frame steps, so the main screen
// is built exactly once. A banner announcement pending at that moment is consumed here (the
// splash squeezes itself with its bottom edge fixed), so the main screen starts unscaled.

#include "engine/base/geometry.h"
#include "game/app/SceneLayer.h"

namespace vexel {
class Sprite;
}

class SplashActivity : public SceneLayer<SplashActivity> {
 public:
  ~SplashActivity() override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  // The back key does nothing on the splash.
  void keyBackClicked() override;

  // Replaces the running scene with the main screen, without a transition.
  void redirect();
  // Banner space with the bottom edge fixed, whatever the sign of ScalePixels.
  void ScaleMyViewTopAds();
  // The same with the top edge fixed (not scheduled by anything).
  void ScaleMyViewBottomAds();

  vexel::Sprite* splash() const { return splashSprite; }

 protected:
  friend class SceneLayer<SplashActivity>;
  SplashActivity() = default;

 private:
  void squeeze(const vexel::Vec2& anchor);

  vexel::Size winSize;
  vexel::Sprite* splashSprite = nullptr;
  float posX = 1, posY = 1;
};
