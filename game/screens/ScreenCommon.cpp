/*
 * Builds the actions and nodes that menu screens have in common. The three action builders only
 * return an action, which has no effect until the caller runs it on a node; the other two attach
 * what they make to the node passed in.
 */
#include "game/screens/ScreenCommon.h"

#include "engine/actions/action.h"
#include "engine/particles/particle_system.h"
#include "game/bridge/GoogleAnalytics.h"

using namespace vexel;

namespace screens {

Action* endlessHop(float rest) {
  // The jump has no net displacement, so every round ends where it began and endless repeats never
  // drift.
  return RepeatForever::create(Sequence::create(DelayTime::create(rest), JumpBy::create(5.0f, Vec2(0, 0), 10.0f, 3)));
}

Action* easedEntry(float delay, const Vec2& place) {
  return Sequence::create(DelayTime::create(delay), EaseBackInOut::create(MoveTo::create(0.5f, place)));
}

Action* pressBounce(float pressed, float rest, float half) {
  // Ends at `rest`, not at the scale the node had before, so pass its usual scale.
  return Sequence::create(ScaleTo::create(half, pressed), ScaleTo::create(half, rest));
}

void sendScreenHit(Node* screen, const char* name) {
  auto* ga = new GoogleAnalytics();
  screen->addChild(ga);
  ga->call_google_analytics(name);
}

Node* addBurst(Node* parent, const char* plist, const Vec2& position, float sx, float sy, int z) {
  ParticleSystemQuad* burst = ParticleSystemQuad::create(plist);
  burst->setScaleX(sx);
  burst->setScaleY(sy);
  burst->setPosition(position);
  // A finished burst leaves by itself instead of staying in the screen as an empty node.
  burst->setAutoRemoveOnFinish(true);
  parent->addChild(burst, z);
  return burst;
}

}  // namespace screens
