#pragma once
// The game's scene flow in one place: which scene comes after which, how the switch looks,
// and the one table of levels.
//
//   SplashActivity -> Main_Screen <-> Character_Selection <-> LevelSelection <-> a level
//   levels, in play order (RunningView): 1 Spa (Spa_View), 2 Make Up (P3_MakeUp_View),
//                                        3 Dress Up (P4_DressUp)
//
// Every scene switch of the game is one of the calls below, so screens, the setting panel and
// the levels include this header instead of each other's; Flow.cpp is the only file outside a
// level's own folder that includes a level's header.
//
// Adding a level: give it a folder under game/levels/ with a SceneLayer class, add its row to
// kLevels in Flow.cpp (name key, scene factory, fade when the previous button leads to it)
// and raise kLevelCount; level selection then shows one more picture
// ("LevelScreenChr_<girl>_<level>.png", placed by its layout table) and the panel's next and
// previous buttons step through it. Adding a screen: a SceneLayer class under game/screens/
// and a to...() call here that the screens leading to it use.

namespace vexel {
class Scene;
}

namespace flow {

// Number of levels; RunningView holds 1..kLevelCount while a level runs.
constexpr int kLevelCount = 3;
// The round fade most switches use (seconds).
constexpr float kFade = 1.5f;

// The name key of level `level` ("Spa", "Make Up", "Dress Up"; look it up with
// OrvMultiLanguageString), or null for a number outside 1..kLevelCount.
const char* levelName(int level);
// A new scene holding level `level`, or null for a number outside 1..kLevelCount.
vexel::Scene* levelScene(int level);

// Replaces the running scene with level `level` in the round fade of `fade` seconds. Returns
// false, and nothing happens, for a number outside 1..kLevelCount.
bool toLevel(int level, float fade = kFade);
// The panel's next button: RunningView moves one level on and, when that is a level after the
// first, the level comes in (1.5 s fade). Returns whether a level was started.
bool next();
// The panel's previous button: RunningView moves one level back and, when that is a level
// before the last, the level comes in with that level's own back fade (3.0 s for the Spa,
// otherwise 1.5 s). Returns whether a level was started.
bool prev();
// Whether level `level` has a level after / before it (the panel dims the other buttons).
bool hasNext(int level);
bool hasPrev(int level);

// The first scene the application runs (the splash).
vexel::Scene* startScene();
// Menu screens, each in the round fade of kFade seconds.
void toLevelSelection();
void toCharacterSelection();
// The main screen in the round fade of `fade` seconds, or at once when `fade` is 0 (the
// splash and the language popup switch without a transition).
void toMainScreen(float fade = kFade);

}  // namespace flow
