#pragma once
// Stand-ins for the three levels until they are built: each is an empty scene layer of the
// level's class that does the level's common start-up (home-screen state, screen hit,
// background, banner space, delayed input) and whose back key returns to level selection.
// The Spa clears the make-up and dress-up choices as the real level does; the make-up and
// dress-up levels record themselves in RunningView.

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

class Spa_View : public PlaceholderLevel<Spa_View> {
 public:
  static const PlaceholderLevelSpec kSpec;
};

class P3_MakeUp_View : public PlaceholderLevel<P3_MakeUp_View> {
 public:
  static const PlaceholderLevelSpec kSpec;
};

class P4_DressUp : public PlaceholderLevel<P4_DressUp> {
 public:
  static const PlaceholderLevelSpec kSpec;
};
