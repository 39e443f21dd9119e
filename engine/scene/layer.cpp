/*
 * Creates layers and scenes sized to the director's window, and draws colour layers as one
 * untextured quad. The create functions construct, run init(), delete on failure and autorelease
 * on success, so the caller gets null or an object it must retain to keep. A colour layer stores
 * its colour and alpha as node colour and opacity, which draw() combines at every visit.
 */
#include "engine/scene/layer.h"

#include "engine/director/director.h"
#include "engine/render/renderer.h"

namespace vexel {

Layer* Layer::create() {
  auto* l = new Layer();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool Layer::init() {
  if (!Node::init()) return false;
  ignoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
  const Size s = Director::getInstance()->getWinSize();
  return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* l = new LayerColor();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  // Replaces the window size that init() has set.
  l->setContentSize(Size(width, height));
  l->setColor(Color3B{color.r, color.g, color.b});
  l->setOpacity(color.a);
  l->autorelease();
  return l;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) {
  if (!renderer) return;
  const Color3B& c = getColor();
  const unsigned a = displayedOpacity;
  // Premultiplied blending needs the colour scaled by the opacity: red 200 at opacity 128 becomes
  // 200 * 128 / 255 = 100.
  Color4B col{uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), uint8_t(a)};
  const Size& s = getContentSize();
  renderer->drawQuad(nullptr, BlendFunc::premultiplied(),
                     makeQuad(world, Rect(0, 0, s.width, s.height), 0, 0, 1, 1, col));
}

Scene* Scene::create() {
  auto* s = new Scene();
  if (!s->init()) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool Scene::init() {
  if (!Node::init()) return false;
  ignoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

std::string Scene::contentName() const {
  const auto& kids = getChildren();
  // The lowest layer is the screen's own; later ones are overlays.
  const Node* first = nullptr;
  for (const Node* k : kids) {
    // Matches subclasses too, so a LayerColor or a Menu counts as a layer.
    if (dynamic_cast<const Layer*>(k)) {
      first = k;
      break;
    }
  }
  return first ? first->className() : std::string("Scene");
}

}  // namespace vexel
