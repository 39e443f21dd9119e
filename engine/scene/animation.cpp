/*
 * Builds animations by turning each asset name into a whole-picture frame through the shared
 * texture cache.
 */
#include "engine/scene/animation.h"

namespace vexel {

Animation* Animation::create() {
  auto* a = new Animation();
  a->autorelease();
  return a;
}

// Three files at 0.2 give a duration of 0.6 with the default single loop, missing pictures
// included.
Animation* Animation::create(const std::vector<std::string>& files, float delayPerUnit) {
  Animation* a = create();
  for (const auto& f : files) a->addSpriteFrameWithFileName(f);
  a->setDelayPerUnit(delayPerUnit);
  return a;
}

void Animation::addSpriteFrameWithFileName(const std::string& file) {
  SpriteFrame f;
  f.texture = TextureCache::instance().addImage(file);
  if (f.texture) f.rect = Rect(0, 0, f.texture->getContentSize().width, f.texture->getContentSize().height);
  f.name = file;
  frames_.push_back(f);
}

}  // namespace vexel
