/*
 * Starts a bare level screen and handles its input. initLevel works through one spec in order: the
 * layer itself, the global choices and RunningView, the home-screen popup call, a screen hit, the
 * background, then two timers that turn touch and the back key on. Touches just update the touch
 * point, and the back key hands over to level selection.
 */
#include "game/levels/placeholder.h"

#include "engine/audio/audio_engine.h"
#include "engine/director/director.h"
#include "engine/scene/sprite.h"
#include "game/app/RoundFadeTransition.h"
#include "game/app/globals.h"
#include "game/bridge/GoogleAnalytics.h"
#include "game/bridge/demoClass.h"
#include "game/screens/LevelSelection.h"

using namespace vexel;

bool PlaceholderLevelBase::initLevel(const PlaceholderLevelSpec& spec) {
  if (!GameLayer::init()) return false;
  if (spec.resetChoices) resetChoiceGlobals();
  if (spec.runningView) RunningView = spec.runningView;
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);

  auto* ga = new GoogleAnalytics();
  addChild(ga);
  ga->call_google_analytics(spec.screenName);

  Sprite* background = Sprite::create(spec.background);
  background->setPosition(designPoint(384, 512));
  background->setScaleX(POSX());
  background->setScaleY(POSY());
  addChild(background, 0);

  scheduleOnce([this](float) { setTouchEnabled(true); }, spec.touchDelay, "setTouchON");
  scheduleOnce([this](float) { setKeypadEnabled(true); }, spec.keyDelay, "setKeyPadON");
  scheduleScaleMyView();
  ScaleMyView_Init();
  return true;
}

void PlaceholderLevelBase::onTouchesBegan(const TouchList& touches, Event*) { updateTouchPoint(touches); }
void PlaceholderLevelBase::onTouchesMoved(const TouchList& touches, Event*) { updateTouchPoint(touches); }
void PlaceholderLevelBase::onTouchesEnded(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  logTouchPoint();
}

void PlaceholderLevelBase::keyBackClicked() {
  // The key goes off before the 1.5 s fade starts, so a second press does not start another scene
  // change.
  setKeypadEnabled(false);
  AudioEngine::getInstance()->stopAllEffects();
  Director::getInstance()->replaceScene(RoundFadeTransition::create(1.5f, LevelSelection::scene()));
}
