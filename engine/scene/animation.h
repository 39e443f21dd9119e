#pragma once
// Frame animations: a list of sprite frames shown one after another by the Animate action.

#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/texture/texture.h"

namespace vexel {

// A picture (or part of one) that a sprite can show.
struct SpriteFrame {
  RefPtr<Texture2D> texture;
  Rect rect;  // in pixels, origin top left of the texture
  std::string name;
};

class Animation : public Ref {
 public:
  static Animation* create();
  static Animation* create(const std::vector<std::string>& files, float delayPerUnit);
  // Adds the picture of an asset as the next frame (a missing picture adds an empty frame).
  void addSpriteFrameWithFileName(const std::string& file);
  void addSpriteFrame(const SpriteFrame& frame) { frames_.push_back(frame); }
  void setDelayPerUnit(float d) { delay_ = d; }
  float getDelayPerUnit() const { return delay_; }
  void setLoops(unsigned loops) { loops_ = loops == 0 ? 1 : loops; }
  unsigned getLoops() const { return loops_; }
  // Put the sprite's picture back when the animation ends.
  void setRestoreOriginalFrame(bool r) { restore_ = r; }
  bool getRestoreOriginalFrame() const { return restore_; }
  const std::vector<SpriteFrame>& getFrames() const { return frames_; }
  float getDuration() const { return delay_ * float(frames_.size()) * float(loops_); }

 private:
  Animation() = default;
  std::vector<SpriteFrame> frames_;
  float delay_ = 0.1f;
  unsigned loops_ = 1;
  bool restore_ = false;
};

}  // namespace vexel
