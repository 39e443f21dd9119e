/*
 * Defines the shared variables with their process-start values, two resets and the hand-over of a
 * banner scale between threads. The narrow reset covers the make-up and dress-up choices; the full
 * one calls it and adds the rest, so its assignments must mirror the initialisers here. The
 * hand-over has a single slot: of several scales published between two takes, only the last is
 * applied.
 */
#include "game/app/globals.h"

#include <algorithm>

#include "game/app/ParticleSetup.h"

vexel::Size My_ScreenSize(0, 0);
std::atomic<float> ScalePixels(100.0f);
std::atomic<bool> IsScaleWithAnimation(false);

int LanguageID = 10;
bool sound_flag_bg = true;
bool sound_flag = true;
int WhichCharacter = 0;
int RunningView = 0;
bool isMainScreen = false;
bool isMultiLanguagePopupOpen = false;
int Menu_Open_Close = 0;

int selectedItam[15] = {0};
int selectedHair = 0;
int select_earRing = 0;
int select_EyeBall = 0;
int blush = 0;
int lips = 0;
int eye_lashes = 0;
int eye_shadow = 0;
int eyeBall = 1;
int isHair = 0;
int def_dress = 0;

vexel::WeakPtr<LanguageSelection> character_select_multi;
vexel::WeakPtr<LanguageSelection> Level_multi;
vexel::WeakPtr<ParticleSetup> p3_particle;
vexel::WeakPtr<ParticleSetup> P4_Parti;
vexel::WeakPtr<SettingPanel> Setting;
vexel::WeakPtr<SettingPanel> p3_setting;
vexel::WeakPtr<SettingPanel> P4_Setting;
vexel::WeakPtr<ParticleSetup> mainParticle;
vexel::WeakPtr<ParticleSetup> level_particle;

void resetChoiceGlobals() {
  // Starts at 1, so entry 0 is left alone; the full reset clears it with std::fill.
  for (int i = 1; i <= 14; ++i) selectedItam[i] = 0;
  selectedHair = 0;
  blush = 0;
  lips = 0;
  eye_lashes = 0;
  eye_shadow = 0;
  select_earRing = 0;
  select_EyeBall = 0;
  isHair = 0;
  def_dress = 0;
  eyeBall = 1;
}

void resetAllGlobals() {
  My_ScreenSize = vexel::Size(0, 0);
  ScalePixels.store(100.0f);
  IsScaleWithAnimation.store(false);
  LanguageID = 10;
  sound_flag_bg = true;
  sound_flag = true;
  WhichCharacter = 0;
  RunningView = 0;
  isMainScreen = false;
  isMultiLanguagePopupOpen = false;
  Menu_Open_Close = 0;
  std::fill(std::begin(selectedItam), std::end(selectedItam), 0);
  resetChoiceGlobals();
  character_select_multi = nullptr;
  Level_multi = nullptr;
  p3_particle = nullptr;
  P4_Parti = nullptr;
  Setting = nullptr;
  p3_setting = nullptr;
  P4_Setting = nullptr;
  mainParticle = nullptr;
  level_particle = nullptr;
}

void publishBannerScale(float scalePixels) {
  // With the flag raised first, a reader could clear it and pick up the old percentage, and the
  // new one would stay unapplied.
  ScalePixels.store(scalePixels, std::memory_order_release);
  IsScaleWithAnimation.store(true, std::memory_order_release);
}

bool takeBannerScale(float* value) {
  // Clear the flag before reading the value: a value published meanwhile raises the flag
  // again and is applied on the next frame instead of being lost.
  if (!IsScaleWithAnimation.exchange(false, std::memory_order_acq_rel)) return false;
  // A null pointer still uses up the pending scale. If a publish lands just before this load, the
  // next call can return the same value again.
  if (value) *value = ScalePixels.load(std::memory_order_acquire);
  return true;
}
