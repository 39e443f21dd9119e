#pragma once
// Layers and scenes. Both take the window's size as content size, anchor (0.5, 0.5), and their
// position is their bottom-left corner whatever the anchor.
//
// A layer receives touches once setTouchEnabled(true) (every touch that no menu took, the
// three phases each as a set; layers do not swallow) and the back key once
// setKeypadEnabled(true), while it is in the running scene.

#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/touch.h"

namespace vexel {

class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;

  virtual void setTouchEnabled(bool on) { touchEnabled_ = on; }
  bool isTouchEnabled() const { return touchEnabled_; }
  virtual void setKeypadEnabled(bool on) { keypadEnabled_ = on; }
  bool isKeypadEnabled() const { return keypadEnabled_; }

  virtual void onTouchesBegan(const TouchList& touches, Event* event) {}
  virtual void onTouchesMoved(const TouchList& touches, Event* event) {}
  virtual void onTouchesEnded(const TouchList& touches, Event* event) {}
  virtual void onTouchesCancelled(const TouchList& touches, Event* event) { onTouchesEnded(touches, event); }
  // The hardware back key.
  virtual void keyBackClicked() {}

 protected:
  Layer() = default;

 private:
  bool touchEnabled_ = false;
  bool keypadEnabled_ = false;
};

// A plain coloured rectangle layer.
class LayerColor : public Layer {
 public:
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  void draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) override;

 protected:
  LayerColor() = default;
};

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  // Class name of the scene's first layer (what the trace reports), or "Scene".
  std::string contentName() const;

 protected:
  Scene() = default;
};

}  // namespace vexel
