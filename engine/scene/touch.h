#pragma once
// One finger on the screen. Locations arrive in view coordinates (pixels of the surface,
// origin top left) and are converted to GL (design) coordinates by the director's view.

#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace vexel {

class Touch : public Ref {
 public:
  static Touch* create(int id, const Vec2& viewPoint);
  int getID() const { return id_; }
  Vec2 getLocationInView() const { return view_; }
  Vec2 getPreviousLocationInView() const { return prevView_; }
  Vec2 getStartLocationInView() const { return startView_; }
  // In design coordinates (origin bottom left).
  Vec2 getLocation() const;
  Vec2 getPreviousLocation() const;
  Vec2 getStartLocation() const;
  void setViewLocation(const Vec2& p) {
    prevView_ = view_;
    view_ = p;
  }

 private:
  Touch() = default;
  int id_ = 0;
  Vec2 view_, prevView_, startView_;
};

using TouchList = std::vector<Touch*>;

// Passed to touch handlers; carries nothing the game reads, kept for the handler signature.
class Event {
 public:
  enum class Kind { Touch, Key };
  explicit Event(Kind k) : kind_(k) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace vexel
