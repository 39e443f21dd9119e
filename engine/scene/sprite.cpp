#include "engine/scene/sprite.h"

#include "engine/render/renderer.h"

namespace vexel {

// A sprite in three cache lines where pointers are 8 bytes (the allocator adds 8 bytes to 184):
// a scene draws many of them every frame.
static_assert(sizeof(void*) != 8 || sizeof(Sprite) <= 184, "Sprite has grown past three cache lines");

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
  forgetTexCoords();
  setContentSize(rect.size);
}

void Sprite::setDisplayFrame(const SpriteFrame& frame) {
  texture_ = frame.texture;
  setTextureRect(frame.rect);
}

SpriteFrame Sprite::displayFrame() const { return SpriteFrame{texture_, rect_, texture_ ? texture_->key() : ""}; }

// Inline in both callers: a sprite's visit draws it without a call.
[[gnu::always_inline]] inline void Sprite::drawSprite(Renderer* renderer, const AffineTransform& world,
                                                      uint8_t displayedOpacity) {
  if (!renderer || !texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
  // A fully transparent picture adds nothing (premultiplied source of zero) and, with these
  // destination factors, takes nothing away either.
  if (texture_->isBlank() && (blend_.dst == blend::ONE || blend_.dst == blend::ONE_MINUS_SRC_ALPHA ||
                              blend_.dst == blend::ONE_MINUS_SRC_COLOR))
    return;
  const int wide = texture_->getPixelsWide(), high = texture_->getPixelsHigh();
  if (wide != texCoordsWide_ || high != texCoordsHigh_) updateTexCoords(wide, high);
  // Premultiplied: colour channels carry the opacity too.
  const Color3B& c = getColor();
  const unsigned a = displayedOpacity;
  const Color4B col{uint8_t(c.r * a / 255), uint8_t(c.g * a / 255), uint8_t(c.b * a / 255), uint8_t(a)};
  const Rect local(0, 0, rect_.size.width, rect_.size.height);
  // Straight into the open batch when the quad can join it, else through drawQuad.
  if (Quad* slot = renderer->quadSlot(texture_.get(), blend_, a == 255)) {
    writeQuad(*slot, world, local, u0_, v0_, u1_, v1_, col);
    return;
  }
  drawThrough(renderer, world, col);
}

void Sprite::drawThrough(Renderer* renderer, const AffineTransform& world, Color4B color) {
  renderer->drawQuad(texture_.get(), blend_,
                     makeQuad(world, Rect(0, 0, rect_.size.width, rect_.size.height), u0_, v0_, u1_, v1_, color));
}

void Sprite::draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) {
  drawSprite(renderer, world, displayedOpacity);
}

void Sprite::visit(Renderer* renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) {
  // Most sprites have no children: such a one draws itself here, as Node::visit would.
  if (getChildrenCount() != 0) {
    Node::visit(renderer, parentWorld, parentOpacity);
    return;
  }
  if (!isVisible()) return;
  drawSprite(renderer, parentWorld * nodeToParentTransform(), shownOpacity(parentOpacity));
}

void Sprite::updateTexCoords(int wide, int high) {
  const float tw = float(wide), th = float(high);
  float u0 = rect_.getMinX() / tw, u1 = rect_.getMaxX() / tw;
  float v0 = rect_.getMinY() / th, v1 = rect_.getMaxY() / th;
  if (flipX_) std::swap(u0, u1);
  if (flipY_) std::swap(v0, v1);
  u0_ = u0, v0_ = v0, u1_ = u1, v1_ = v1;
  texCoordsWide_ = wide;
  texCoordsHigh_ = high;
}

}  // namespace vexel
