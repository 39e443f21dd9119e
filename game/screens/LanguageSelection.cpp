/*
 * Puts up a grid of language buttons over a screen and turns a tap into a new language setting.
 * init() builds the buttons from one table and tags each with its row; all of them call
 * Button_TouchMethod(), which reads the tag to tell closing, choosing and the inert background
 * apart. The global isMultiLanguagePopupOpen goes true in init() and is what closeOnBack() goes
 * by. A choice reaches LanguageID and the user defaults before the main screen is built anew,
 * since that screen picks its title by LanguageID.
 */
#include "game/screens/LanguageSelection.h"

#include <cstdio>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/store/user_default.h"
#include "engine/texture/texture.h"
#include "game/app/Controls.h"
#include "game/app/StoreKeys.h"
#include "game/app/globals.h"
#include "game/bridge/demoClass.h"
#include "game/flow/Flow.h"
#include "game/screens/ScreenCommon.h"

using namespace vexel;

namespace {

constexpr const char* kBackground = "Complete_PopupBg.png";
constexpr const char* kBox = "PopUp_Box.png";
constexpr const char* kClose = "PopUp_Close.png";

// The longest int still fits: Language_-2147483648.png is 24 characters plus the terminator,
// against 32.
std::string languagePicture(int tag) {
  char picture[32];
  std::snprintf(picture, sizeof picture, "Language_%d.png", tag);
  return picture;
}

struct LanguageButton {
  int languageId;
  Vec2 position;
};
// Indexed by the button's tag; the picture is "Language_<tag>.png".
constexpr LanguageButton kLanguageButtons[LanguageSelection::kLanguageCount] = {
    {54, {180, 740}}, {19, {380, 740}}, {10, {580, 740}},  // Chinese (simplified), French, German
    {15, {180, 570}}, {41, {380, 570}}, {29, {580, 570}},  // Spanish, Russian, Korean
    {26, {180, 400}}, {34, {380, 400}}, {2, {580, 400}},   // Japanese, Dutch, Arabic
    {21, {180, 240}}, {13, {380, 240}},                    // Hindi, English
};

// Far outside any window, so the popup is no longer seen while the new main screen comes.
const Vec2 kOutOfView(564654592.0f, 56456456.0f);

}  // namespace

int LanguageSelection::languageIdForTag(int tag) {
  // Tag 4 gives 41, while the tags 1000 and 1001 fall outside 0..10 and give -1, which
  // Button_TouchMethod() takes as no language.
  return tag >= 0 && tag < kLanguageCount ? kLanguageButtons[tag].languageId : -1;
}

Vec2 LanguageSelection::languagePositionForTag(int tag) {
  return tag >= 0 && tag < kLanguageCount ? kLanguageButtons[tag].position : Vec2();
}

void LanguageSelection::openOver(Node* screen, MenuItemImage* button, WeakPtr<LanguageSelection>& slot) {
  // The slot is weak, so the screen's child list is what keeps the popup alive. If the slot is
  // empty after create(), nothing is added, but the bounce and click still run.
  slot = create();
  if (slot) screen->addChild(slot, 100);
  button->runAction(screens::pressBounce(M() * 1.1f, M()));
  AudioEngine::getInstance()->playEffect("Other button.mp3");
}

bool LanguageSelection::closeOnBack(Node* screen, WeakPtr<LanguageSelection>& slot) {
  // The flag decides, not the slot: the close button clears the flag, so the next back key gets
  // false here and goes to the screen.
  if (!isMultiLanguagePopupOpen) return false;
  isMultiLanguagePopupOpen = false;
  screen->removeChild(slot, true);  // nothing when the popup has gone already
  slot = nullptr;
  demoClass::OrvPromotion_ShowMoreButton();
  return true;
}

LanguageSelection::~LanguageSelection() = default;

bool LanguageSelection::init() {
  if (!GameLayer::init()) return false;

  isMultiLanguagePopupOpen = true;
  demoClass::OrvPromotion_HideMoreButton();
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);
  setTouchEnabled(true);

  winSize = Director::getInstance()->getWinSize();
  posX = layoutPosX(winSize);
  posY = layoutPosY(winSize);
  // Mean of the two axis scales, for pictures that keep their proportions: with posX 1.0 and posY
  // 1.5, m is 1.25 and a language button is scaled by 0.75.
  const float m = (posX + posY) / 2;
  auto action = [this](Ref* sender) { Button_TouchMethod(sender); };

  // The popup's pictures in the order they are loaded, decoded ahead on the cache's threads.
  std::vector<std::string> pictures = {kBackground, kBox, kClose};
  for (int i = 0; i < kLanguageCount; ++i) pictures.push_back(languagePicture(i));
  TextureCache::instance().prefetch(pictures);

  const Button background = addButton(this, 0, kBackground, kBackground, action,
                                      Vec2(winSize.width / 2, winSize.height / 2), Vec2(posX, posY));
  backgroundItem = background.item;
  backgroundMenu = background.holder;
  backgroundItem->setTag(kBackgroundTag);

  Sprite* box = Sprite::create(kBox);
  const Size bg = backgroundItem->getContentSize();
  // The box is a child of the background button, so it is centred in that button's own coordinates
  // and follows its scale and position.
  box->setPosition(bg.width / 2, bg.height / 2);
  backgroundItem->addChild(box);

  const Button close = addButton(this, 0, kClose, kClose, action, Vec2(posX * 675, posY * 850), m);
  closeItem = close.item;
  closeMenu = close.holder;
  closeItem->setTag(kCloseTag);

  for (int i = 0; i < kLanguageCount; ++i) {
    const std::string picture = languagePicture(i);
    // Tag 5 at (580, 570) lands on (290, 285) when both scales are 0.5.
    const Vec2 at(posX * kLanguageButtons[i].position.x, posY * kLanguageButtons[i].position.y);
    const Button language = addButton(this, 0, picture, picture, action, at, m * 0.6f);
    languageItems[i] = language.item;
    languageMenus[i] = language.holder;
    languageItems[i]->setTag(i);
  }
  return true;
}

MenuItemImage* LanguageSelection::languageButton(int tag) const {
  // The array has 20 places but init() fills 11, so the check is against kLanguageCount and not
  // the array size.
  return tag >= 0 && tag < kLanguageCount ? languageItems[tag] : nullptr;
}

void LanguageSelection::Button_TouchMethod(Ref* sender) {
  auto* item = dynamic_cast<Node*>(sender);
  if (!item) return;
  const int tag = item->getTag();
  auto* audio = AudioEngine::getInstance();

  if (tag == kCloseTag) {
    demoClass::OrvPromotion_ShowMoreButton();
    isMultiLanguagePopupOpen = false;
    audio->playEffect("Other button.mp3");
    if (isMainScreen) demoClass::OrvPromotion_ShowHomeScreenPopup(true);
    // Removal comes last: the parent may hold the last reference, so no member is touched after
    // it.
    removeFromParentAndCleanup(true);
    return;
  }

  const int id = languageIdForTag(tag);
  if (id < 0) return;  // the background button
  audio->playEffect("Other button.mp3");
  LanguageID = id;
  auto* store = UserDefault::getInstance();
  store->setBoolForKey(storekeys::kIsLocalLanguage, true);
  store->flush();
  store->setIntegerForKey(storekeys::kLanguageId, LanguageID);
  store->flush();
  // Moved away and not removed, because the timer below captures this object, which has to live
  // through the 0.2 s.
  setPosition(kOutOfView);
  demoClass::OrvPromotion_ShowMoreButton();
  demoClass::My_LanguageCodeIs(LanguageID);
  scheduleOnce([this](float) { navigate(); }, 0.2f, "navigate");
}

void LanguageSelection::navigate() { flow::toMainScreen(0); }

void LanguageSelection::storeTouch(const TouchList& touches) {
  // Takes the first touch that is not null and turns its view location into GL coordinates; an
  // empty list leaves touchPoint as it was.
  for (const Touch* t : touches) {
    if (!t) continue;
    touchPoint = Director::getInstance()->convertToGL(t->getLocationInView());
    break;
  }
}

void LanguageSelection::onTouchesBegan(const TouchList& touches, Event*) { storeTouch(touches); }
void LanguageSelection::onTouchesMoved(const TouchList& touches, Event*) { storeTouch(touches); }
void LanguageSelection::onTouchesEnded(const TouchList& touches, Event*) {
  storeTouch(touches);
  log("X==%f ,%f", touchPoint.x, touchPoint.y);
}
