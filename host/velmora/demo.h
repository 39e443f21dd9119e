#pragma once
// The engine demo: what the runner plays when the build has no game library. One scene with
// generated pictures (no asset files needed), sprites running actions, a menu button, a layer
// that follows the finger and answers the back key, so every script command has something
// to act on and the trace shows it.

#include <string>

#include "engine/director/application.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "host/velmora/player.h"

namespace velmora {

class EngineDemo : public vexel::Layer {
 public:
  static EngineDemo* create();
  static vexel::Scene* scene();
  bool init() override;
  ~EngineDemo() override;

  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  void keyBackClicked() override;

  // Squeezes the layer to `percent` of the height, keeping the top edge (>= 0) or the bottom
  // edge (< 0), as a game leaves room for a banner.
  void setBannerSpace(float percent);
  void buttonPressed();
  int presses() const { return presses_; }

 private:
  EngineDemo() = default;
  void burst(const vexel::Vec2& at);
  vexel::Sprite* finger_ = nullptr;
  int presses_ = 0;
};

class DemoApplication : public vexel::Application {
 public:
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
};

class DemoHost : public HostSide {
 public:
  ~DemoHost() override;
  void start(int width, int height) override;
  void surfaceLost() override;
  void banner(const std::string& text) override;
  void adReady() override;
  void adShown() override;
  void shareDone() override;

 private:
  DemoApplication* app_ = nullptr;
};

// The running demo layer, or null.
EngineDemo* runningDemo();

// The script the runner plays with --headless and no --script when there is no game.
extern const char* const kDemoScript;

}  // namespace velmora
