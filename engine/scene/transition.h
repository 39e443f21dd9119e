#pragma once
// Base of scene transitions. A transition scene holds the outgoing (running) scene and the
// incoming one. When the director runs it, the incoming scene enters at once (its layers were
// already built); subclasses animate and call finish(), after which the incoming scene
// becomes the running scene and the outgoing one exits and is cleaned up. Touches go nowhere
// while a transition runs.
//
// Drawing: the outgoing scene, the incoming one (or the other way round when the incoming
// scene is not on top), then the transition's own children, so a transition can lay a picture
// over both (the game's round fade). hideOutShowIn() is the swap at the half-way point of
// transitions that show one scene at a time.

#include "engine/scene/layer.h"

namespace vexel {

class TransitionScene : public Scene {
 public:
  static TransitionScene* create(float duration, Scene* incoming);
  bool initWithDuration(float duration, Scene* incoming);

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  using Node::visit;
  void visit(Renderer* renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) override;

  // Ends the transition: the incoming scene becomes the running one at the next frame.
  void finish();
  // Show the incoming scene instead of the outgoing one (for transitions that swap midway).
  void hideOutShowIn();

  Scene* getInScene() const { return in_.get(); }
  Scene* getOutScene() const { return out_.get(); }
  float getDuration() const { return duration_; }
  bool isFinished() const { return finished_; }

 protected:
  TransitionScene() = default;
  // Draw the incoming scene above the outgoing one (default true).
  virtual bool isInSceneOnTop() const { return true; }
  RefPtr<Scene> in_;
  RefPtr<Scene> out_;
  float duration_ = 0;
  bool finished_ = false;
};

}  // namespace vexel
