#pragma once
// The transition of every screen change: the picture "RoundFadeTransition.png" sits at the
// window centre at scale 17 (covering everything), shrinks to scale 1 over d/2, the scenes
// are swapped (outgoing hidden, incoming shown), it grows back to 17 over d/2 and the
// transition finishes, making the incoming scene the running one. The incoming scene is built
// (its initialisation has run) before the transition starts and is hidden until the swap.
//
//   vexel::Director::getInstance()->replaceScene(RoundFadeTransition::create(1.5f, next));
//
// The game makes its switches through game/flow/Flow.h, which wraps the new scene in it.

#include "engine/scene/transition.h"

namespace vexel {
class Sprite;
}

class RoundFadeTransition : public vexel::TransitionScene {
 public:
  // The picture's tag, 0xFADEFADE (4208917214 as an unsigned number).
  static constexpr int kSpriteTag = int(0xFADEFADEu);
  static constexpr int kSpriteZ = 2;
  static constexpr float kCoverScale = 17.0f;

  static RoundFadeTransition* create(float duration, vexel::Scene* scene);

  void onEnter() override;
  void onExit() override;

 protected:
  RoundFadeTransition() = default;
};
