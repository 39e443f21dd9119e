#include "engine/director/gl_view.h"

namespace vexel {

void GLView::setFrameSize(float width, float height) { frame_ = Size(width, height); }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
  design_ = Size(width, height);
  if (designListener_) designListener_(design_);
}

Vec2 GLView::convertToGL(const Vec2& viewPoint) const {
  // Exact fit: the design area is stretched over the whole frame.
  const float sx = getScaleX(), sy = getScaleY();
  return Vec2(viewPoint.x / sx, design_.height - viewPoint.y / sy);
}

Vec2 GLView::convertToView(const Vec2& glPoint) const {
  return Vec2(glPoint.x * getScaleX(), (design_.height - glPoint.y) * getScaleY());
}

}  // namespace vexel
