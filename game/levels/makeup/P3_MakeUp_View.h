#pragma once
// The make-up level: the chosen girl as a stack of face sprites in `characterLayer`, seven
// make-up categories (hair, eye lens, lipstick, eyelash, eye shadow, earrings, blush) picked
// with the buttons of a three-page bottom panel, and one item panel per category at the right.
// Touching an item flies a copy of it onto the girl and puts it on; touching it again takes it
// off. The choices go to the globals the dress-up level reads (game/app/globals.h).
//
// The categories differ only in data: MakeUpCategories.h holds one row per category (tag base,
// item pictures, face pictures, voice line, sounds, which fields and globals it uses). The
// work is split over the folder:
//   P3_MakeUp_View.cpp   building the scene, the timers started there, the back key;
//   MakeUpPanels.cpp     category buttons, item panels, panel arrows, category pages;
//   MakeUpTouches.cpp    the touch handlers, putting items on and off, change_Texture;
//   MakeUpVoice.cpp      opening line, category voice lock, compliments;
//   MakeUpLayout.h       slots, delays and the small sprite helpers the files share.
//
// Timeline of a visit: 0 s built (hair current, input off; the menus react at once), 1.0 s the
// hair panel slides in (rests at (10, 1) from 1.8 s), 1.1 s the opening line, 2.0 s touches
// and the back key on.

#include <vector>

#include "engine/base/geometry.h"
#include "game/app/SceneLayer.h"
#include "game/levels/makeup/MakeUpCategories.h"

namespace vexel {
class Layer;
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace vexel

class P3_MakeUp_View : public SceneLayer<P3_MakeUp_View> {
 public:
  using ItemPanel = makeup::ItemPanel;

  ~P3_MakeUp_View() override;
  bool init() override;
  void onTouchesBegan(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesMoved(const vexel::TouchList& touches, vexel::Event* event) override;
  void onTouchesEnded(const vexel::TouchList& touches, vexel::Event* event) override;
  void keyBackClicked() override;

  // Timer callbacks.
  void touch_Enable();      // touches and the back key on
  void Select_Item_true();  // category buttons react again after a category page change
  void vocal_true();        // a category voice line may play again
  void mainSound();         // the opening line
  void appreciation();      // sparkle and a random compliment
  void change_Texture();    // the girl's face shows the item put on 0.5 s before

  // Category buttons.
  void selectHair();
  void selectEyeBall();
  void selectLipstick();
  void selectEyeLash();
  void selectEyeShadow();
  void selectEyeBrow();  // the earrings
  void selectBlush();
  // Pages of category buttons.
  void Next();
  void Previous();
  // Panel arrows (each reads the tag of the pressed arrow).
  void blushAction(vexel::Ref* sender);
  void eyeBallAction(vexel::Ref* sender);
  void eyeShadowAction(vexel::Ref* sender);
  void eyeBrowAction(vexel::Ref* sender);
  void eyeLashAction(vexel::Ref* sender);
  void hairAction(vexel::Ref* sender);
  void lipsAction(vexel::Ref* sender);

  // The bottom panel, the category page arrows, the seven item panels and the three pages of
  // category buttons stay out of a photo of the level.
  void photoHiddenControls(std::vector<vexel::Node*>& out) override;

  // The current category: the one whose flag is 1 (the global isHair for the hair), None when
  // no flag is set.
  makeup::Category currentCategory() const;
  ItemPanel& panelOf(makeup::Category c) { return this->*makeup::spec(c).panel; }
  const ItemPanel& panelOf(makeup::Category c) const { return this->*makeup::spec(c).panel; }

  // Fields, in the order the level's data lists them. All node pointers are non-owning.
  vexel::Sprite* backgroundSprite = nullptr;
  vexel::Sprite* bottomPanel = nullptr;
  vexel::Sprite* clothSprite = nullptr;
  vexel::Sprite* eyeShadowFly = nullptr;
  vexel::Sprite* hairFly = nullptr;
  vexel::Sprite* eyeballFly = nullptr;
  vexel::Sprite* lipsFly = nullptr;
  vexel::Sprite* eyeLashFly = nullptr;
  vexel::Sprite* earRingFly = nullptr;
  vexel::Sprite* blushFly = nullptr;
  bool vocalBusy = false;
  vexel::Point touchWorldPoint;
  vexel::MenuItemImage* categoryNextItem = nullptr;
  vexel::MenuItemImage* categoryPrevItem = nullptr;
  vexel::Menu* categoryNextMenu = nullptr;
  vexel::Menu* categoryPrevMenu = nullptr;
  bool categoriesEnabled = false;
  vexel::Point panelSlots4[6];
  vexel::Point panelSlots3[5];
  int categoryPage = 0;
  int isBlush = 0, isEyeBall = 0, isEyeLash = 0, isEarRing = 0, isEyeShadow = 0, isLips = 0;
  int eyeBallDone = 0, eyeLashDone = 0, eyeShadowDone = 0, earRingDone = 0, lipsDone = 0, blushDone = 0, hairDone = 0;
  bool allDoneCelebrated = false;
  int eyeBallOn = 0, eyeLashOn = 0, eyeShadowOn = 0, earRingOn = 0, lipsOn = 0, blushOn = 0, hairOn = 0;
  int blushTag = 0, blushPrevTag = 0;
  int eyeBallTag = 0, eyeBallPrevTag = 0;
  int eyeLashTag = 0, eyeLashPrevTag = 0;
  int eyeBrowTag = 0, eyeBrowPrevTag = 0;
  int eyeShadowTag = 0, eyeShadowPrevTag = 0;
  int hairTag = 0, hairPrevTag = 0;
  int lipsTag = 0, lipsPrevTag = 0;
  int countUp = 1;
  vexel::Point eyeballRest;
  vexel::Layer* characterLayer = nullptr;
  vexel::Layer* categoryPages[3] = {};
  vexel::Sprite* bodySprite = nullptr;
  int girlLips = 0;  // the chosen girl's everyday lips variant (girls::Girl::lips)
  vexel::Sprite* hairSprite = nullptr;
  vexel::Sprite* blushSprite = nullptr;
  vexel::Sprite* eyeballSprite = nullptr;
  vexel::Sprite* eyeLashSprite = nullptr;
  vexel::Sprite* eyeShadowSprite = nullptr;
  vexel::Sprite* earRingSprite = nullptr;
  vexel::Sprite* lipsSprite = nullptr;
  vexel::Sprite* eyeWhiteSprite = nullptr;
  vexel::MenuItemImage* blusherButton = nullptr;
  vexel::MenuItemImage* combButton = nullptr;
  vexel::MenuItemImage* eyeButton = nullptr;
  vexel::MenuItemImage* eyelashButton = nullptr;
  vexel::MenuItemImage* eyeshadowButton = nullptr;
  vexel::MenuItemImage* lipsButton = nullptr;
  vexel::MenuItemImage* earRingsButton = nullptr;
  vexel::Menu* blusherMenu = nullptr;
  vexel::Menu* combMenu = nullptr;
  vexel::Menu* eyeMenu = nullptr;
  vexel::Menu* eyelashMenu = nullptr;
  vexel::Menu* eyeshadowMenu = nullptr;
  vexel::Menu* lipsMenu = nullptr;
  vexel::Menu* earRingsMenu = nullptr;
  ItemPanel blushPanel, eyeBallPanel, eyeShadowPanel, earRingPanel, eyeLashPanel, hairPanel, lipsPanel;

  // The item put on whose face picture change_Texture shows (category and item number kept
  // from the touch, so opening another category during the flight cannot redirect it).
  makeup::Category pendingCategory = makeup::Category::None;
  int pendingItem = 0;
  // level_finish_action has been asked of the setting panel during this visit.
  bool finishActionSent = false;

 protected:
  friend class SceneLayer<P3_MakeUp_View>;
  P3_MakeUp_View() = default;

 private:
  void buildCharacter();
  void buildCategoryPages();
  void buildPanel(makeup::Category c);
  // What init() loads, in that order: the girl's pictures for the stored choices (each choice
  // read with the given rule: storedChoice, which logs a value out of range, or its quiet
  // twin), and the category pages' and panels' pictures from the category table.
  struct Look;
  // The category buttons in the order of the bottom panel's pages: hair, eye lens, lipstick;
  // eyelash, eye shadow, earrings; blush.
  static constexpr makeup::Category kButtonOrder[] = {
      makeup::Category::Hair,      makeup::Category::EyeBall, makeup::Category::Lips, makeup::Category::EyeLash,
      makeup::Category::EyeShadow, makeup::Category::EarRing, makeup::Category::Blush};
  static Look lookFor(int (*choice)(makeup::Category, int, const char*));
  static std::vector<std::string> buildPictures();
  void selectCategory(makeup::Category c);
  void panelArrow(makeup::Category c, vexel::Ref* sender);
  void placeItem(makeup::Category c, int n, int slot);
  void showFirstPage(makeup::Category c);
  void touchItem(makeup::Category c, int n, vexel::Sprite* item);
  void putOn(makeup::Category c, int n);
  void takeOff(makeup::Category c);
  void celebrateIfAllDone();
  bool allDone() const;
};
