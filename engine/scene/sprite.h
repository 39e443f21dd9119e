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

  void setFlipX(bool f) {
    flipX_ = f;
    forgetTexCoords();
  }
  void setFlipY(bool f) {
    flipY_ = f;
    forgetTexCoords();
  }
  bool isFlipX() const { return flipX_; }
  bool isFlipY() const { return flipY_; }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  // Final: a sprite without children draws itself from its visit, without asking.
  void draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) final;
  void visit(Renderer* renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) override;
  using Node::visit;

 protected:
  Sprite() = default;

 private:
  // The texture coordinates of the rectangle's corners (flips applied) depend only on the
  // rectangle, the flips and the texture's pixel size: worked out once, not every frame. They
  // are kept with the pixel size they were worked out for (a picture may change size: a label,
  // a render texture); the setters of the rectangle, the texture and the flips drop them.
  void forgetTexCoords() { texCoordsWide_ = -1; }
  void updateTexCoords(int wide, int high);
  void drawSprite(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity);
  // The quad through drawQuad(), when it cannot go into the open batch in place.
  void drawThrough(Renderer* renderer, const AffineTransform& world, Color4B color);

  bool flipX_ = false, flipY_ = false;
  RefPtr<Texture2D> texture_;
  Rect rect_;
  BlendFunc blend_;
  float u0_ = 0, v0_ = 0, u1_ = 0, v1_ = 0;
  int texCoordsWide_ = -1, texCoordsHigh_ = -1;
};

}  // namespace vexel
