/*
 * Covers the screen change with one picture and a four-step sequence: shrink, swap the scenes,
 * grow, finish. The base class owns the scenes, and its hideOutShowIn() and finish() do the
 * switching.
 */
#include "game/app/RoundFadeTransition.h"

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/scene/sprite.h"

RoundFadeTransition* RoundFadeTransition::create(float duration, vexel::Scene* scene) {
  auto* t = new RoundFadeTransition();
  if (!t->initWithDuration(duration, scene)) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

void RoundFadeTransition::onEnter() {
  vexel::TransitionScene::onEnter();

  const vexel::Size win = vexel::Director::getInstance()->getWinSize();
  vexel::Sprite* picture = vexel::Sprite::create("RoundFadeTransition.png");
  picture->setPosition(vexel::Vec2(win.width / 2, win.height / 2));
  picture->setScale(kCoverScale);
  in_->setVisible(false);
  addChild(picture, kSpriteZ, kSpriteTag);

  // A duration of 1.5 gives 0.75 seconds for shrinking and 0.75 for growing, with the swap between
  // them.
  const float half = duration_ / 2;
  picture->runAction(vexel::Sequence::create(
      vexel::ScaleTo::create(half, 1.0f), vexel::CallFunc::create([this] { hideOutShowIn(); }),
      vexel::ScaleTo::create(half, kCoverScale), vexel::CallFunc::create([this] { finish(); })));
}

void RoundFadeTransition::onExit() {
  vexel::TransitionScene::onExit();
  // The picture is found by its tag, so no pointer to it has to be kept.
  removeChildByTag(kSpriteTag, false);
}
