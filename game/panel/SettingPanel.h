#pragma once

#include <string>
#include <vector>
// The control panel every level shows in its top-left corner: a gear that opens a row of
// menu, music, voice and share buttons, plus next-level (top right) and previous-level (below
// the gear) buttons. A level creates it in its init with SettingPanel::create(), adds it with
// z-order 100 and keeps it in its global (Setting, p3_setting, P4_Setting; each reads empty
// once its panel is destroyed). Next and previous step through the levels with flow::next()
// and flow::prev() (game/flow/Flow.h); the menu button goes to flow::toLevelSelection(). The
// panel reaches its level through its parent (a GameLayer): back key, touches, scheduled
// callbacks, and the level's controls a photo leaves out (GameLayer::photoHiddenControls).

#include "engine/scene/menu.h"
#include "game/app/SceneLayer.h"

class SettingPanel : public SceneLayer<SettingPanel> {
 public:
  ~SettingPanel() override;
  bool init() override;
  // The pictures init() loads, in that order (with the sound switches as they are now): the
  // screens that hold a panel prefetch them with their own.
  static std::vector<std::string> pictures();
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;

  // Services for the levels.
  void SettingHide();  // all seven items invisible (the Spa while a tool is held)
  void SettingShow();
  void level_finish_action();  // the next button pulses for the rest of the level
  void DressupDone();          // collapse for the finished dress-up

  // Button callbacks.
  void Setting(vexel::Ref* sender);
  void Menu(vexel::Ref* sender);
  void Sound_bg(vexel::Ref* sender);
  void Sound(vexel::Ref* sender);
  void Share(vexel::Ref* sender);
  void Next(vexel::Ref* sender);
  void Prev(vexel::Ref* sender);

  // Scheduled operations.
  void Reset_Touch(float dt);
  void fun_settingTouchOn(float dt);
  void fun_settingTouchOff(float dt);

  int buttonBusy = 0;
  float buttonScale = 1.0f;
  float homeX = 55, homeY = 969;
  vexel::MenuItemImage* settingItem = nullptr;
  vexel::Menu* settingHolder = nullptr;
  vexel::MenuItemImage* menuItem = nullptr;
  vexel::Menu* menuHolder = nullptr;
  vexel::MenuItemImage* nextItem = nullptr;
  vexel::Menu* nextHolder = nullptr;
  vexel::MenuItemImage* prevItem = nullptr;
  vexel::Menu* prevHolder = nullptr;
  vexel::MenuItemImage* vocalItem = nullptr;
  vexel::Menu* vocalHolder = nullptr;
  vexel::MenuItemImage* soundItem = nullptr;
  vexel::Menu* soundHolder = nullptr;
  vexel::MenuItemImage* shareItem = nullptr;
  vexel::Menu* shareHolder = nullptr;

 protected:
  friend class SceneLayer<SettingPanel>;
  SettingPanel() = default;

 private:
  // The level the panel sits in (its parent), or null (logged) when the parent is no level.
  GameLayer* level() const;
  void setLevelKeypad(bool on);
  void setLevelTouches(bool on);
  void stopLevelCallbacks();
  // The busy guard: false when an action is still running; otherwise marks the panel busy
  // and schedules Reset_Touch after 1.5 s.
  bool takeBusy();
  // Whether a row holder stands exactly on the x its opening move ends at.
  bool isOpen(const vexel::Menu* holder) const;
  // The finished dress-up state (gear dimmed by DressupDone).
  bool isCollapsed() const;
  void pressBounce(vexel::MenuItemImage* item);
  void setRowTouches(bool on);
};
