/*
 * Builds an image button inside a menu of its own, or a plain sprite, and adds it to the given
 * parent.
 */
#include "game/app/Controls.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/scene/sprite.h"

using namespace vexel;

Button addButton(Node* parent, int z, const std::string& normal, const std::string& selected,
                 MenuItem::Callback onPress, Vec2 at, Vec2 scale) {
  MenuItemImage* item = MenuItemImage::create(normal, selected, std::move(onPress));
  // The item is tested before the menu is created, so a failure leaves the parent unchanged.
  if (!item) {
    warn("addButton: the button \"%s\" could not be made", normal.c_str());
    return {};
  }
  // Scale goes on the item and position on the holder, so rescaling the button later leaves its
  // placement alone.
  item->setScale(scale.x, scale.y);
  Menu* holder = Menu::createWithItem(item);
  holder->setPosition(at);
  parent->addChild(holder, z);
  return {holder, item};
}

Sprite* addSprite(Node* parent, const std::string& picture, Vec2 at, int z, Vec2 scale) {
  Sprite* s = Sprite::create(picture);
  s->setPosition(at);
  s->setScale(scale.x, scale.y);
  parent->addChild(s, z);
  return s;
}
