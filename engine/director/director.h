#pragma once
// The director owns the running scene, the frame loop, the scheduler and the action manager,
// and dispatches input.
//
// A frame (mainLoop) does, in this fixed order:
//   1. switch to the scene asked for by replaceScene() (old scene exits and is cleaned up;
//      `scene NAME` trace event), at the boundary between frames;
//   2. advance the clock and stamp the trace with the new game time;
//   3. run work posted to the drawing thread (host callbacks, web replies);
//   4. scheduler: update() callbacks, then timers;
//   5. actions;
//   6. frame listeners (addFrameListener: the audio mix follows the game clock here);
//   7. draw the running scene (when a renderer is attached and scene drawing is on), then the
//      after-draw hook;
//   8. drain the autorelease pool; after a scene switch, the texture cache moves the pictures
//      nothing uses any more into its reserve (TextureCache::removeUnusedTextures);
//   9. a live trace file gets the frame's lines (Trace::frameEnded).
// Touches and the back key are dispatched when they arrive, between frames.
//
// A touch belongs to the scene it began under. A menu that takes a touch on its press keeps
// it until the finger lifts; otherwise every running, touch-enabled layer gets its phases.
// When the running scene is replaced (step 1, also when a transition starts or ends), every
// touch still down is cancelled: its menu gets touchCancelled and the layers it was delivered
// to get onTouchesCancelled (those still running with touches on), before the old scene
// exits. Its later moves and lift then go nowhere, so a finger held through a scene change
// never acts on the next screen. A touch that begins during a transition is not delivered
// and is dropped the same way when the transition ends.
//
// At most kMaxActiveTouches touches are kept down (more than any screen reports). A press
// beyond that, from a host that never lifts its fingers, drops the oldest touch still down
// with a warning: it is cancelled where it was delivered, as on a scene change, and its later
// moves and lift go nowhere.
//
// Time comes from a Clock (engine/director/clock.h), the view from a GLView
// (engine/director/gl_view.h); both are only declared here, so a change to either rebuilds
// only the files that include its header.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/director/scheduler.h"

namespace vexel {

class Clock;
class GLView;
class Renderer;
class Menu;
class Layer;
class Node;
class Scene;
class Touch;

class Director {
 public:
  static Director* getInstance();
  // Tears everything down (scenes, timers, actions, pending work, texture cache); the next
  // getInstance() starts afresh. For tests and the runner's exit.
  static void destroyInstance();

  // --- view ---
  GLView* getOpenGLView();
  void setOpenGLView(GLView* view) { viewAttached_ = view != nullptr; }
  bool hasOpenGLView() const { return viewAttached_; }
  // The design size: every layout works in it.
  Size getWinSize() const;
  Size getVisibleSize() const { return getWinSize(); }
  Vec2 convertToGL(const Vec2& viewPoint) const;
  Vec2 convertToUI(const Vec2& glPoint) const;

  // --- scenes ---
  void runWithScene(Scene* scene);
  // Takes effect at the start of the next frame.
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return running_.get(); }
  Scene* getNextScene() const { return next_.get(); }
  bool isSendCleanupToScene() const { return true; }

  // --- frame loop ---
  void setClock(std::unique_ptr<Clock> clock);
  Clock* getClock() const { return clock_.get(); }
  // One frame with the clock's next delta (nothing happens while the animation is stopped).
  void mainLoop();
  // One frame of exactly dt seconds.
  void drawFrame(double dt);
  void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
  double getAnimationInterval() const { return animationInterval_; }
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  double getTotalTime() const { return totalTime_; }
  uint64_t getFrameCount() const { return frame_; }
  void purgeCachedData();

  // Whether frames draw the running scene (default on). A headless host that looks at the screen
  // only now and then switches it off for the frames nobody reads; everything else a frame does
  // (clock, scheduler, actions, what the game draws into render textures) goes on unchanged.
  void setDrawScene(bool on) { drawScene_ = on; }
  bool isDrawScene() const { return drawScene_; }
  // Whether the last frame that ran drew the scene onto the surface.
  bool lastFrameDrewScene() const { return lastFrameDrew_; }
  // Draws the running scene onto the surface now, without moving time (a host that needs the
  // current picture outside a frame: a recreated surface, a window's back buffer). False when
  // there is no renderer or no scene.
  bool drawScene();

  // Attaches the renderer frames draw through (null: none). It is handed the design size now and
  // whenever the view's changes, and is detached by itself when it is destroyed.
  void setRenderer(Renderer* renderer);
  Renderer* getRenderer() const { return renderer_; }
  // Called after the scene is drawn and before the pool drains (the runner reads pixels here).
  void setAfterDrawHook(std::function<void()> hook) { afterDraw_ = std::move(hook); }

  // Process-wide callbacks run in every frame after the actions and before drawing; they
  // outlive director instances. The audio engine advances its mix on the game clock through
  // one. Returns a handle for removeFrameListener().
  static int addFrameListener(std::function<void()> listener);
  static void removeFrameListener(int handle);
  // For EngineContext: the newest handle given so far, and removing every listener added after
  // `handle` (handles count up).
  static int lastFrameListener();
  static void removeFrameListenersAfter(int handle);

  Scheduler& getScheduler() { return scheduler_; }
  ActionManager& getActionManager() { return actionManager_; }

  // --- input (view coordinates) ---
  void handleTouchesBegin(const std::vector<std::pair<int, Vec2>>& touches);
  void handleTouchesMove(const std::vector<std::pair<int, Vec2>>& touches);
  void handleTouchesEnd(const std::vector<std::pair<int, Vec2>>& touches);
  void handleTouchesCancel(const std::vector<std::pair<int, Vec2>>& touches);
  void handleBackKey();
  static constexpr std::size_t kMaxActiveTouches = 32;
  // Touches down (pressed and not yet lifted or cancelled by the host).
  std::size_t activeTouchCount() const { return touches_.size(); }

 private:
  Director();
  ~Director();
  void setNextScene();
  // Cancels every touch still down (see the header comment); called as the scene changes.
  void cancelActiveTouches();
  // Makes room for a new press: forgets the oldest touch down and cancels it where it went.
  void dropOldestTouch();
  enum class Phase { Began, Moved, Ended, Cancelled };
  void dispatchTouches(Phase phase, const std::vector<std::pair<int, Vec2>>& touches);
  void collectTargets(Node* node, bool visibleChain, std::vector<Menu*>& menus, std::vector<Layer*>& layers);

  std::unique_ptr<GLView> view_;  // always set
  bool viewAttached_ = false;
  RefPtr<Scene> running_;
  RefPtr<Scene> next_;
  std::unique_ptr<Clock> clock_;
  Scheduler scheduler_;
  ActionManager actionManager_;
  Renderer* renderer_ = nullptr;
  std::function<void()> afterDraw_;
  double animationInterval_ = 1.0 / 60.0;
  double totalTime_ = 0;
  uint64_t frame_ = 0;
  bool animating_ = true;
  bool displayStats_ = false;
  bool drawScene_ = true;
  bool lastFrameDrew_ = false;
  bool sceneSwitched_ = false;  // in this frame: release unused textures once the pool drains

  struct ActiveTouch {
    RefPtr<Touch> touch;
    RefPtr<Menu> menu;                  // the menu that took it, if any
    std::vector<RefPtr<Layer>> layers;  // the layers it was delivered to, topmost first
    bool cancelled = false;             // its scene was replaced: later phases go nowhere
    uint64_t pressed = 0;               // press order, for dropping the oldest
  };
  std::map<int, ActiveTouch> touches_;
  uint64_t pressCount_ = 0;
};

}  // namespace vexel
