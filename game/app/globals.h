#pragma once
// The game's shared state: plain globals that every screen reads and writes on the drawing
// thread, plus the layout factors derived from the design size.
//
// Two globals are written from the host's threads: the banner-space callback stores a new
// `ScalePixels` and then raises `IsScaleWithAnimation`. Both are atomics; the writer goes
// through publishBannerScale() (value first, then the flag with release ordering) and the
// drawing thread takes a pending value with takeBannerScale(), which clears the flag before it
// reads the value, so it never sees the flag without the new value and never loses a value
// that arrives while it applies the previous one. Plain reads and writes (`ScalePixels < 0`,
// `IsScaleWithAnimation = false`) still work as with plain variables.
//
// The layers the screens keep track of (popups, particle layers, panels) are weak handles:
// they read like plain pointers (`if (Setting) Setting->SettingShow();`, `Setting = panel;`)
// and read null as soon as their layer is destroyed, so none is ever left pointing at a freed
// layer, and none mistakes a later layer at the same address for its own.
//
// Nothing here is saved; the process-start values come back with resetAllGlobals() (tests).

#include <atomic>

#include "engine/base/geometry.h"
#include "engine/base/weak_ptr.h"

class LanguageSelection;
class ParticleSetup;
class SettingPanel;

// The design size, (768, 1024) from launch on; (0, 0) before launch.
extern vexel::Size My_ScreenSize;
// Percentage of the full height the screens use; the sign picks the edge that stays put
// (>= 0 top edge, < 0 bottom edge). 100 = unscaled.
extern std::atomic<float> ScalePixels;
// A new ScalePixels waits to be applied with an animation.
extern std::atomic<bool> IsScaleWithAnimation;

extern int LanguageID;
extern bool sound_flag_bg;
extern bool sound_flag;
extern int WhichCharacter;  // 1 Rachel, 2 Kaylee, 3 Kara, 4 Sarah
extern int RunningView;     // 1 spa, 2 make-up, 3 dress-up
extern bool isMainScreen;
extern bool isMultiLanguagePopupOpen;
extern int Menu_Open_Close;

// Make-up and dress-up choices (cleared by the main screen and the spa level).
extern int selectedItam[15];  // entries 1..14 used, entry 0 stays 0
extern int selectedHair;
extern int select_earRing;
extern int select_EyeBall;
extern int blush;
extern int lips;
extern int eye_lashes;
extern int eye_shadow;
extern int eyeBall;  // 1 at process start and after every reset
extern int isHair;
extern int def_dress;

// Layers the screens keep track of, owned by the node tree; empty once their layer is gone.
extern vexel::WeakPtr<LanguageSelection> character_select_multi;  // character selection's popup
extern vexel::WeakPtr<LanguageSelection> Level_multi;             // level selection's popup
extern vexel::WeakPtr<ParticleSetup> p3_particle;                 // make-up level
extern vexel::WeakPtr<ParticleSetup> P4_Parti;                    // dress-up level
extern vexel::WeakPtr<SettingPanel> Setting;                      // Spa level's panel
extern vexel::WeakPtr<SettingPanel> p3_setting;                   // make-up level's panel
extern vexel::WeakPtr<SettingPanel> P4_Setting;                   // dress-up level's panel
extern vexel::WeakPtr<ParticleSetup> mainParticle;                // main screen
extern vexel::WeakPtr<ParticleSetup> level_particle;              // level selection

// Clears the make-up and dress-up choices (entries 1..14 of selectedItam, selectedHair, blush,
// lips, eye_lashes, eye_shadow, select_earRing, select_EyeBall, isHair, def_dress = 0;
// eyeBall = 1), as the main screen and the spa level do when they start.
void resetChoiceGlobals();
// Every global back to its process-start value (tests).
void resetAllGlobals();

// Host side: publish a new banner scale (any thread).
void publishBannerScale(float scalePixels);
// Drawing thread: if a banner scale is pending, clear the flag, store the value in *value and
// return true.
bool takeBannerScale(float* value);

// Layout factors: POSX = W/768 when W < H, else W/1024; POSY = H/768 when W > H, else H/1024;
// M = (POSX + POSY) / 2, with (W, H) = My_ScreenSize. With the fixed design size all three are
// 1 (tests that skip the launch set My_ScreenSize themselves).
inline float layoutPosX(vexel::Size s) { return s.width < s.height ? s.width / 768.0f : s.width / 1024.0f; }
inline float layoutPosY(vexel::Size s) { return s.width > s.height ? s.height / 768.0f : s.height / 1024.0f; }
inline float POSX() { return layoutPosX(My_ScreenSize); }
inline float POSY() { return layoutPosY(My_ScreenSize); }
inline float M() { return (POSX() + POSY()) / 2.0f; }
// The design point (POSX*x, POSY*y).
inline vexel::Vec2 designPoint(float x, float y) { return vexel::Vec2(POSX() * x, POSY() * y); }
