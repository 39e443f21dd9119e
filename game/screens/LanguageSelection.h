#pragma once
// The language popup: eleven language buttons, a close button and a full-screen background
// button, each in a one-item menu of its own. The background button takes every touch that
// misses the other buttons, so nothing reaches the screen below while the popup is open.
//
// A language button stores the choice (storekeys::kIsLocalLanguage = true, kLanguageId = id,
// each flushed), moves the popup out of view, tells the Java side and 0.2 s later replaces the
// running scene with a new main screen, whichever screen opened the popup. The close button
// removes the popup and leaves the screen below as it was. The popup has no back key of its
// own: the opening screen's back key removes it.
//
// Character selection and level selection open and close it the same way, with openOver()
// from their language button and closeOnBack() first thing in their back key, each keeping
// its popup in its own global (character_select_multi, Level_multi). The main screen places
// and closes its popup differently and does that itself.

#include "engine/base/geometry.h"
#include "engine/base/weak_ptr.h"
#include "game/app/SceneLayer.h"

namespace vexel {
class Menu;
class MenuItemImage;
class Node;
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

  // The language button `button` of `screen` was tapped: a new popup goes over the screen
  // (z-order 100) and into `slot`, the button bounces, the click sounds.
  static void openOver(vexel::Node* screen, vexel::MenuItemImage* button, vexel::WeakPtr<LanguageSelection>& slot);
  // The back key of `screen`: while a popup is open, the popup in `slot` leaves the screen,
  // `slot` empties, the promotion "more" button comes back and the key is used up (true).
  // With no popup open nothing happens (false) and the screen handles the key.
  static bool closeOnBack(vexel::Node* screen, vexel::WeakPtr<LanguageSelection>& slot);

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
