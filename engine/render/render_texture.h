#pragma once
// A picture that nodes are drawn into, shown on screen through its own display sprite.
//
// The pixels live in GPU memory (a framebuffer object of W x H) and are premultiplied like
// every texture. Between begin() and end() every Node::visit() lands in the texture (the
// node's own transform maps design units 1:1 onto the texture's pixels, origin bottom left);
// begin/end pairs nest. The colour write mask set through Renderer::setColorMask in between
// (to touch only the alpha channel) applies to what is drawn, as on a device: quads keep the
// mask they were queued under and each batch is drawn with its own. An unbalanced end() is
// logged and ignored; a begin() left open into a later frame is logged and forgotten.
// saveToFile() with a relative path writes into the writable folder and traces `save`. The
// display sprite is flipped in y, because GL keeps the bottom row first.
//
//   RenderTexture* rt = RenderTexture::create(768, 1024);
//   rt->beginWithClear(0, 0, 0, 1);
//   background->visit();
//   rt->end();
//   rt->getSprite()->setBlendFunc({blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA});
//   layer->addChild(rt);
//
// Without a GL renderer (logic tests) drawing does nothing and newImage() returns a
// transparent picture of the right size.

#include <string>

#include "engine/scene/sprite.h"
#include "engine/texture/texture.h"

namespace vexel {

class RenderTexture : public Node {
 public:
  // Null when the size is not positive or absurdly large (logged).
  static RenderTexture* create(int width, int height);

  void begin();
  void beginWithClear(float r, float g, float b, float a);
  void end();
  // Clears the whole texture (begin/clear/end when not already drawing into it).
  void clear(float r, float g, float b, float a);

  // The sprite that shows the texture (child of this node, centred on its position); it has
  // its own blend function, premultiplied by default.
  Sprite* getSprite() const { return sprite_; }
  Texture2D* getTexture() const { return texture_.get(); }

  // The content, rows top first, straight (not premultiplied) alpha.
  Image newImage();
  // PNG with alpha. Relative paths are taken as they are (callers pass a writable-path file).
  bool saveToFile(const std::string& path);

  void visit(Renderer* renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) override;
  using Node::visit;

 protected:
  RenderTexture() = default;
  bool initWithSize(int width, int height);
  bool dropStaleBegin();

 private:
  RefPtr<Texture2D> texture_;
  Sprite* sprite_ = nullptr;
  int depth_ = 0;  // begin() calls not yet ended
};

}  // namespace vexel
