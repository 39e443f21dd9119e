#pragma once
// Stand-in for a level that is not built yet: an empty scene layer of the level's class that
// does the level's common start-up (home-screen state, screen hit, background, banner space,
// delayed input) and whose back key returns to level selection. The Spa clears the make-up and
// dress-up choices as the real level does; the make-up and dress-up levels record themselves
// in RunningView. Each level's own header (levels/spa, levels/makeup, levels/dressup) declares
// its class; a finished level stops deriving from this.

#include "game/app/SceneLayer.h"

struct PlaceholderLevelSpec {
  const char* screenName;  // analytics screen name
  const char* background;
  float touchDelay;  // seconds until touches come on
  float keyDelay;    // seconds until the back key comes on
  int runningView;   // written to RunningView at start (0 = left alone)
  bool resetChoices;
};

// The shared behaviour; `spec` comes from the concrete level.
class PlaceholderLevelBase : public GameLayer {
 public:
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  // Back key off, effects stopped, level selection through the round fade (1.5 s).
  void keyBackClicked() override;

 protected:
  bool initLevel(const PlaceholderLevelSpec& spec);
};

template <class T>
class PlaceholderLevel : public SceneLayer<T, PlaceholderLevelBase> {
 public:
  bool init() override { return this->initLevel(T::kSpec); }
};
