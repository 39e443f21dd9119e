#pragma once
// The drawing surface's frame size in pixels and the design resolution it shows.
// convertToGL maps view pixels to design units with the exact-fit policy (each axis stretched
// on its own).

#include <functional>

#include "engine/base/geometry.h"

namespace vexel {

enum class ResolutionPolicy { EXACT_FIT };

// The drawing surface: its frame size in pixels and the design resolution it shows.
class GLView {
 public:
  void setFrameSize(float width, float height);
  Size getFrameSize() const { return frame_; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  Size getDesignResolutionSize() const { return design_; }
  // Called with the new design size whenever setDesignResolutionSize() is (the director
  // forwards it to its renderer).
  void setDesignSizeListener(std::function<void(const Size&)> listener) { designListener_ = std::move(listener); }
  // View (pixels, origin top left) to GL/design coordinates (origin bottom left).
  Vec2 convertToGL(const Vec2& viewPoint) const;
  Vec2 convertToView(const Vec2& glPoint) const;
  float getScaleX() const { return design_.width > 0 ? frame_.width / design_.width : 1; }
  float getScaleY() const { return design_.height > 0 ? frame_.height / design_.height : 1; }

 private:
  Size frame_{768, 1024};
  Size design_{768, 1024};
  std::function<void(const Size&)> designListener_;
};

}  // namespace vexel
