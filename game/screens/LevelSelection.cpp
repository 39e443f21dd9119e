#include "game/screens/LevelSelection.h"

#include <cstdio>

#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/director/director.h"
#include "engine/label/label.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game/app/MultiLanguage.h"
#include "game/app/ParticleSetup.h"
#include "game/app/globals.h"
#include "game/app/wrapText.h"
#include "game/bridge/demoClass.h"
#include "game/levels/dressup/P4_DressUp.h"
#include "game/levels/makeup/P3_MakeUp_View.h"
#include "game/levels/spa/Spa_View.h"
#include "game/screens/Character_Selection.h"
#include "game/screens/LanguageSelection.h"
#include "game/screens/ScreenCommon.h"

using namespace vexel;

namespace {

// A level picture: where it sits, its name's key, where the name sits in the picture's own
// coordinates, and the scene the level opens.
struct LevelSpec {
  Vec2 position;
  const char* name;
  Vec2 labelPosition;
  Scene* (*scene)();
};
const LevelSpec kLevelSpecs[LevelSelection::kLevels] = {
    {{385, 735}, "Spa", {186, 74}, &Spa_View::scene},
    {{193, 306}, "Make Up", {184, 113}, &P3_MakeUp_View::scene},
    {{573, 306}, "Dress Up", {186, 113}, &P4_DressUp::scene},
};

constexpr const char* kAdKey = "fullAddShow";
const Color3B kNameFill{251, 0, 255};
const Color3B kWhite{255, 255, 255};

}  // namespace

LevelSelection::~LevelSelection() = default;

std::string LevelSelection::levelPicture(int character, int level) {
  char name[48];
  std::snprintf(name, sizeof name, "LevelScreenChr_%d_%d.png", character, level);
  return name;
}

Scene* LevelSelection::levelScene(int level) {
  return level >= 1 && level <= kLevels ? kLevelSpecs[level - 1].scene() : nullptr;
}

bool LevelSelection::init() {
  if (!GameLayer::init()) return false;
  demoClass::OrvPromotion_ShowHomeScreenPopup(false);
  scheduleOnce([this](float) { setTouch(); }, 1.5f, "setTouch");

  screens::sendScreenHit(this, "velmora_LevelSelection");

  level_particle = ParticleSetup::create();
  addChild(level_particle, 1000);

  backgroundSprite = Sprite::create("Level_BG_Ipad.png");
  backgroundSprite->setPosition(designPoint(384, 512));
  backgroundSprite->setScaleX(POSX());
  backgroundSprite->setScaleY(POSY());
  addChild(backgroundSprite, 0);

  languageItem = MenuItemImage::create("Main_multi.png", "", [this](Ref*) { Multilanguage(); });
  languageItem->setScale(M());
  languageMenu = Menu::createWithItem(languageItem);
  languageMenu->setPosition(designPoint(180, 960));
  addChild(languageMenu, 0);

  backItem = MenuItemImage::create("previous_button.png", "", [this](Ref*) { Back(); });
  backItem->setScale(M());
  backMenu = Menu::createWithItem(backItem);
  backMenu->setPosition(designPoint(60, 960));
  addChild(backMenu, 0);

  backItem->runAction(screens::endlessHop(1.6f));
  languageItem->runAction(screens::endlessHop(1.6f));

  for (int i = 1; i <= kLevels; ++i) {
    Sprite* s = Sprite::create(levelPicture(WhichCharacter, i));
    levelSprites[i - 1] = s;
    s->setScaleX(POSX());
    s->setScaleY(POSY());
    s->runAction(screens::endlessHop(float(i + 2)));
    addChild(s, 0);
    const Vec2& p = kLevelSpecs[i - 1].position;
    s->setPosition(designPoint(p.x, p.y));
  }

  for (int i = 0; i < kLevels; ++i) {
    levelNames[i] = kLevelSpecs[i].name;
    Label* label = Label::createWithTTF(OrvMultiLanguageString(levelNames[i]), "GROBOLD.ttf", 60);
    levelLabels[i] = label;
    label->enableStroke(kWhite, 2.5f);
    label->setColor(kNameFill);
    wrapText(label, Size(270, 100));
    levelSprites[i]->addChild(label, 10);
    label->setPosition(kLevelSpecs[i].labelPosition);
  }

  scheduleOnce([this](float) { fullAddShow(); }, 1.8f, kAdKey);

  scheduleScaleMyView();
  ScaleMyView_Init();
  return true;
}

bool LevelSelection::isAdPending() const { return isScheduled(kAdKey); }

void LevelSelection::setTouch() { setInputEnabled(true); }

void LevelSelection::fullAddShow() {
  demoClass::ShowFullScreenAd();
  demoClass::OrvPromotion_ShowMoreButton();
}

void LevelSelection::Navigation() {
  if (Scene* next = levelScene(RunningView)) screens::fadeTo(next);
}

void LevelSelection::onTouchesBegan(const TouchList& touches, Event*) { updateTouchPoint(touches); }

void LevelSelection::onTouchesMoved(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  logTouchPoint();
}

void LevelSelection::onTouchesEnded(const TouchList& touches, Event*) {
  updateTouchPoint(touches);
  // No early exit: where pictures overlap, each one hit is pressed and the last one wins.
  for (int i = 1; i <= kLevels; ++i)
    if (levelSprites[i - 1]->getBoundingBox().containsPoint(touchPoint)) selectLevel(i);
}

void LevelSelection::selectLevel(int level) {
  Sprite* s = levelSprites[level - 1];
  setTouchEnabled(false);
  languageItem->setEnabled(false);
  backItem->setEnabled(false);
  setKeypadEnabled(false);
  s->runAction(Sequence::create(ScaleTo::create(0.3f, POSX() * 0.8f, POSY() * 0.8f),
                                ScaleTo::create(0.3f, POSX(), POSY())));
  AudioEngine::getInstance()->playEffect("PARTICLE 1.mp3");
  screens::addBurst(this, "ToolCompleteParticle.plist", s->getPosition(), POSX(), POSY(), 10000);
  unschedule(kAdKey);
  demoClass::OrvPromotion_HideMoreButton();
  RunningView = level;
  scheduleOnce([this](float) { Navigation(); }, 0.5f, "Navigation");
}

void LevelSelection::Back() {
  demoClass::OrvPromotion_HideMoreButton();
  backItem->runAction(screens::pressBounce(M() * 1.1f, M()));
  AudioEngine::getInstance()->playEffect("Other button.mp3");
  screens::fadeTo(Character_Selection::scene());
  setTouchEnabled(false);
  setKeypadEnabled(false);
  languageMenu->setEnabled(false);
}

void LevelSelection::Multilanguage() {
  Level_multi = LanguageSelection::create();
  if (Level_multi) addChild(Level_multi, 100);
  languageItem->runAction(screens::pressBounce(M() * 1.1f, M()));
  AudioEngine::getInstance()->playEffect("Other button.mp3");
}

void LevelSelection::keyBackClicked() {
  if (isMultiLanguagePopupOpen) {
    isMultiLanguagePopupOpen = false;
    if (screens::hasChild(this, Level_multi)) removeChild(Level_multi, true);
    Level_multi = nullptr;
    demoClass::OrvPromotion_ShowMoreButton();
    return;
  }
  setKeypadEnabled(false);
  demoClass::OrvPromotion_HideMoreButton();
  AudioEngine::getInstance()->stopAllEffects();
  screens::fadeTo(Character_Selection::scene());
}
