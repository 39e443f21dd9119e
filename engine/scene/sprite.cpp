#include "engine/scene/sprite.h"

#include "engine/render/renderer.h"

namespace vexel {

Sprite* Sprite::create() {
  auto* s = new Sprite();
  if (!s->init()) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

Sprite* Sprite::create(const std::string& file) {
  auto* s = new Sprite();
  if (!s->initWithFile(file)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  auto* s = new Sprite();
  if (!s->initWithTexture(texture)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
  auto* s = new Sprite();
  if (!s->initWithTexture(texture, rect)) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool Sprite::init() { return initWithTexture(nullptr); }

bool Sprite::initWithFile(const std::string& file) {
  // A missing picture still gives a working (empty) sprite; the cache traced it.
  return initWithTexture(TextureCache::instance().addImage(file));
}

bool Sprite::initWithTexture(Texture2D* texture) {
  const Rect r = texture ? Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height) : Rect();
  return initWithTexture(texture, r);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  texture_ = texture;
  setTextureRect(rect);
  return true;
}

void Sprite::setTexture(Texture2D* texture) {
  texture_ = texture;
  setTextureRect(texture ? Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height) : Rect());
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::instance().addImage(file)); }

void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  setContentSize(rect.size);
}

void Sprite::setDisplayFrame(const SpriteFrame& frame) {
  texture_ = frame.texture;
  setTextureRect(frame.rect);
}

SpriteFrame Sprite::displayFrame() const { return SpriteFrame{texture_, rect_, texture_ ? texture_->key() : ""}; }

void Sprite::draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) {
  if (!renderer || !texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
  // A fully transparent picture adds nothing (premultiplied source of zero) and, with these
  // destination factors, takes nothing away either.
  if (texture_->isBlank() && (blend_.dst == blend::ONE || blend_.dst == blend::ONE_MINUS_SRC_ALPHA ||
                              blend_.dst == blend::ONE_MINUS_SRC_COLOR))
    return;
  const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
  float u0 = rect_.getMinX() / tw, u1 = rect_.getMaxX() / tw;
  float v0 = rect_.getMinY() / th, v1 = rect_.getMaxY() / th;
  if (flipX_) std::swap(u0, u1);
  if (flipY_) std::swap(v0, v1);
  // Premultiplied: colour channels carry the opacity too.
  const Color3B& c = getColor();
  const unsigned a = displayedOpacity;
  Color4B col{uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), uint8_t(a)};
  renderer->drawQuad(texture_.get(), blend_,
                     makeQuad(world, Rect(0, 0, rect_.size.width, rect_.size.height), u0, v0, u1, v1, col));
}

}  // namespace vexel
