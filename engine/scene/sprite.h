#pragma once
// A node that shows a picture (or a part of it). Placed by its anchor point (default centre);
// its content size is the picture's pixel size. A missing picture gives an empty sprite of
// size 0 that still works in the tree (and a `missing "F"` trace event); a corrupt picture
// gives a warning and the same empty sprite. The default blend function is (ONE,
// ONE_MINUS_SRC_ALPHA), because every texture holds premultiplied alpha.

#include <string>

#include "engine/scene/animation.h"
#include "engine/scene/node.h"

namespace vexel {

class Sprite : public Node {
 public:
  static Sprite* create();
  static Sprite* create(const std::string& file);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
  bool init() override;
  bool initWithFile(const std::string& file);
  bool initWithTexture(Texture2D* texture);
  bool initWithTexture(Texture2D* texture, const Rect& rect);

  // Shows another picture, sized to the whole picture. Null shows nothing.
  virtual void setTexture(Texture2D* texture);
  void setTexture(const std::string& file);
  Texture2D* getTexture() const { return texture_.get(); }
  // Part of the picture to show (pixels, origin top left); sets the content size.
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return rect_; }
  void setDisplayFrame(const SpriteFrame& frame);
  SpriteFrame displayFrame() const;

  void setFlipX(bool f) { flipX_ = f; }
  void setFlipY(bool f) { flipY_ = f; }
  bool isFlipX() const { return flipX_; }
  bool isFlipY() const { return flipY_; }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) override;

 protected:
  Sprite() = default;
  RefPtr<Texture2D> texture_;
  Rect rect_;
  bool flipX_ = false, flipY_ = false;
  BlendFunc blend_;
};

}  // namespace vexel
