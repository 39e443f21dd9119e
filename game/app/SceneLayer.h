#pragma once
// The pattern every screen, popup and panel of the game follows, written once.
//
// GameLayer (non-template) holds what all of them share:
//   - `touchPoint`: the last touch converted into this layer's node space (updateTouchPoint);
//     while the layer is shrunk to nothing (scale 0 on an axis) no touch lands in it, and
//     touchPoint keeps the last touch that did;
//   - the banner space: ScaleMyView() (every frame; animates a pending ScalePixels over 0.5 s)
//     and ScaleMyView_Init() (applies the current ScalePixels at once). A negative ScalePixels
//     keeps the bottom edge (anchor (0.5, 0)), otherwise the top edge (anchor (0.5, 1)); the
//     layer's scale-y becomes |ScalePixels| / 100, never negative; a new squeeze replaces
//     one still running;
//   - input switching: setInputEnabled(), and enableInputAfter(delay) for the delayed
//     enabling of touches and the back key that every screen does after building.
//
// SceneLayer<T> adds the factories: T::create() (null when T::init() fails, otherwise
// autoreleased) and T::scene() (a new scene holding a new T). T's default constructor must be
// reachable from SceneLayer<T> (public, or `friend class SceneLayer<T>;`).
//
//   class Main_Screen : public SceneLayer<Main_Screen> {
//    public:
//     bool init() override;            // calls GameLayer::init() first
//     void onTouchesBegan(const vexel::TouchList& t, vexel::Event* e) override {
//       if (!updateTouchPoint(t)) return;
//       ...
//     }
//   };
//   vexel::Scene* next = Character_Selection::scene();   // a new scene holding a new T
//
// The game's scene switches themselves are in game/flow/Flow.h (flow::toCharacterSelection()).

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/layer.h"
#include "engine/scene/touch.h"

class GameLayer : public vexel::Layer {
 public:
  bool init() override;

  // Banner space (see above). Both clear IsScaleWithAnimation.
  void ScaleMyView();
  void ScaleMyView_Init();
  // Schedules ScaleMyView() every frame (key "ScaleMyView").
  void scheduleScaleMyView();

  // Touches and the back key on or off together.
  void setInputEnabled(bool on);
  // Once, after `delay` seconds: enable touches and the back key, then run `then` (if any).
  // Scheduled under `key`, so a screen can cancel or re-arm it.
  void enableInputAfter(float delay, std::function<void()> then = nullptr, const std::string& key = "SetTouchOn");

  // Converts one touch of the set (the first) from view coordinates through the director's
  // GL conversion into this layer's node space and stores it in touchPoint. False, with
  // touchPoint unchanged, when there is no touch or the layer is shrunk to nothing: a handler
  // that hit-tests touchPoint then has nothing to test.
  bool updateTouchPoint(const vexel::TouchList& touches);
  const vexel::Point& getTouchPoint() const { return touchPoint; }

  // The debug line several screens write from their touch handlers:
  // "ccp(POSX*%2.0f,POSY*%2.0f)" (with `semicolon`, the main screen's form ending in ';').
  void logTouchPoint(bool semicolon = false) const;

  // The layer's own controls that a photo of it leaves out: the photo makes them invisible
  // while it draws and visible again afterwards. None unless the layer says so.
  virtual void photoHiddenControls(std::vector<vexel::Node*>& out) { (void)out; }

 protected:
  GameLayer() = default;

  vexel::Point touchPoint;
};

// Converts a touch (view coordinates) into `node`'s space the way every screen does; nothing
// while `node` (or one of its ancestors) is shrunk to nothing, as no touch lands inside it.
std::optional<vexel::Point> touchToNodeSpace(const vexel::Node* node, const vexel::Touch* touch);

// `Base` is GameLayer or a shared layer class derived from it.
template <class T, class Base = GameLayer>
class SceneLayer : public Base {
 public:
  static T* create() {
    T* layer = new (std::nothrow) T();
    if (!layer) return nullptr;
    if (!layer->init()) {
      delete layer;
      return nullptr;
    }
    layer->autorelease();
    return layer;
  }

  static vexel::Scene* scene() {
    vexel::Scene* s = vexel::Scene::create();
    if (T* layer = create()) s->addChild(layer);
    return s;
  }

 protected:
  SceneLayer() = default;
};
