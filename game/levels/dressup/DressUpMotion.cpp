/*
 * Composes the level's animations and returns them unstarted; nothing moves until the caller runs
 * one on a node. Lengths are tied to delays in the touch code: flight takes the 0.5 s that putOn
 * waits before ChangeTexture.
 */
#include "game/levels/dressup/DressUpMotion.h"

#include "engine/actions/action.h"

using namespace vexel;

namespace dressup::motion {

namespace {
// Where hidden thumbnails wait, far off the screen.
const Vec2 kParked(10000, 10000);
}  // namespace

// Never finishes, so the node keeps counting as busy until its actions are stopped.
Action* pulse(float low, float high, float half, float half2) {
  return RepeatForever::create(Sequence::create(ScaleTo::create(half, low), ScaleTo::create(half2, high)));
}

// The jump to the parking place comes after the shrink, so it is not seen. thumbIn does not move
// the node back; showThumb sets the position first.
Action* thumbOut() {
  return Sequence::create(Spawn::create(ScaleTo::create(0.4f, 0.0f), RotateTo::create(0.4f, 360.0f)),
                          MoveTo::create(0.0f, kParked));
}

Action* thumbIn(float scale) { return Spawn::create(ScaleTo::create(0.4f, scale), RotateTo::create(0.4f, 360.0f)); }

Action* itemOut() { return Spawn::create(ScaleTo::create(0.4f, 0.0f), RotateTo::create(0.4f, 0.0f)); }

Action* itemIn() { return Spawn::create(ScaleTo::create(0.4f, 1.0f), RotateTo::create(0.4f, 0.0f)); }

Action* itemFlipOut() {
  return Sequence::create(Spawn::create(ScaleTo::create(0.4f, 0.0f, 1.0f), RotateTo::create(0.4f, 180.0f)));
}

// New items already stand edge-on at 180 degrees, so the first 0.4 s merely waits while the old
// ones turn away.
Action* itemFlipIn() {
  return Sequence::create(Spawn::create(ScaleTo::create(0.4f, 0.0f, 1.0f), RotateTo::create(0.4f, 180.0f)),
                          Spawn::create(ScaleTo::create(0.4f, 1.0f), RotateTo::create(0.4f, 0.0f)));
}

Action* panelEntry(const Vec2& rest) {
  return Sequence::create(DelayTime::create(0.5f),
                          EaseBackInOut::create(EaseBackInOut::create(MoveTo::create(0.5f, rest))));
}

Action* panelRefresh(const Vec2& out, const Vec2& rest) {
  return Sequence::create(EaseBackInOut::create(MoveTo::create(0.5f, out)),
                          EaseBackInOut::create(MoveTo::create(0.5f, rest)));
}

Action* pressBounce(float s, float m) {
  return Sequence::create(DelayTime::create(0.0f), ScaleTo::create(0.2f, s - 0.1f * m), ScaleTo::create(0.25f, s));
}

Action* dip(float low, float high, float down, float up) {
  return Sequence::create(ScaleTo::create(down, low), ScaleTo::create(up, high));
}

// The final zero-length step hides the sprite without removing it, so putOn can reuse it.
Action* flight(const Vec2& to) {
  return Sequence::create(Spawn::create(ScaleTo::create(0.5f, 1.0f), MoveTo::create(0.5f, to)),
                          ScaleTo::create(0.0f, 0.0f));
}

}  // namespace dressup::motion
