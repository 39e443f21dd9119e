#include "engine/director/director.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/base/thread_queue.h"
#include "engine/director/clock.h"
#include "engine/director/gl_view.h"
#include "engine/director/notification_center.h"
#include "engine/render/renderer.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/transition.h"
#include "engine/texture/texture.h"

namespace vexel {

namespace {
Director* g_director = nullptr;
}  // namespace

Director* Director::getInstance() {
  if (!g_director) g_director = new Director();
  return g_director;
}

Director::Director() : view_(std::make_unique<GLView>()), clock_(std::make_unique<FixedClock>()) {
  view_->setDesignSizeListener([this](const Size& design) {
    if (renderer_) renderer_->setDesignSize(design);
  });
}

void Director::setRenderer(Renderer* renderer) {
  renderer_ = renderer;
  if (!renderer) return;
  renderer->setDesignSize(view_->getDesignResolutionSize());
  // A renderer destroyed while attached detaches itself (from whichever director holds it then).
  renderer->setDestroyHook([](Renderer* gone) {
    if (g_director && g_director->renderer_ == gone) g_director->renderer_ = nullptr;
  });
}
Director::~Director() = default;

void Director::destroyInstance() {
  if (!g_director) return;
  Director* d = g_director;
  // The scenes exit and clean up first, while every service they may use still exists.
  for (RefPtr<Scene>* slot : {&d->running_, &d->next_}) {
    RefPtr<Scene> s = *slot;
    *slot = RefPtr<Scene>();
    if (s && s->isRunning()) s->onExit();
    if (s) s->cleanup();
  }
  d->touches_.clear();
  // Then what else holds the scenes' objects (cached textures, observers, posted tasks), and one
  // drain of the autorelease pool frees everything released so far.
  TextureCache::instance().removeAllTextures();
  NotificationCenter::getInstance().clear();
  DrawThreadQueue::instance().clear();
  AutoreleasePool::instance().clear();
  d->scheduler_.clear();
  d->actionManager_.clear();
  g_director = nullptr;
  delete d;
}

GLView* Director::getOpenGLView() { return view_.get(); }

Size Director::getWinSize() const { return view_->getDesignResolutionSize(); }
Vec2 Director::convertToGL(const Vec2& viewPoint) const { return view_->convertToGL(viewPoint); }
Vec2 Director::convertToUI(const Vec2& glPoint) const { return view_->convertToView(glPoint); }

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (running_ || next_) {
    replaceScene(scene);
    return;
  }
  next_ = scene;
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  next_ = scene;
}

void Director::setClock(std::unique_ptr<Clock> clock) {
  clock_ = clock ? std::move(clock) : std::make_unique<FixedClock>();
}

void Director::setNextScene() {
  RefPtr<Scene> incoming = next_;
  next_ = RefPtr<Scene>();
  // Touches end with the scene they began under, while its layers are still running. (A
  // handler that asks for yet another scene here gets it at the next frame.)
  cancelActiveTouches();
  RefPtr<Scene> outgoing = running_;
  auto* runningTransition = dynamic_cast<TransitionScene*>(outgoing.get());
  const bool newIsTransition = dynamic_cast<TransitionScene*>(incoming.get()) != nullptr;

  if (outgoing && !newIsTransition) {
    if (outgoing->isRunning()) {
      outgoing->onExitTransitionDidStart();
      outgoing->onExit();
    }
    outgoing->cleanup();
    // A transition cut short by another replace: its incoming scene has entered and must go too.
    if (runningTransition && runningTransition->getInScene() != incoming.get()) {
      Scene* in = runningTransition->getInScene();
      if (in->isRunning()) in->onExit();
      in->cleanup();
    }
  }
  running_ = incoming;
  const bool alreadyEntered = runningTransition && runningTransition->getInScene() == incoming.get();
  if (!alreadyEntered && !incoming->isRunning()) {
    incoming->onEnter();
    if (!newIsTransition) incoming->onEnterTransitionDidFinish();
  }
  if (!newIsTransition) Trace::instance().event("scene", incoming->contentName());
  sceneSwitched_ = true;
}

void Director::mainLoop() {
  if (!animating_) return;
  drawFrame(clock_->nextDelta());
}

namespace {

std::vector<std::pair<int, std::function<void()>>>& frameListeners() {
  static std::vector<std::pair<int, std::function<void()>>> listeners;
  return listeners;
}

void runFrameListeners() {
  // A copy: a listener may add or remove listeners.
  const auto listeners = frameListeners();
  for (const auto& l : listeners) l.second();
}

int g_lastFrameListener = 0;

}  // namespace

int Director::addFrameListener(std::function<void()> listener) {
  frameListeners().emplace_back(++g_lastFrameListener, std::move(listener));
  return g_lastFrameListener;
}

int Director::lastFrameListener() { return g_lastFrameListener; }

void Director::removeFrameListenersAfter(int handle) {
  auto& l = frameListeners();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& e) { return e.first > handle; }), l.end());
}

void Director::removeFrameListener(int handle) {
  auto& l = frameListeners();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& e) { return e.first == handle; }), l.end());
}

void Director::drawFrame(double dt) {
  // The scene switch belongs to the boundary between frames, before time moves on.
  if (next_) setNextScene();
  ++frame_;
  totalTime_ += dt;
  Trace::instance().setTime(totalTime_);
  DrawThreadQueue::instance().drain();
  scheduler_.tick(dt, frame_);
  actionManager_.tick(dt, frame_);
  runFrameListeners();
  lastFrameDrew_ = drawScene_ && drawScene();
  if (!drawScene_ && renderer_) renderer_->skipFrame();
  if (afterDraw_) afterDraw_();
  AutoreleasePool::instance().clear();
  if (sceneSwitched_) {
    // The scene that went away (and everything only it held) is gone now.
    sceneSwitched_ = false;
    TextureCache::instance().removeUnusedTextures();
    // What the new screen did not take while it was built waits no longer.
    TextureCache::instance().dropPrefetched();
  }
  // A live trace (a window session's) gets this frame's lines now.
  Trace::instance().frameEnded();
}

bool Director::drawScene() {
  if (!renderer_ || !running_) return false;
  renderer_->beginFrame();
  running_->visit(renderer_, AffineTransform::identity(), 255);
  renderer_->flush();
  return true;
}

void Director::purgeCachedData() { TextureCache::instance().removeAllTextures(); }

// ---- input ----

void Director::collectTargets(Node* node, bool visibleChain, std::vector<Menu*>& menus, std::vector<Layer*>& layers) {
  const bool visible = visibleChain && node->isVisible();
  if (auto* m = dynamic_cast<Menu*>(node)) {
    if (visible) menus.push_back(m);
  } else if (auto* l = dynamic_cast<Layer*>(node)) {
    layers.push_back(l);
  }
  for (Node* c : node->getChildren()) collectTargets(c, visible, menus, layers);
}

void Director::dispatchTouches(Phase phase, const std::vector<std::pair<int, Vec2>>& points) {
  const bool blocked = !running_ || dynamic_cast<TransitionScene*>(running_.get()) != nullptr;
  std::vector<Menu*> menus;
  std::vector<Layer*> layers;
  if (!blocked) collectTargets(running_.get(), true, menus, layers);
  // Topmost first: the last drawn sees the touch first.
  std::reverse(menus.begin(), menus.end());
  std::reverse(layers.begin(), layers.end());
  std::vector<RefPtr<Node>> keep(menus.begin(), menus.end());
  keep.insert(keep.end(), layers.begin(), layers.end());

  std::vector<RefPtr<Touch>> forLayers;
  for (const auto& [id, viewPoint] : points) {
    RefPtr<Touch> touch;
    RefPtr<Menu> owner;
    if (phase == Phase::Began) {
      touch = Touch::create(id, viewPoint);
      if (touches_.size() >= kMaxActiveTouches && touches_.count(id) == 0) dropOldestTouch();
      ActiveTouch& active = touches_[id] = ActiveTouch{touch, RefPtr<Menu>(), {}, false, ++pressCount_};
      if (blocked) continue;
      for (Menu* m : menus) {
        if (m->touchBegan(touch.get())) {
          active.menu = m;
          owner = m;
          break;
        }
      }
    } else {
      auto it = touches_.find(id);
      if (it == touches_.end()) continue;  // a move or lift without a press: nothing to do
      touch = it->second.touch;
      owner = it->second.menu;
      const bool cancelled = it->second.cancelled;
      touch->setViewLocation(viewPoint);
      if (phase == Phase::Ended || phase == Phase::Cancelled) touches_.erase(it);
      if (cancelled) continue;  // its scene was replaced: the screen now showing never sees it
      if (blocked) {
        if (owner) owner->touchCancelled(touch.get());
        continue;
      }
      if (owner) {
        if (!owner->isRunning()) {
          owner->touchCancelled(touch.get());
        } else if (phase == Phase::Moved) {
          owner->touchMoved(touch.get());
        } else if (phase == Phase::Ended) {
          owner->touchEnded(touch.get());
        } else {
          owner->touchCancelled(touch.get());
        }
      }
    }
    if (!owner && !blocked) forLayers.push_back(touch);
  }
  // More new fingers in one batch than are kept: those already dropped again are not delivered.
  if (phase == Phase::Began && points.size() > kMaxActiveTouches)
    forLayers.erase(std::remove_if(forLayers.begin(), forLayers.end(),
                                   [this](const RefPtr<Touch>& t) {
                                     auto it = touches_.find(t->getID());
                                     return it == touches_.end() || it->second.touch.get() != t.get();
                                   }),
                    forLayers.end());
  if (forLayers.empty()) return;
  TouchList list;
  for (auto& t : forLayers) list.push_back(t.get());
  Event event(Event::Kind::Touch);
  const bool stillDown = phase == Phase::Began || phase == Phase::Moved;
  for (Layer* l : layers) {
    // A handler may have switched input off or removed another layer: check again each time.
    if (!l->isRunning() || !l->isTouchEnabled()) continue;
    // Remember who saw each touch still down, to cancel it there if the scene goes.
    if (stillDown) {
      for (auto& t : forLayers) {
        auto it = touches_.find(t->getID());
        if (it == touches_.end() || it->second.touch.get() != t.get()) continue;
        auto& seen = it->second.layers;
        if (std::none_of(seen.begin(), seen.end(), [l](const RefPtr<Layer>& s) { return s.get() == l; }))
          seen.emplace_back(l);
      }
    }
    switch (phase) {
      case Phase::Began:
        l->onTouchesBegan(list, &event);
        break;
      case Phase::Moved:
        l->onTouchesMoved(list, &event);
        break;
      case Phase::Ended:
        l->onTouchesEnded(list, &event);
        break;
      case Phase::Cancelled:
        l->onTouchesCancelled(list, &event);
        break;
    }
  }
}

void Director::cancelActiveTouches() {
  // Collected first and grouped per receiver: a layer gets all its cancelled touches in one
  // call, as from the platform, and handlers run only once the bookkeeping is done.
  std::vector<std::pair<RefPtr<Menu>, RefPtr<Touch>>> menus;
  std::vector<std::pair<RefPtr<Layer>, std::vector<RefPtr<Touch>>>> layers;
  for (auto& [id, active] : touches_) {
    if (active.cancelled) continue;
    active.cancelled = true;
    if (active.menu) menus.emplace_back(active.menu, active.touch);
    for (const RefPtr<Layer>& l : active.layers) {
      auto it = std::find_if(layers.begin(), layers.end(), [&](const auto& entry) { return entry.first == l; });
      if (it == layers.end()) it = layers.insert(layers.end(), {l, {}});
      it->second.push_back(active.touch);
    }
    active.menu = RefPtr<Menu>();
    active.layers.clear();
  }
  for (auto& [menu, touch] : menus) menu->touchCancelled(touch.get());
  Event event(Event::Kind::Touch);
  for (auto& [layer, touches] : layers) {
    if (!layer->isRunning() || !layer->isTouchEnabled()) continue;
    TouchList list;
    for (auto& t : touches) list.push_back(t.get());
    layer->onTouchesCancelled(list, &event);
  }
}

void Director::dropOldestTouch() {
  auto oldest = std::min_element(touches_.begin(), touches_.end(),
                                 [](const auto& a, const auto& b) { return a.second.pressed < b.second.pressed; });
  if (oldest == touches_.end()) return;
  // Out of the bookkeeping before any handler runs.
  const int id = oldest->first;
  ActiveTouch active = std::move(oldest->second);
  touches_.erase(oldest);
  warn("touch %d was never lifted: dropped to keep at most %zu touches down", id, kMaxActiveTouches);
  if (active.cancelled) return;
  if (active.menu) active.menu->touchCancelled(active.touch.get());
  TouchList list{active.touch.get()};
  Event event(Event::Kind::Touch);
  for (const RefPtr<Layer>& l : active.layers)
    if (l->isRunning() && l->isTouchEnabled()) l->onTouchesCancelled(list, &event);
}

void Director::handleTouchesBegin(const std::vector<std::pair<int, Vec2>>& t) { dispatchTouches(Phase::Began, t); }
void Director::handleTouchesMove(const std::vector<std::pair<int, Vec2>>& t) { dispatchTouches(Phase::Moved, t); }
void Director::handleTouchesEnd(const std::vector<std::pair<int, Vec2>>& t) { dispatchTouches(Phase::Ended, t); }
void Director::handleTouchesCancel(const std::vector<std::pair<int, Vec2>>& t) { dispatchTouches(Phase::Cancelled, t); }

void Director::handleBackKey() {
  if (!running_ || dynamic_cast<TransitionScene*>(running_.get())) return;
  std::vector<Menu*> menus;
  std::vector<Layer*> layers;
  collectTargets(running_.get(), true, menus, layers);
  std::vector<RefPtr<Layer>> keep(layers.begin(), layers.end());
  for (Layer* l : layers)
    if (l->isRunning() && l->isKeypadEnabled()) l->keyBackClicked();
}

}  // namespace vexel
