/*
 * Implements the behaviour shared by the game's layers: squeezing for the banner, switching input
 * and tracking the touch point. The banner value comes from globals, and its sign picks the edge
 * that stays put while its size becomes a percentage of the height. Touches go from view to GL to
 * node coordinates before they are stored.
 */
#include "game/app/SceneLayer.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "game/app/globals.h"

namespace {

// Tag of the banner squeeze, so a new value replaces a squeeze still running.
constexpr int kBannerScaleTag = 0x5CA1E;

// Anchor and magnitude for a banner scale: a negative value keeps the bottom edge.
float applyBannerAnchor(vexel::Layer* layer, float scalePixels) {
  // For example, -90 anchors the bottom edge and returns 90, which the callers turn into a y scale
  // of 0.9.
  if (scalePixels < 0) {
    layer->setAnchorPoint(vexel::Vec2(0.5f, 0.0f));
    return -scalePixels;
  }
  layer->setAnchorPoint(vexel::Vec2(0.5f, 1.0f));
  return scalePixels;
}

}  // namespace

bool GameLayer::init() { return vexel::Layer::init(); }

void GameLayer::ScaleMyView() {
  float value = 0;
  if (!takeBannerScale(&value)) return;
  const float p = applyBannerAnchor(this, value);
  // The old squeeze must stop first, or two actions would set the scale at once.
  stopActionByTag(kBannerScaleTag);
  vexel::Action* squeeze = vexel::ScaleTo::create(0.5f, 1.0f, p / 100.0f);
  squeeze->setTag(kBannerScaleTag);
  runAction(squeeze);
}

void GameLayer::ScaleMyView_Init() {
  // Clearing the flag keeps ScaleMyView() from animating a value that is applied here directly.
  IsScaleWithAnimation.exchange(false);
  const float p = applyBannerAnchor(this, ScalePixels.load(std::memory_order_acquire));
  stopActionByTag(kBannerScaleTag);
  setScaleY(p / 100.0f);
}

void GameLayer::scheduleScaleMyView() {
  schedule([this](float) { ScaleMyView(); }, "ScaleMyView");
}

void GameLayer::setInputEnabled(bool on) {
  setTouchEnabled(on);
  setKeypadEnabled(on);
}

void GameLayer::enableInputAfter(float delay, std::function<void()> then, const std::string& key) {
  // The callback holds a bare `this`, so it must not outlive the layer.
  scheduleOnce(
      [this, then = std::move(then)](float) {
        setInputEnabled(true);
        if (then) then();
      },
      delay, key);
}

std::optional<vexel::Point> touchToNodeSpace(const vexel::Node* node, const vexel::Touch* touch) {
  const vexel::Vec2 gl = vexel::Director::getInstance()->convertToGL(touch->getLocationInView());
  return node->convertToNodeSpace(gl);
}

bool GameLayer::updateTouchPoint(const vexel::TouchList& touches) {
  for (const vexel::Touch* t : touches) {
    if (!t) continue;
    const std::optional<vexel::Point> p = touchToNodeSpace(this, t);
    // The first non-null touch decides the result; later ones are not tried when it cannot be
    // converted.
    if (!p) return false;
    touchPoint = *p;
    return true;
  }
  return false;
}

void GameLayer::logTouchPoint(bool semicolon) const {
  if (semicolon)
    vexel::log("ccp(POSX*%2.0f,POSY*%2.0f);", touchPoint.x, touchPoint.y);
  else
    vexel::log("ccp(POSX*%2.0f,POSY*%2.0f)", touchPoint.x, touchPoint.y);
}
