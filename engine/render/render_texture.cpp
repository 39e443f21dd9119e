#include "engine/render/render_texture.h"

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"

namespace vexel {

namespace {
// The renderer the scene draws through, when it can draw into textures.
Renderer* targetRenderer() {
  Renderer* r = Node::sceneRenderer();
  return r && r->supportsTargets() ? r : nullptr;
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
  auto* rt = new RenderTexture();
  if (!rt->initWithSize(width, height)) {
    delete rt;
    return nullptr;
  }
  rt->autorelease();
  return rt;
}

bool RenderTexture::initWithSize(int width, int height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    warn("render texture %dx%d: size out of range", width, height);
    return false;
  }
  if (!Node::init()) return false;
  // The picture lives on the GPU: the texture has a size but no CPU pixels until a context
  // loss makes the renderer keep a copy to upload again.
  Image sized;
  sized.width = width;
  sized.height = height;
  texture_ = Texture2D::createWithImage(std::move(sized), "<render texture>");
  if (!texture_) return false;
  texture_->gpuOnly = true;
  sprite_ = Sprite::createWithTexture(texture_.get());
  if (!sprite_) return false;
  // GL keeps the bottom row first.
  sprite_->setFlipY(true);
  addChild(sprite_);
  return true;
}

bool RenderTexture::dropStaleBegin() {
  // A begin() never ended in an earlier frame: the frame start took the target away.
  Renderer* r = targetRenderer();
  if (depth_ == 0 || !r || r->isTarget(texture_.get())) return false;
  warn("render texture: begin() without end() in an earlier frame; starting afresh");
  depth_ = 0;
  return true;
}

void RenderTexture::begin() {
  dropStaleBegin();
  if (depth_++ > 0) return;
  if (Renderer* r = targetRenderer()) r->beginTarget(texture_.get());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  if (Renderer* gl = targetRenderer()) gl->clearTarget(texture_.get(), Color4F{r, g, b, a});
}

void RenderTexture::end() {
  if (depth_ == 0) {
    warn("render texture: end() without begin()");
    return;
  }
  if (--depth_ > 0) return;
  if (Renderer* r = targetRenderer()) r->endTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
  if (Renderer* gl = targetRenderer()) gl->clearTarget(texture_.get(), Color4F{r, g, b, a});
}

Image RenderTexture::newImage() {
  Image img;
  Renderer* r = targetRenderer();
  if (!r || !r->readTarget(texture_.get(), img)) {
    img.width = texture_->getPixelsWide();
    img.height = texture_->getPixelsHigh();
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 0);
    return img;
  }
  unpremultiplyAlpha(img);
  return img;
}

bool RenderTexture::saveToFile(const std::string& path) {
  const Image img = newImage();
  const std::string full = !path.empty() && path[0] == '/' ? path : FileUtils::instance().getWritablePath() + path;
  const bool ok = savePNG(full, img);
  Trace::instance().event(
      "save", Trace::format("%s %dx%d %s", Trace::quote(path).c_str(), img.width, img.height, ok ? "ok" : "failed"));
  return ok;
}

void RenderTexture::visit(Renderer* renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) {
  // Drawing the texture into itself would read what it writes.
  if (depth_ > 0 && !dropStaleBegin()) return;
  Node::visit(renderer, parentWorld, parentOpacity);
}

}  // namespace vexel
