#pragma once
// The dress-up level's animations, built in one place so the scene code and the touch code
// run the same curves. All durations in seconds, scales uniform unless two are given.

#include "engine/base/geometry.h"

namespace vexel {
class Action;
class FiniteTimeAction;
}  // namespace vexel

namespace dressup::motion {

// repeat-forever(sequence(scale-to `half` to `low`, scale-to `half2` to `high`))
vexel::Action* pulse(float low, float high, float half, float half2);

// Thumbnails leaving and joining the column: spawn(scale-to 0.4 to 0, rotate-to 0.4 to 360)
// then parked far away; the way in is spawn(scale-to 0.4 to `scale`, rotate-to 0.4 to 360).
vexel::Action* thumbOut();
vexel::Action* thumbIn(float scale);

// Side-panel items paged away and back: spawn(scale-to 0.4 to 0 / 1, rotate-to 0.4 to 0).
vexel::Action* itemOut();
vexel::Action* itemIn();
// Items of the old category turning away on a category change, and the new ones turning in
// (a half turn to edge-on, then face-on at full size).
vexel::Action* itemFlipOut();
vexel::Action* itemFlipIn();

// The side panel sliding in at the start (delay 0.5 s, then a doubly eased 0.5 s move), and
// sliding out and back on a category change.
vexel::Action* panelEntry(const vexel::Vec2& rest);
vexel::Action* panelRefresh(const vexel::Vec2& out, const vexel::Vec2& rest);

// sequence(delay 0, scale-to 0.2 to s - 0.1 m, scale-to 0.25 to s): the press bounce of the
// menu and share buttons.
vexel::Action* pressBounce(float s, float m);
// sequence(scale-to `down` to `low`, scale-to `up` to `high`): a tapped sprite's dip.
vexel::Action* dip(float low, float high, float down, float up);

// The copy of an item flying from the finger onto the girl and vanishing there.
vexel::Action* flight(const vexel::Vec2& to);

}  // namespace dressup::motion
