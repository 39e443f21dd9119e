#include "game/flow/Flow.h"

#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "game/app/RoundFadeTransition.h"
#include "game/app/globals.h"
#include "game/levels/dressup/P4_DressUp.h"
#include "game/levels/makeup/P3_MakeUp_View.h"
#include "game/levels/spa/Spa_View.h"
#include "game/screens/Character_Selection.h"
#include "game/screens/LevelSelection.h"
#include "game/screens/Main_Screen.h"
#include "game/screens/SplashActivity.h"

using vexel::Scene;

namespace flow {

namespace {

// One level: its name key, its scene and the fade when the previous button leads to it.
struct Level {
  const char* name;
  Scene* (*scene)();
  float backFade;
};
// In play order; row n - 1 is level n (RunningView n).
const Level kLevels[kLevelCount] = {
    {"Spa", &Spa_View::scene, 3.0f},
    {"Make Up", &P3_MakeUp_View::scene, kFade},
    {"Dress Up", &P4_DressUp::scene, kFade},
};

const Level* row(int level) { return level >= 1 && level <= kLevelCount ? &kLevels[level - 1] : nullptr; }

// The new scene is built first, then wrapped in the fade, as every switch of the game does.
void fadeTo(Scene* next, float duration) {
  vexel::Director::getInstance()->replaceScene(RoundFadeTransition::create(duration, next));
}

}  // namespace

const char* levelName(int level) {
  const Level* l = row(level);
  return l ? l->name : nullptr;
}

Scene* levelScene(int level) {
  const Level* l = row(level);
  return l ? l->scene() : nullptr;
}

bool toLevel(int level, float fade) {
  const Level* l = row(level);
  if (!l) return false;
  fadeTo(l->scene(), fade);
  return true;
}

bool hasNext(int level) { return level >= 1 && level < kLevelCount; }
bool hasPrev(int level) { return level > 1 && level <= kLevelCount; }

bool next() {
  ++RunningView;
  return hasPrev(RunningView) && toLevel(RunningView, kFade);
}

bool prev() {
  --RunningView;
  return hasNext(RunningView) && toLevel(RunningView, kLevels[RunningView - 1].backFade);
}

Scene* startScene() { return SplashActivity::scene(); }

void toLevelSelection() { fadeTo(LevelSelection::scene(), kFade); }

void toCharacterSelection() { fadeTo(Character_Selection::scene(), kFade); }

void toMainScreen(float fade) {
  if (fade > 0)
    fadeTo(Main_Screen::scene(), fade);
  else
    vexel::Director::getInstance()->replaceScene(Main_Screen::scene());
}

}  // namespace flow
