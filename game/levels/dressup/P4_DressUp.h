#pragma once
// The dress-up level: the chosen girl in the middle wearing the make-up chosen in the make-up
// level and the clothes chosen here; a column of nine category thumbnails on the left (three
// at a time, scrolled by two buttons); a side panel on the right with the items of the current
// category (three at a time, paged by two arrows); a "done" button that clears the dressing
// controls and brings out the level's own menu and share buttons.
//
// Where the work lives:
//   DressUpCategories  the nine categories as data (counts, worn places, shared globals)
//   DressUpMotion      the animations
//   P4_DressUp.cpp     building the scene, touchEnable, Menu, back key
//   DressUpTouch.cpp   taps (done, scroll, paging, category, item), ChangeTexture, the eyes
//   DressUpShare.cpp   the photo taken with the level's own share button
//
// Arrays indexed by category use 1..9 (0 unused); items run from 1, item 0 is "nothing worn".
// The choices live in selectedItam[1..9]; categories 3, 4 and 6 share theirs with def_dress,
// select_earRing and selectedHair (the make-up level's gown, earrings and hair).
//
// Input: every tap that changes something switches the layer's touches off for a moment
// (touchEnable brings them back); a tap in between is dropped. A button counts as unavailable
// when its opacity is exactly kUnavailableOpacity (game/app/Controls.h), and takes a press only
// at kAvailable.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/Controls.h"
#include "game/app/SceneLayer.h"
#include "game/levels/dressup/DressUpCategories.h"

class SettingPanel;

class P4_DressUp : public SceneLayer<P4_DressUp> {
 public:
  static constexpr uint8_t kAvailable = 255;

  ~P4_DressUp() override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  void keyBackClicked() override;

  // Touches and the back key on; after a photo (reenableMenus) also the menu and share
  // holders.
  void touchEnable();
  // Button callbacks (shown after "done").
  void Menu();
  void Share();
  // 0.5 s after an item was chosen: the girl wears it; the shared make-up globals follow.
  void ChangeTexture();
  void DoEyeRotation();
  void StopEyeRotation();

  // The panel's photo of this level leaves out the dressing controls.
  void photoHiddenControls(std::vector<vexel::Node*>& out) override;

  // The panel this level created, while it is still one of this layer's children.
  SettingPanel* settingPanel() const;

  // --- state (read by the tests) ---
  int reenableMenus = 0;
  vexel::Sprite* backgroundSprite = nullptr;
  unsigned char categoryVisited[dressup::kCategories + 1] = {};
  unsigned char categoryChanged[dressup::kCategories + 1] = {};
  int changedCount = 0;
  int panelPage = 0;
  vexel::Sprite* bodySprite = nullptr;
  int girlLips = 0;  // the chosen girl's everyday lips variant (girls::Girl::lips)
  vexel::Sprite* eyeWhiteSprite = nullptr;
  vexel::Sprite* eyeLashSprite = nullptr;
  vexel::Sprite* eyeBallSprite = nullptr;
  vexel::Point bodyTouchPoint;
  vexel::Sprite* eyeShadowSprite = nullptr;
  vexel::Sprite* lipsSprite = nullptr;
  vexel::Sprite* blushSprite = nullptr;
  vexel::Sprite* wornSprites[dressup::kCategories + 1] = {};
  vexel::Sprite* flySprites[dressup::kCategories + 1] = {};
  int itemCount[dressup::kCategories + 1] = {};
  vexel::Sprite* thumbUpButton = nullptr;
  vexel::Sprite* thumbDownButton = nullptr;
  vexel::Point slotPoints[10];
  vexel::Point thumbPoints[15];
  vexel::MenuItemImage* menuItem = nullptr;
  vexel::Menu* menuHolder = nullptr;
  vexel::MenuItemImage* shareItem = nullptr;
  vexel::Menu* shareHolder = nullptr;
  int thumbPage = 0;
  float buttonScale = 1.0f;
  float homeX = 0, homeY = 0;
  vexel::Sprite* thumbs[dressup::kCategories + 1] = {};
  vexel::Sprite* sidePanel = nullptr;
  vexel::Sprite* panelItems[dressup::kCategories + 1][15] = {};
  vexel::Sprite* panelUpArrow = nullptr;
  vexel::Sprite* panelDownArrow = nullptr;
  // The touch in the side panel's space; nothing while the panel is shrunk to nothing.
  std::optional<vexel::Point> panelTouchPoint;
  int currentCategory = 1;
  int complimentCounter = 0;
  vexel::Sprite* doneButton = nullptr;

  // Rest place of the eye lens in the body picture.
  static vexel::Vec2 eyeRest();
  // Where the side panel rests while the player dresses the girl.
  static vexel::Vec2 panelRest();

 protected:
  friend class SceneLayer<P4_DressUp>;
  P4_DressUp() = default;

 private:
  // Every picture init() loads, in that order; the face's six for the make-up choices.
  static std::vector<std::string> buildPictures();
  static std::vector<std::string> facePictures(int girlLips);
  // The item a category shows when the level starts (tied to a make-up choice, or its own).
  static int startItem(int category);
  void buildFace();
  void buildWornItems();
  void buildThumbnails();
  void buildSidePanel();

  // The taps, in the order they are tested; each returns true when it acted.
  bool tapDone();
  bool tapScrollUp();
  bool tapScrollDown();
  bool tapPanelUp();
  bool tapPanelDown();
  bool tapCategory();
  void tapItem();
  void putOn(int c, int j);

  void showThumb(int c);
  void hideThumb(int c);
  void showItem(int c, int j);
  void hideItem(int c, int j);
  // Touches off now, touchEnable after `delay` (a new call replaces a pending one).
  void touchesOffFor(float delay);
};
