// The make-up level's touch handlers: an item touched on the current category's panel is put
// on the girl (or taken off when it is on), the irises lean towards a moving finger, and once
// every category has been used the level celebrates and the setting panel's next button pulses.

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/ParticleSetup.h"
#include "game/app/globals.h"
#include "game/levels/makeup/MakeUpLayout.h"
#include "game/levels/makeup/P3_MakeUp_View.h"
#include "game/panel/SettingPanel.h"

using namespace vexel;
using makeup::Category;

void P3_MakeUp_View::onTouchesBegan(const TouchList& touches, Event*) {
  const Touch* touch = nullptr;
  for (const Touch* t : touches)
    if (t) {
      touch = t;
      break;
    }
  if (!touch) return;
  touchWorldPoint = Director::getInstance()->convertToGL(touch->getLocationInView());
  const std::optional<Point> onLevel = convertToNodeSpace(touchWorldPoint);
  if (!onLevel) return;  // the level is shrunk to nothing: the touch lands on none of it
  touchPoint = *onLevel;

  const Category c = currentCategory();
  if (c == Category::None) return;
  const makeup::CategorySpec& row = makeup::spec(c);
  ItemPanel& panel = panelOf(c);
  const std::optional<Point> hit =
      row.hitPoint == makeup::HitPoint::WorldInPanel ? panel.layer->convertToNodeSpace(touchWorldPoint) : onLevel;
  // Every item is tested (no early exit); the rows never overlap, so at most one is hit. A
  // panel shrunk to nothing has no item under any finger.
  for (int n = 1; hit && n <= row.itemCount; ++n) {
    Sprite* item = panel.items[n];
    if (item && item->getNumberOfRunningActions() == 0 && item->getBoundingBox().containsPoint(*hit))
      touchItem(c, n, item);
  }
  celebrateIfAllDone();
}

void P3_MakeUp_View::touchItem(Category c, int n, Sprite* item) {
  const makeup::CategorySpec& row = makeup::spec(c);
  this->*row.done = 1;
  const int tag = item->getTag();
  this->*row.tag = tag;
  item->runAction(Sequence::create(ScaleTo::create(0.1f, 0.8f * M()), ScaleTo::create(0.1f, M())));
  if (tag != this->*row.prevTag) this->*row.on = 0;
  this->*row.prevTag = tag;
  vexel::log(row.tagLog, tag);
  if (this->*row.on == 0)
    putOn(c, n);
  else
    takeOff(c);
}

void P3_MakeUp_View::putOn(Category c, int n) {
  const makeup::CategorySpec& row = makeup::spec(c);
  Sprite* face = this->*row.face;
  if (c == Category::Lips) lipsSprite->setVisible(true);

  Sprite* fly = this->*row.fly;
  fly->stopAllActions();
  fly->setPosition(touchPoint);
  fly->setTexture(makeup::facePicture(c, n));
  fly->runAction(Sequence::create(Spawn::create(ScaleTo::create(makeup::kFlightTime, POSX(), POSY()),
                                                MoveTo::create(makeup::kFlightTime, face->getPosition())),
                                  ScaleTo::create(0.0f, 0.0f)));

  pendingCategory = c;
  pendingItem = n;
  scheduleOnce([this](float) { change_Texture(); }, makeup::kFlightTime, makeup::kChangeTextureKey);

  setTouchEnabled(false);
  scheduleOnce([this](float) { touch_Enable(); }, makeup::kFlightTime, makeup::kTouchEnableKey);

  row.store(n);
  if (c == Category::Hair) vexel::log("Hair====== %d", n);
  if (row.opaqueOnPutOn) face->setOpacity(255);

  if (p3_particle) p3_particle->ResetParticle(false, (this->*row.sparkleAt)->getPosition(), 0.01f);
  this->*row.on = 1;

  if (n % 2 == 0)
    scheduleOnce([this](float) { appreciation(); }, makeup::kComplimentDelay, "appreciation");
  else
    AudioEngine::getInstance()->playEffect(row.oddSound);
}

void P3_MakeUp_View::takeOff(Category c) {
  const makeup::CategorySpec& row = makeup::spec(c);
  Sprite* face = this->*row.face;
  switch (row.offLook) {
    case makeup::OffLook::Picture:
      face->setTexture(row.offPicture);
      break;
    case makeup::OffLook::Hide:
      face->setVisible(false);
      break;
    case makeup::OffLook::EverydayLips:
      face->setTexture(makeup::everydayLips(girlLips));
      break;
  }
  row.clear();
  AudioEngine::getInstance()->playEffect("Tap button.mp3");
  this->*row.on = 0;
}

void P3_MakeUp_View::change_Texture() {
  const Category c = pendingCategory;
  const int n = pendingItem;
  pendingCategory = Category::None;
  if (c == Category::None) return;
  const makeup::CategorySpec& row = makeup::spec(c);
  Sprite* face = this->*row.face;
  face->setTexture(makeup::facePicture(c, n));
  switch (row.changeExtra) {
    case makeup::ChangeExtra::None:
      break;
    case makeup::ChangeExtra::Show:
      face->setVisible(true);
      break;
    case makeup::ChangeExtra::SelectEyeBall:
      select_EyeBall = n;
      break;
    case makeup::ChangeExtra::MoveHair: {
      const makeup::HairPlace place = makeup::hairPosition(n);
      face->setPosition(designPoint(place.x, place.y));
      break;
    }
  }
}

bool P3_MakeUp_View::allDone() const {
  for (const makeup::CategorySpec& row : makeup::rows())
    if (this->*row.done == 0) return false;
  return true;
}

void P3_MakeUp_View::celebrateIfAllDone() {
  if (!allDone() || allDoneCelebrated) return;
  allDoneCelebrated = true;
  // The celebration layer keeps one pending burst, taking the first request's time and the
  // last one's kind: asked now, the phase burst would replace this touch's sparkle (still
  // pending for 0.01 s) and fire at once. So it is asked 0.5 s from now, when the sparkle is out.
  if (ParticleSetup* celebration = p3_particle)
    scheduleOnce([celebration](float) { celebration->ResetParticle(true, designPoint(512, 384), 0.0f); }, 0.5f,
                 "allDoneBurst");
  if (p3_setting && p3_setting->nextItem)
    p3_setting->nextItem->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.2f, 0.9f * M()), ScaleTo::create(0.2f, M()))));
}

void P3_MakeUp_View::onTouchesMoved(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  vexel::log("POSX*%0.0f,POSY*%0.0f", touchPoint.x, touchPoint.y);
  if (bottomPanel->getBoundingBox().containsPoint(touchPoint) &&
      blushPanel.background->getBoundingBox().containsPoint(touchPoint)) {
    if (eyeballSprite->getNumberOfRunningActions() > 0) return;
    eyeballSprite->stopAllActions();
    eyeballSprite->runAction(MoveTo::create(0.2f, eyeballRest));
    return;
  }
  eyeballSprite->setPosition(eyeballRest + (touchPoint - eyeballRest) * makeup::kIrisLean);
}

void P3_MakeUp_View::onTouchesEnded(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  eyeballSprite->stopAllActions();
  eyeballSprite->runAction(MoveTo::create(0.2f, eyeballRest));
  // The next button's pulse runs for the rest of the level once asked for, so the panel is
  // asked once: asking at every later touch would stack one more endless pulse each time.
  if (allDone() && !finishActionSent && p3_setting) {
    finishActionSent = true;
    p3_setting->level_finish_action();
  }
  vexel::log("POSX*%0.0f,POSY*%0.0f", touchPoint.x, touchPoint.y);
}
