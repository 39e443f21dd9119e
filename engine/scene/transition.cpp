/*
 * Runs a scene change as a scene of its own, holding the outgoing and incoming scenes, passing
 * lifecycle calls on to them and drawing both beneath its own children. Entering it enters the
 * incoming scene at once; finish() hands that scene to the director, and this scene's exit then
 * exits the outgoing one.
 */
#include "engine/scene/transition.h"

#include "engine/base/log.h"
#include "engine/director/director.h"

namespace vexel {

TransitionScene* TransitionScene::create(float duration, Scene* incoming) {
  auto* t = new TransitionScene();
  if (!t->initWithDuration(duration, incoming)) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

bool TransitionScene::initWithDuration(float duration, Scene* incoming) {
  if (!Scene::init() || !incoming) return false;
  duration_ = duration;
  in_ = incoming;
  out_ = Director::getInstance()->getRunningScene();
  // With no running scene an empty one stands in, so later code can use out_ without a null check.
  if (!out_) out_ = Scene::create();
  if (in_ == out_) {
    warn("a transition cannot go to the scene it leaves");
    return false;
  }
  return true;
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  out_->onExitTransitionDidStart();
  in_->onEnter();
}

void TransitionScene::onExit() {
  Scene::onExit();
  out_->onExit();
  in_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  // The incoming scene is left out, because it lives on with its actions and timers.
  out_->cleanup();
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) {
  if (isInSceneOnTop()) {
    out_->visit(renderer, parentWorld, parentOpacity);
    in_->visit(renderer, parentWorld, parentOpacity);
  } else {
    in_->visit(renderer, parentWorld, parentOpacity);
    out_->visit(renderer, parentWorld, parentOpacity);
  }
  Scene::visit(renderer, parentWorld, parentOpacity);
}

void TransitionScene::hideOutShowIn() {
  in_->setVisible(true);
  out_->setVisible(false);
}

void TransitionScene::finish() {
  if (finished_) return;
  finished_ = true;
  in_->setVisible(true);
  in_->setPosition(Vec2(0, 0));
  in_->setScale(1.0f);
  in_->setRotation(0);
  out_->setVisible(false);
  Director::getInstance()->replaceScene(in_.get());
}

}  // namespace vexel
