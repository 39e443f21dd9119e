#pragma once
// The scene graph's base node.
//
// A node has a position (of its anchor point in the parent's space), an anchor point
// (fraction of its content size), a content size, separate x/y scales (negative flips),
// a clockwise rotation in degrees, visibility, an opacity 0..255 read back exactly, a z-order
// (lower draws first; equal z-orders in the order added) and a tag. Parents own (retain)
// their children. Scheduled callbacks and actions run only while the node is in the running
// scene, and stop for good when it is removed with cleanup (or destroyed).
//
// Transform to the parent: translate(position) * rotate * scale * translate(-anchor in
// points). getBoundingBox() is the axis-aligned box of the content rectangle in the parent's
// space; hit tests compare it with a point in that space. Children with a negative z-order draw
// before their parent's own content, the others after it; reorderChild() counts as a new
// arrival. Opacity is a node's own unless it cascades (menus and menu items do), so a dimmed
// menu dims its buttons.
//
// Lifecycle: onEnter (running), onEnterTransitionDidFinish, onExitTransitionDidStart, onExit,
// cleanup (stops actions and scheduled callbacks for good). Removing a child with cleanup runs
// exit then cleanup; without cleanup its actions and timers only pause until it is added
// again. Lifecycle calls and input dispatch work on retained copies of the child lists, so a
// callback may change the tree (even remove its own node) while it is being walked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/render/renderer.h"

namespace vexel {

class Action;
class Renderer;
class Touch;
struct TimerEntry;
struct ActionEntry;

class Node : public Ref {
 public:
  static constexpr unsigned REPEAT_FOREVER = 0xffffffffu;

  static Node* create();
  virtual bool init();
  ~Node() override;

  // --- tree ---
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int zOrder);
  virtual void addChild(Node* child, int zOrder, int tag);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeAllChildrenWithCleanup(bool cleanup);
  void reorderChild(Node* child, int zOrder);
  Node* getChildByTag(int tag) const;
  // Children in drawing order (z-order, then arrival).
  const std::vector<Node*>& getChildren() const;
  std::size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }

  // --- geometry ---
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  virtual void setAnchorPoint(const Vec2& a);
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
  virtual void setContentSize(const Size& s);
  const Size& getContentSize() const { return size_; }
  virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
  }
  virtual void setScaleX(float s) { scaleX_ = s; }
  virtual void setScaleY(float s) { scaleY_ = s; }
  // The x scale (meaningful as a uniform scale when both are equal).
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Not virtual: a frame's update of many turning nodes sets it without a call.
  void setRotation(float degrees) { rotation_ = degrees; }
  float getRotation() const { return rotation_; }
  // Layers and scenes: the position is the bottom-left corner whatever the anchor; the anchor
  // is then only the pivot of scale and rotation.
  void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  // Inline (below): every node's visit computes it, every frame.
  AffineTransform nodeToParentTransform() const;
  AffineTransform nodeToWorldTransform() const;
  // World to node space, or nothing while this node or one of its ancestors is shrunk to
  // nothing on an axis (scale 0): a collapsed node covers no area, so no world point lies in
  // it, and a hit test that gets nothing hits nothing.
  std::optional<AffineTransform> worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
  std::optional<Vec2> convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  std::optional<Vec2> convertTouchToNodeSpace(const Touch* touch) const;
  // The content rectangle transformed into the parent's space (axis-aligned).
  Rect getBoundingBox() const;

  // --- look ---
  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(const Color3B& c) { color_ = c; }
  const Color3B& getColor() const { return color_; }
  // When on, children show this node's opacity multiplied into their own (menus, buttons).
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setZOrder(int z);
  int getZOrder() const { return zOrder_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& n);
  const std::string& getName() const;

  // --- lifecycle ---
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops every action and scheduled callback of this node and its children, for good.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // --- actions ---
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  Action* getActionByTag(int tag) const;
  // Actions started on this node and not yet finished or stopped.
  unsigned getNumberOfRunningActions() const;

  // --- scheduling ---
  // `callback` runs every `interval` seconds (0 = every frame, from the next frame on),
  // `repeat` + 1 times in all (REPEAT_FOREVER for no end), first after `delay` seconds.
  // Scheduling a key that is already scheduled only updates its interval.
  void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                unsigned repeat = REPEAT_FOREVER, float delay = 0);
  // Once, on the first frame at which `delay` seconds have passed.
  void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;
  // Calls update(dt) every frame (before the other callbacks of the frame).
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) {}

  // --- drawing ---
  // Visits this node and its children in drawing order. `parentOpacity` is the opacity a
  // cascading parent passes down (255 otherwise).
  virtual void visit(Renderer* renderer, const AffineTransform& parentWorld, uint8_t parentOpacity = 255);
  // Draws this node and its children on their own, with the node's own transform (its parent's
  // is left out), into the current target of the director's renderer: the surface, or the
  // render texture between its begin() and end(). Does nothing without a renderer.
  void visit();
  // The renderer nodes draw through outside a scene draw (visit(), render textures): the one
  // attached to the director, null without one.
  static Renderer* sceneRenderer();
  // Draws this node's own content with its world transform.
  virtual void draw(Renderer* renderer, const AffineTransform& world, uint8_t displayedOpacity) {}

  // Nodes alive in the process (for `stats` and leak tests).
  static std::size_t liveNodes();
  // Class name of the node's dynamic type (demangled), for traces.
  std::string className() const;

 protected:
  Node();
  // The opacity a node shows under a parent passing down `parentOpacity`.
  uint8_t shownOpacity(uint8_t parentOpacity) const {
    return uint8_t((unsigned(opacity_) * parentOpacity + 127) / 255);
  }
  void sortChildrenIfNeeded() const {
    if (childrenDirty_) sortChildren();
  }
  // Helpers for subclasses that draw a textured rectangle: its quad made, or written in place
  // (into a renderer's quadSlot()).
  // Inline: a sprite's draw builds its quad in place, without a call per sprite and frame.
  static Quad makeQuad(const AffineTransform& world, const Rect& rect, float u0, float v0, float u1, float v1,
                       Color4B color) {
    Quad q;
    writeQuad(q, world, rect, u0, v0, u1, v1, color);
    return q;
  }
  [[gnu::always_inline]] static void writeQuad(Quad& q, const AffineTransform& world, const Rect& rect, float u0,
                                               float v0, float u1, float v1, Color4B color) {
    // The four corners (tl, bl, tr, br) at once, lane by lane the very operations of
    // world.apply() in its order, so the same floats.
    using F4 = float __attribute__((vector_size(16)));
    const float x0 = rect.getMinX(), x1 = rect.getMaxX(), y0 = rect.getMinY(), y1 = rect.getMaxY();
    const F4 xs = {x0, x0, x1, x1}, ys = {y1, y0, y1, y0};
    const F4 px = F4{world.a, world.a, world.a, world.a} * xs + F4{world.c, world.c, world.c, world.c} * ys +
                  F4{world.tx, world.tx, world.tx, world.tx};
    const F4 py = F4{world.b, world.b, world.b, world.b} * xs + F4{world.d, world.d, world.d, world.d} * ys +
                  F4{world.ty, world.ty, world.ty, world.ty};
    auto corner = [&](Vertex& v, int k, float u, float vv) {
      v.x = px[k];
      v.y = py[k];
      v.u = u;
      v.v = vv;
      v.color = color;
    };
    corner(q.tl, 0, u0, v0);
    corner(q.bl, 1, u0, v1);
    corner(q.tr, 2, u1, v0);
    corner(q.br, 3, u1, v1);
  }

 private:
  friend class Scheduler;
  friend class ActionManager;
  void detachChild(Node* child, bool cleanup);
  void sortChildren() const;

  // What few nodes have: a name, and the bookkeeping of the scheduler and the action manager
  // (the entries of this node's callbacks and actions). Kept apart, made on first use, so that
  // a node is what drawing reads and little else: a sprite is three cache lines, not four or
  // five, and a scene of many of them leaves more of the cache to the rest of the frame.
  struct Extras {
    std::string name;
    std::vector<TimerEntry*> timers;
    std::vector<ActionEntry*> actions;
  };
  Extras& extras();
  bool hasTimers() const { return extras_ && !extras_->timers.empty(); }
  bool hasActions() const { return extras_ && !extras_->actions.empty(); }
  const std::vector<TimerEntry*>& timerEntries() const;
  const std::vector<ActionEntry*>& actionEntries() const;

  // What drawing reads comes first, the rest after it; the one-byte field last, where a
  // subclass's own small fields can share its word (a sprite takes 184 bytes, which the
  // allocator gives three cache lines).
  float rotation_ = 0, scaleX_ = 1, scaleY_ = 1;
  Vec2 position_;
  Vec2 anchor_{0, 0};
  Size size_;
  bool visible_ = true;
  bool ignoreAnchor_ = false;
  bool cascadeOpacity_ = false;
  bool running_ = false;
  uint8_t opacity_ = 255;
  Color3B color_;
  int zOrder_ = 0;
  int tag_ = INVALID_TAG;
  mutable std::vector<Node*> children_;
  uint64_t arrival_ = 0;
  Node* parent_ = nullptr;
  std::unique_ptr<Extras> extras_;
  mutable bool childrenDirty_ = false;
};

inline AffineTransform Node::nodeToParentTransform() const {
  const Vec2 ap = getAnchorPointInPoints();
  Vec2 pos = position_;
  if (ignoreAnchor_) pos += ap;
  // translate(pos) * rotate * scale * translate(-anchor), multiplied out: every term is the one
  // the general product computes (its other terms are exact zeros and ones), in the same order,
  // so the result is the same to the bit, without the three full products per node and frame.
  // The terms stay in locals until the end, so that none makes a round trip through memory.
  float a = 1, b = 0, c = 0, d = 1;
  if (rotation_ != 0) {
    const AffineTransform r = AffineTransform::rotationClockwise(rotation_);
    a = r.a;
    b = r.b;
    c = r.c;
    d = r.d;
  }
  if (scaleX_ != 1 || scaleY_ != 1) {
    a *= scaleX_;
    b *= scaleX_;
    c *= scaleY_;
    d *= scaleY_;
  }
  float tx = pos.x, ty = pos.y;
  if (ap.x != 0 || ap.y != 0) {
    tx = a * -ap.x + c * -ap.y + tx;
    ty = b * -ap.x + d * -ap.y + ty;
  }
  return AffineTransform{a, b, c, d, tx, ty};
}

}  // namespace vexel
