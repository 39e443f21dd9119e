/*
 * Keeps the scene tree and walks it: a parent holds one reference to each child, passes enter and
 * exit on to it and draws it in z order. Adding or reordering only marks the list dirty; sorting
 * waits until it is drawn or read through getChildren(). Lifecycle walks use a copy that holds
 * references, since callbacks may change the tree. Actions and timers run in the director's
 * managers, and the destructor takes the node out of them.
 */
#include "engine/scene/node.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <typeinfo>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/touch.h"

namespace vexel {

namespace {
std::atomic<std::size_t> g_liveNodes{0};
// Stamped on a child when it is added or reordered and never reset, so larger means later; it
// settles the order among siblings of equal z.
uint64_t g_arrival = 0;
}  // namespace

Node::Node() { ++g_liveNodes; }

Node::~Node() {
  // Nothing may call back into a node that is going away.
  if (hasActions()) Director::getInstance()->getActionManager().removeAll(this, /*callStop=*/true);
  if (hasTimers()) Director::getInstance()->getScheduler().removeAll(this);
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
  children_.clear();
  --g_liveNodes;
}

std::size_t Node::liveNodes() { return g_liveNodes.load(); }

Node* Node::create() {
  auto* n = new Node();
  if (!n->init()) {
    delete n;
    return nullptr;
  }
  n->autorelease();
  return n;
}

bool Node::init() { return true; }

Node::Extras& Node::extras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

void Node::setName(const std::string& n) {
  // Clearing the name of a node that has no extras allocates nothing; the read accessors likewise
  // hand out a shared empty value.
  if (extras_ || !n.empty()) extras().name = n;
}

const std::vector<TimerEntry*>& Node::timerEntries() const {
  static const std::vector<TimerEntry*> none;
  return extras_ ? extras_->timers : none;
}

const std::vector<ActionEntry*>& Node::actionEntries() const {
  static const std::vector<ActionEntry*> none;
  return extras_ ? extras_->actions : none;
}

const std::string& Node::getName() const {
  static const std::string none;
  return extras_ ? extras_->name : none;
}

std::string Node::className() const {
  // On a live object typeid gives the most derived type: a vexel::LayerColor yields "LayerColor".
  // The mangled name stays when demangling fails.
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  const auto colon = name.rfind("::");
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

// ---- tree ----

void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : INVALID_TAG); }
void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->tag_ : INVALID_TAG); }

void Node::addChild(Node* child, int zOrder, int tag) {
  if (!child) return;
  if (child->parent_) {
    warn("addChild: node already has a parent; ignored");
    return;
  }
  child->retain();
  child->parent_ = this;
  child->zOrder_ = zOrder;
  child->tag_ = tag;
  child->arrival_ = ++g_arrival;
  children_.push_back(child);
  childrenDirty_ = true;
  // A child joining a running node enters at once; otherwise it waits for the parent's own
  // onEnter().
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::detachChild(Node* child, bool cleanup) {
  // Exit callbacks and cleanup run while parent_ is still set, so overrides can reach the parent.
  // The release comes last because it may delete the child unless the caller holds it.
  if (running_ || child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
  child->parent_ = nullptr;
  child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  // Keep the child alive while its exit and cleanup run.
  RefPtr<Node> keep(child);
  detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // removeChild() erases from children_, so the loop needs its own list; the parent check there
  // skips a child that a callback has already moved away.
  std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
  for (auto& c : copy) removeChild(c.get(), cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
  if (!child || child->parent_ != this) return;
  child->zOrder_ = zOrder;
  // A fresh stamp puts the child above siblings of the same z: with A stamped 1 and B 2, both at z
  // 0, reordering A to 0 stamps it 3 and draws B first.
  child->arrival_ = ++g_arrival;
  childrenDirty_ = true;
}

void Node::setZOrder(int z) {
  if (parent_) {
    parent_->reorderChild(this, z);
  } else {
    zOrder_ = z;
  }
}

Node* Node::getChildByTag(int tag) const {
  for (Node* c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

void Node::sortChildren() const {
  std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
    return a->arrival_ < b->arrival_;
  });
  childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
  // Sorts behind a const interface. The caller gets the live list, so adding or removing children
  // while iterating over it invalidates the iterators.
  sortChildrenIfNeeded();
  return children_;
}

// ---- geometry ----

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setContentSize(const Size& s) { size_ = s; }

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform t = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
  return t;
}

std::optional<Vec2> Node::convertToNodeSpace(const Vec2& worldPoint) const {
  const std::optional<AffineTransform> toNode = worldToNodeTransform();
  if (!toNode) return std::nullopt;
  return toNode->apply(worldPoint);
}
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }
std::optional<Vec2> Node::convertTouchToNodeSpace(const Touch* touch) const {
  return convertToNodeSpace(touch->getLocation());
}

// In the parent's space and from the node's own content size alone; children sticking out do not
// count.
Rect Node::getBoundingBox() const { return nodeToParentTransform().apply(Rect(0, 0, size_.width, size_.height)); }

// ---- lifecycle ----

void Node::onEnter() {
  // Set before the copy is taken: a child added by a callback during the walk enters through
  // addChild() and is not in the copy, so it does not enter twice.
  running_ = true;
  std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
  for (auto& c : copy)
    if (c->parent_ == this) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
  for (auto& c : copy)
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
  for (auto& c : copy)
    if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
  running_ = false;
  std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
  for (auto& c : copy)
    if (c->parent_ == this) c->onExit();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
  for (auto& c : copy) c->cleanup();
}

// ---- actions ----

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  Director* d = Director::getInstance();
  d->getActionManager().add(this, action, d->getFrameCount());
  return action;
}

void Node::stopAllActions() {
  if (hasActions()) Director::getInstance()->getActionManager().removeAll(this);
}

void Node::stopAction(Action* action) {
  for (ActionEntry* e : actionEntries())
    if (e->action.get() == action) {
      Director::getInstance()->getActionManager().remove(e);
      return;
    }
}

void Node::stopActionByTag(int tag) {
  for (ActionEntry* e : actionEntries())
    if (e->action->getTag() == tag) {
      Director::getInstance()->getActionManager().remove(e);
      return;
    }
}

Action* Node::getActionByTag(int tag) const {
  for (ActionEntry* e : actionEntries())
    if (e->action->getTag() == tag) return e->action.get();
  return nullptr;
}

unsigned Node::getNumberOfRunningActions() const { return extras_ ? unsigned(extras_->actions.size()) : 0; }

// ---- scheduling ----

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval, unsigned repeat,
                    float delay) {
  // A key already in use only gets the new interval; the callback, repeat count and delay passed
  // now are dropped. The update timer is passed over, since it is registered with an empty key.
  for (TimerEntry* t : timerEntries())
    if (!t->isUpdate && t->key == key) {
      t->interval = interval < 0 ? 0 : interval;
      return;
    }
  Director* d = Director::getInstance();
  d->getScheduler().add(this, std::move(callback), key, interval < 0 ? 0 : interval, repeat, delay < 0 ? 0 : delay,
                        false, d->getFrameCount());
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
  // Interval 0 and repeat 0 leave the delay as the only wait. While the key is still pending, a
  // second call does not restart the delay.
  schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
  for (TimerEntry* t : timerEntries())
    if (!t->isUpdate && t->key == key) {
      Director::getInstance()->getScheduler().remove(t);
      return;
    }
}

void Node::unscheduleAllCallbacks() {
  if (hasTimers()) Director::getInstance()->getScheduler().removeAll(this);
}

bool Node::isScheduled(const std::string& key) const {
  for (TimerEntry* t : timerEntries())
    if (!t->isUpdate && t->key == key) return true;
  return false;
}

void Node::scheduleUpdate() {
  for (TimerEntry* t : timerEntries())
    if (t->isUpdate) return;
  Director* d = Director::getInstance();
  // The lambda holds a plain `this` and does not keep the node alive; the destructor takes the
  // timer out.
  d->getScheduler().add(
      this, [this](float dt) { update(dt); }, std::string(), 0, Node::REPEAT_FOREVER, 0, true, d->getFrameCount());
}

void Node::unscheduleUpdate() {
  for (TimerEntry* t : timerEntries())
    if (t->isUpdate) {
      Director::getInstance()->getScheduler().remove(t);
      return;
    }
}

// ---- drawing ----

void Node::visit(Renderer* renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) {
  if (!visible_) return;
  const AffineTransform world = parentWorld * nodeToParentTransform();
  const uint8_t shown = shownOpacity(parentOpacity);
  // Without cascading the children are drawn as if under an opaque parent, so a half-transparent
  // node can carry fully opaque ones.
  const uint8_t passOn = cascadeOpacity_ ? shown : 255;
  sortChildrenIfNeeded();
  std::size_t i = 0;
  const std::size_t n = children_.size();
  // Children at z -1, 0 and 2 give the order -1, this node, 0, 2; the sort above lets a single
  // index serve both loops.
  for (; i < n && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, world, passOn);
  draw(renderer, world, shown);
  for (; i < n; ++i) children_[i]->visit(renderer, world, passOn);
}

Renderer* Node::sceneRenderer() { return Director::getInstance()->getRenderer(); }

void Node::visit() {
  Renderer* renderer = sceneRenderer();
  if (!renderer) return;
  // Starts from identity and full opacity, so the ancestors' transforms and opacity are left out
  // and the node's position counts from the target's origin.
  visit(renderer, AffineTransform::identity(), 255);
}

}  // namespace vexel
