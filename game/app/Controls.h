#pragma once
// Rules and builders the screens, the panel and the levels share.
//
// Availability by opacity: a control shown at kUnavailableOpacity is greyed out and ignores
// presses (panel buttons, the Spa's arrows and towels, the dress-up arrows). The make-up level's
// page arrows use their own value, makeup::kDimmed, in the same way.
//
// The button holder: most buttons are an image button alone in a menu of its own. The holder
// is placed, shown, hidden and switched on or off for touches; the button itself is scaled,
// spun and pressed. addButton() builds the pair:
//
//   const Button back = addButton(this, 0, "previous_button.png", "", [this](Ref*) { Back(); },
//                                 designPoint(60, 960), M());
//   backItem = back.item;
//   backMenu = back.holder;
//
// addSprite() is the plain picture every screen places: a sprite at a point of its parent's
// space with a scale, added at a z-order.

#include <cstdint>
#include <string>

#include "engine/base/geometry.h"
#include "engine/scene/menu.h"
#include "engine/scene/node.h"

namespace vexel {
class Sprite;
}

constexpr uint8_t kUnavailableOpacity = 150;

// True when `node` is shown as unavailable.
inline bool isUnavailable(const vexel::Node* node) { return node->getOpacity() == kUnavailableOpacity; }

struct Button {
  vexel::Menu* holder = nullptr;
  vexel::MenuItemImage* item = nullptr;
};

// An image button of `normal` (and `selected`, "" for none) scaled by `scale`, alone in a new
// menu at `at` (parent space), added to `parent` at z-order `z`. Both parts null, and nothing
// added, when the button cannot be made.
Button addButton(vexel::Node* parent, int z, const std::string& normal, const std::string& selected,
                 vexel::MenuItem::Callback onPress, vexel::Vec2 at, vexel::Vec2 scale);
inline Button addButton(vexel::Node* parent, int z, const std::string& normal, const std::string& selected,
                        vexel::MenuItem::Callback onPress, vexel::Vec2 at, float scale) {
  return addButton(parent, z, normal, selected, std::move(onPress), at, vexel::Vec2(scale, scale));
}

// A sprite of `picture` at `at` (parent space) with scale `scale`, added to `parent` at `z`.
vexel::Sprite* addSprite(vexel::Node* parent, const std::string& picture, vexel::Vec2 at, int z,
                         vexel::Vec2 scale = vexel::Vec2(1, 1));
