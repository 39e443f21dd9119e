#include "game/screens/SplashActivity.h"

#include <cmath>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"
#include "game/app/globals.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"

using namespace vexel;

namespace {
constexpr const char* kSplash = "Default.png";
}  // namespace

SplashActivity::~SplashActivity() = default;

bool SplashActivity::init() {
  if (!GameLayer::init()) return false;
  setKeypadEnabled(true);
  setTouchEnabled(true);
  winSize = Director::getInstance()->getWinSize();
  demoClass::OrvPromotion_HideMoreButton();

  posX = layoutPosX(winSize);
  posY = layoutPosY(winSize);
  // The first prefetch starts the cache's decoding threads, which the screens after this use.
  TextureCache::instance().prefetch({kSplash});
  splashSprite = Sprite::create(kSplash);
  splashSprite->setPosition(winSize.width / 2, winSize.height / 2);
  splashSprite->setScaleX(posX);
  splashSprite->setScaleY(posY);
  addChild(splashSprite);

  schedule([this](float) { redirect(); }, "redirect");
  schedule([this](float) { ScaleMyViewTopAds(); }, "ScaleMyViewTopAds");
  return true;
}

void SplashActivity::redirect() {
  // Runs once in practice: the replace takes effect at the start of the next frame and ends
  // this scene with its schedules. The guard keeps it so even if a frame were skipped.
  if (Director::getInstance()->getNextScene()) return;
  flow::toMainScreen(0);
}

void SplashActivity::squeeze(const Vec2& anchor) {
  float value = 0;
  if (!takeBannerScale(&value)) return;
  setAnchorPoint(anchor);
  const int p = int(std::fabs(value));
  runAction(ScaleTo::create(0.5f, 1.0f, float(p) / 100.0f));
}

void SplashActivity::ScaleMyViewTopAds() { squeeze(Vec2(0.5f, 0.0f)); }
void SplashActivity::ScaleMyViewBottomAds() { squeeze(Vec2(0.5f, 1.0f)); }

void SplashActivity::onTouchesBegan(const TouchList& touches, Event*) { updateTouchPoint(touches); }
void SplashActivity::onTouchesMoved(const TouchList& touches, Event*) { updateTouchPoint(touches); }
void SplashActivity::onTouchesEnded(const TouchList& touches, Event*) { updateTouchPoint(touches); }
void SplashActivity::keyBackClicked() {}
