#pragma once
// Rules and builders the screens, the panel and the levels share.
//
// Availability by opacity: a control shown at kUnavailableOpacity is greyed out and ignores
// presses (panel buttons, the Spa's arrows and towels, the dress-up arrows). The make-up level's
// page arrows use their own value, makeup::kDimmed, in the same way.

#include <cstdint>

#include "engine/scene/node.h"

constexpr uint8_t kUnavailableOpacity = 150;

// True when `node` is shown as unavailable.
inline bool isUnavailable(const vexel::Node* node) { return node->getOpacity() == kUnavailableOpacity; }
