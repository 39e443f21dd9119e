#pragma once
// The language popup: eleven language buttons, a close button and a full-screen background
// button, each in a one-item menu of its own. The background button takes every touch that
// misses the other buttons, so nothing reaches the screen below while the popup is open.
//
// A language button stores the choice ("IsLocalAppLanguage" = true, "MyMultiLanguageID" = id,
// each flushed), moves the popup out of view, tells the Java side and 0.2 s later replaces the
// running scene with a new main screen, whichever screen opened the popup. The close button
// removes the popup and leaves the screen below as it was. The popup has no back key of its
// own: the opening screen's back key removes it.

#include "engine/base/geometry.h"
#include "game/app/SceneLayer.h"

namespace vexel {
class Menu;
class MenuItemImage;
class Ref;
}  // namespace vexel

class LanguageSelection : public SceneLayer<LanguageSelection> {
 public:
  static constexpr int kLanguageCount = 11;
  static constexpr int kBackgroundTag = 1000;
  static constexpr int kCloseTag = 1001;

  // Language id of the button with tag `tag` (0..10), or -1.
  static int languageIdForTag(int tag);
  // Where the menu of language button `tag` sits (design coordinates).
  static vexel::Vec2 languagePositionForTag(int tag);

  ~LanguageSelection() override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;

  // The action of every button of the popup.
  void Button_TouchMethod(vexel::Ref* item);
  // Replaces the running scene with a new main screen, without a transition.
  void navigate();

  vexel::MenuItemImage* languageButton(int tag) const;
  vexel::MenuItemImage* closeButton() const { return closeItem; }
  vexel::MenuItemImage* backgroundButton() const { return backgroundItem; }

 protected:
  friend class SceneLayer<LanguageSelection>;
  LanguageSelection() = default;

 private:
  void storeTouch(const vexel::TouchList& touches);

  vexel::Size winSize;
  float posX = 1, posY = 1;
  vexel::MenuItemImage* backgroundItem = nullptr;
  vexel::Menu* backgroundMenu = nullptr;
  vexel::MenuItemImage* closeItem = nullptr;
  vexel::Menu* closeMenu = nullptr;
  vexel::MenuItemImage* languageItems[20] = {};
  vexel::Menu* languageMenus[20] = {};
};
