#pragma once
// Small pieces the menu screens share: the endless hop of their buttons, the screen hit and the
// celebration burst they start by hand. Scene switches are in game/flow/Flow.h.

#include <string>

#include "engine/base/geometry.h"

namespace vexel {
class Action;
class Node;
}  // namespace vexel

namespace screens {

// repeat-forever(sequence(delay `rest` s, jump-by 5 s by (0, 0), height 10, 3 jumps))
vexel::Action* endlessHop(float rest);

// sequence(delay `delay` s, ease back-in-out(move-to 0.5 s to `place`))
vexel::Action* easedEntry(float delay, const vexel::Vec2& place);

// sequence(scale-to `half` s to `pressed`, scale-to `half` s to `rest`) (uniform scales)
vexel::Action* pressBounce(float pressed, float rest, float half = 0.3f);

// Adds an analytics layer to `screen` and sends the screen hit `name`.
void sendScreenHit(vexel::Node* screen, const char* name);

// A particle system from `plist` at `position`, scaled (sx, sy), added to `parent` at z.
// Returns the system (never null).
vexel::Node* addBurst(vexel::Node* parent, const char* plist, const vexel::Vec2& position, float sx, float sy, int z);

}  // namespace screens
